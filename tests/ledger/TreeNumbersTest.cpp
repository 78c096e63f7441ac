// Hierarchical number helpers and moving subtrees of numbered tree tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallerDataSource.h"
#include "ComponentCalls.h"
#include "CustomItemTables.h"
#include "automation/ComError.h"
#include "automation/NamedValues.h"
#include "automation/ValueList.h"
#include "complus/TransactionScope.h"
#include "frame/ErrorNumbers.h"
#include "ledger/NumberCodes.h"
#include "ledger/TreeNumbers.h"

namespace {

using automation::ComError;
using automation::NamedValues;
using automation::ValueList;
using automation::Variant;
using ledgertest::CallerDataSource;

// --- number texts ---

TEST(NumberCodesTest, TailsAndSegmentsOfNumbers) {
    struct TailCase {
        const char* number;
        std::int32_t n;
        const char* tail;
    };
    for (const TailCase& c : {TailCase{"01.02.05.07", 2, "05.07"}, TailCase{"01.02.05.07", 1, "02.05.07"},
                              TailCase{"01.02.05.07", 3, "07"}, TailCase{"01.02.05.07", 4, "01.02.05.07"},
                              TailCase{"01.02", 0, "01.02"}, TailCase{"01.02", -1, "01.02"},
                              TailCase{"01.", 1, ""}, TailCase{"", 1, ""}})
        EXPECT_EQ(dozud::NumberTail(c.number, c.n), c.tail) << c.number << " " << c.n;

    // The text is trimmed of spaces and the part after its last dot is returned, or the whole
    // trimmed text when it has no dot.
    for (const auto& [text, segment] : {std::pair{" 01.02.05 ", "05"}, std::pair{"  07  ", "07"},
                                        std::pair{"   ", ""}, std::pair{"01.", ""}, std::pair{"", ""}})
        EXPECT_EQ(dozud::LastNumberSegment(text), segment) << "'" << text << "'";

    struct SplitCase {
        const char* text;
        const char* last;
        const char* head;
    };
    // SplitAtLastDot returns the last segment and writes what came before that dot into head. With
    // no dot, head is emptied; starting it as stale shows it is written in every case here.
    for (const SplitCase& c : {SplitCase{"01.02.05", "05", "01.02"}, SplitCase{"01", "01", ""},
                               SplitCase{".05", "05", ""}, SplitCase{"", "", ""}}) {
        std::string head = "stale";
        EXPECT_EQ(dozud::SplitAtLastDot(c.text, head), c.last) << c.text;
        EXPECT_EQ(head, c.head) << c.text;
    }
}

TEST(NumberCodesTest, TrimmedLevelsOfANumber) {
    struct Case {
        const char* number;
        std::int32_t level;
        std::int32_t kept;
        const char* shown;
    };
    // Worked: level 3 keeping 2 drops one leading segment, turning 01.02.05 into 02.05. Level 4
    // keeping 2 drops two and leaves 05, while level 9 would drop more segments than exist, so the
    // whole number comes back.
    for (const Case& c :
         {Case{"01.02.05", 3, 2, "02.05"}, Case{"01.02.05", 2, 3, "02.05"},
          Case{"01.02.05", 3, 3, "01.02.05"}, Case{"01.02.05", 3, 1, "05"}, Case{"01.02.05", 3, 0, "05"},
          Case{"01.02.05", 4, 2, "05"}, Case{"01.02.05", 9, 2, "01.02.05"}, Case{"01", 0, 2, "01"}})
        EXPECT_EQ(dozud::TrimNumberLevels(c.number, c.level, c.kept), c.shown)
            << c.number << " " << c.level << " " << c.kept;
}

TEST(NumberCodesTest, ValidCodesAreUpperCaseLettersDigitsAndMaybeUnderscores) {
    struct Case {
        const char* text;
        std::int32_t maxLength;
        bool underscore;
        bool valid;
    };
    // Only A to Z and 0 to 9 pass, plus _ when allowed. A max length of 0 or below sets no limit,
    // a lone 0 is refused while 00 passes, and empty text passes.
    for (const Case& c :
         {Case{"A01", 0, false, true}, Case{"a1", 0, true, false}, Case{"A-1", 0, true, false},
          Case{"A_1", 0, false, false}, Case{"A_1", 0, true, true}, Case{"0", 0, true, false},
          Case{"00", 0, true, true}, Case{"", 5, false, true}, Case{"ABCDE", 5, false, true},
          Case{"ABCDEF", 5, false, false}, Case{"ABCDEF", -1, false, true}, Case{"A 1", 0, true, false},
          Case{"甲1", 0, true, false}})
        EXPECT_EQ(dozud::IsValidNumberCode(c.text, c.maxLength, c.underscore), c.valid)
            << c.text << " " << c.maxLength << " " << c.underscore;
}

TEST(NumberCodesTest, ShiftLevelsChangesACopyOnly) {
    const auto row = [](std::initializer_list<std::pair<std::string_view, Variant>> entries) {
        return Variant(carditemtest::Props(entries));
    };
    const auto list = ValueList::New();
    list->Add(row({{"FNumber", Variant("01")}, {"FLevel", Variant(2)}}));
    list->Add(row({{"FNumber", Variant("02")}}));
    list->Add(row({{"flevel", Variant::Null()}}));
    list->Add(Variant(7));

    // Shift 3 turns the level 2 row into level 5. Rows without FLevel or with a Null level stay
    // so, and the non-row item 7 is copied through.
    const auto shifted = dozud::ShiftLevels(*list, 3);
    ASSERT_EQ(shifted->Count(), 4);
    EXPECT_EQ(shifted->Item(1).As<NamedValues>()->Value("FLevel").ToInt32(), 5);
    EXPECT_EQ(shifted->Item(1).As<NamedValues>()->Value("FNumber").ToString(), "01");
    EXPECT_FALSE(shifted->Item(2).As<NamedValues>()->Lookup("FLevel"));
    EXPECT_TRUE(shifted->Item(3).As<NamedValues>()->Value("FLevel").IsNull());
    EXPECT_EQ(shifted->Item(4).ToInt32(), 7);
    // The caller's rows keep their levels.
    EXPECT_EQ(list->Item(1).As<NamedValues>()->Value("FLevel").ToInt32(), 2);

    // A negative shift lowers the level, so 2 - 1 = 1, and an empty list gives an empty copy.
    EXPECT_EQ(dozud::ShiftLevels(*list, -1)->Item(1).As<NamedValues>()->Value("FLevel").ToInt32(), 1);
    EXPECT_EQ(dozud::ShiftLevels(*ValueList::New(), 1)->Count(), 0);
}

TEST(FormatLocalTextTest, LocalizedMessageWithItsArguments) {
    automation::VariantArray args;
    args.items = {Variant("03.07"), Variant(2)};
    // %n takes the n-th argument, the EN context translates the whole message, and a placeholder
    // with no argument stays as written.
    EXPECT_EQ(dozud::FormatLocalText("CHS", "%1的父类没有发现！", args), "03.07的父类没有发现！");
    EXPECT_EQ(dozud::FormatLocalText("EN", "%1的父类没有发现！", args),
              "The parent class of 03.07 was not found!");
    EXPECT_EQ(dozud::FormatLocalText("CHS", "%2/%1/%3", args), "2/03.07/%3");
}

// --- moving subtrees ---

// A numbered tree of its own beside the demo company's tables:
//
//   1 01          6 03
//   2 01.01
//   3 01.02
//   4 01.02.01
//   5 01.02.01.03
class RenumberTest : public carditemtest::DemoCompanyTest {
  protected:
    void SetUp() override {
        DemoCompanyTest::SetUp();
        // The unique index on FNumber makes a clashing move fail. The rows' FParentID, FLevel and
        // FDetail agree with their numbers, so any change seen later comes from the helper.
        db->Declare(
            "CREATE TABLE t_Tree (FID int NOT NULL PRIMARY KEY, FNumber varchar(80) NOT NULL, "
            "FParentID int NOT NULL DEFAULT 0, FLevel int NOT NULL DEFAULT 1, FDetail int NOT NULL DEFAULT "
            "1);\n"
            "CREATE UNIQUE INDEX ux_Tree_Number ON t_Tree (FNumber)");
        db->Run(
            "INSERT INTO t_Tree (FID, FNumber, FParentID, FLevel, FDetail) VALUES "
            "(1, '01', 0, 1, 0), (2, '01.01', 1, 2, 1), (3, '01.02', 1, 2, 0), (4, '01.02.01', 3, 3, 0), "
            "(5, '01.02.01.03', 4, 4, 1), (6, '03', 0, 1, 1)");
    }

    void Renumber(const std::string& table, const std::string& from, const std::string& to) {
        // Goes through a caller data source on the fixture's DSN and names Ledger.Test as the
        // source that errors must carry.
        dozud::RenumberTreeNode(CallerDataSource(Dsn()), table, from, to, "Ledger.Test");
    }
    // FID|FNumber|FParentID|FLevel|FDetail of every row.
    std::vector<std::string> Tree(const std::string& table = "t_Tree") const {
        return carditemtest::Rows(
            *db, "select FID, FNumber, FParentID, FLevel, FDetail from " + table + " order by FID");
    }
};

TEST_F(RenumberTest, MovesASubtreeUnderAnotherParent) {
    Renumber("t_Tree", "01.02", "03.07");
    // 01.02 becomes 03.07 and its descendants follow, with row 3's parent turning to 6. Levels
    // stay 2, 3 and 4 because 03.07 has the same depth, and 03 loses its leaf flag while 01 keeps
    // 01.01.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"1|01|0|1|0", "2|01.01|1|2|1", "3|03.07|6|2|0",
                                                "4|03.07.01|3|3|0", "5|03.07.01.03|4|4|1", "6|03|0|1|0"}));
}

TEST_F(RenumberTest, DepthsFollowTheNewPlace) {
    // To the top: one level up, no parent.
    Renumber("t_Tree", "01.02", "09");
    // 09 is level 1, so every moved row rises one level, and 03 keeps its leaf flag.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"1|01|0|1|0", "2|01.01|1|2|1", "3|09|0|1|0", "4|09.01|3|2|0",
                                                "5|09.01.03|4|3|1", "6|03|0|1|1"}));
    // Deeper: two levels down; the old parent becomes a leaf.
    Renumber("t_Tree", "09", "01.01.05");
    EXPECT_EQ(Tree(),
              (std::vector<std::string>{"1|01|0|1|0", "2|01.01|1|2|0", "3|01.01.05|2|3|0",
                                        "4|01.01.05.01|3|4|0", "5|01.01.05.01.03|4|5|1", "6|03|0|1|1"}));
}

TEST_F(RenumberTest, RepairCoversTheWholeTable) {
    // Wrong links and flags outside the moved subtree are repaired from the numbers.
    db->Run("UPDATE t_Tree SET FParentID = 5, FDetail = 0 WHERE FID = 2");
    Renumber("t_Tree", "03", "04");
    // FID 2 gets parent 1 and its leaf flag back though only 03 moved, which shows that the repair
    // reads every row.
    EXPECT_EQ(Tree()[1], "2|01.01|1|2|1");
    EXPECT_EQ(Tree()[5], "6|04|0|1|1");
}

TEST_F(RenumberTest, AnUnknownOldNumberChangesNothing) {
    // An unknown number triggers no repair either, so the spoiled FDetail on FID 2 survives the
    // call.
    db->Run("UPDATE t_Tree SET FDetail = 0 WHERE FID = 2");  // the repair would set it back
    const auto before = Tree();
    Renumber("t_Tree", "07", "03.01");
    EXPECT_EQ(Tree(), before);
}

TEST_F(RenumberTest, TheNewParentMustExistOutsideTheMovedSubtree) {
    struct Case {
        const char* from;
        const char* to;
    };
    const auto before = Tree();
    // 05 does not exist, and the other targets place the new parent inside the subtree being
    // moved, which counts as not found. Each fails with errObjectNotFound and the caller's source,
    // and no row changes.
    for (const Case& c : {Case{"01.02", "05.01"}, Case{"01.02", "01.02.09"}, Case{"01.02", "01.02.01.09"},
                          Case{"01", "01.02.01.03.01"}}) {
        try {
            Renumber("t_Tree", c.from, c.to);
            ADD_FAILURE() << c.from << " -> " << c.to << ": no error";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), dozud::errObjectNotFound);
            EXPECT_EQ(e.Source(), "Ledger.Test");
            EXPECT_EQ(e.Description(), std::string(c.to) + "的父类没有发现！");
        }
        EXPECT_EQ(Tree(), before) << c.from << " -> " << c.to;
    }
    try {
        // With the EN data source the same refusal is worded in English.
        dozud::RenumberTreeNode(CallerDataSource(Dsn("EN")), "t_Tree", "01.02", "05.01", "Ledger.Test");
        FAIL() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Description(), "The parent class of 05.01 was not found!");
    }
}

TEST_F(RenumberTest, CodesWithWildcardCharactersNameOnlyTheirOwnSubtree) {
    // In LIKE, _ and % are wildcards, and AB1 and BC would match them as patterns. Moving A_1 and
    // B% must leave AB1 and BC where they are, so descendants are matched on the literal prefix.
    db->Run(
        "INSERT INTO t_Tree (FID, FNumber, FParentID, FLevel, FDetail) VALUES "
        "(10, 'A_1', 0, 1, 0), (11, 'A_1.01', 10, 2, 1), (12, 'AB1', 0, 1, 0), (13, 'AB1.01', 12, 2, 1), "
        "(14, 'B%', 0, 1, 0), (15, 'B%.01', 14, 2, 1), (16, 'BC', 0, 1, 0), (17, 'BC.01', 16, 2, 1)");
    Renumber("t_Tree", "A_1", "03.05");
    Renumber("t_Tree", "B%", "03.06");
    const auto tree = Tree();
    EXPECT_EQ(
        std::vector<std::string>(tree.begin() + 6, tree.end()),
        (std::vector<std::string>{"10|03.05|6|2|0", "11|03.05.01|10|3|1", "12|AB1|0|1|0", "13|AB1.01|12|2|1",
                                  "14|03.06|6|2|0", "15|03.06.01|14|3|1", "16|BC|0|1|0", "17|BC.01|16|2|1"}));
}

TEST_F(RenumberTest, ChangeModesTakeTheNewParentsMode) {
    // Demo change modes: 01 increase (mode 1) with 01.01 to 01.03, 02 decrease (2), 03 other (3)
    // with 03.01.
    Renumber("T_FAALTERMODE", "03.01", "01.04");
    Renumber("t_faaltermode", "01.02", "04");
    // 03.01 takes mode 1 from its new parent 01, and 01.02 moved to the top gets mode 0. 03 became
    // a leaf while 01 did not.
    EXPECT_EQ(carditemtest::Rows(*db,
                                 "select FID, FNumber, FParentID, FLevel, FDetail, FMode from T_FAALTERMODE "
                                 "where FID in (1, 3, 8, 9) order by FID"),
              (std::vector<std::string>{"1|01|0|1|False|1", "3|04|0|1|True|0", "8|03|0|1|True|3",
                                        "9|01.04|1|2|True|1"}));
}

TEST_F(RenumberTest, AFailedMoveLeavesTheTableAsItWas) {
    // 02.07.01 is taken: the node moves to 02.07, then its child cannot follow.
    db->Run(
        "INSERT INTO t_Tree (FID, FNumber, FParentID, FLevel, FDetail) VALUES (7, '02', 0, 1, 0), "
        "(8, '02.07.01', 0, 3, 1)");
    const auto before = Tree();
    // The node alone could move to 02.07, but its child would become 02.07.01, which the unique
    // index refuses, and the whole move is undone.
    EXPECT_THROW(Renumber("t_Tree", "01.02", "02.07"), ComError);
    EXPECT_EQ(Tree(), before);
}

TEST_F(RenumberTest, RunsInTheCallersTransaction) {
    const auto before = Tree();
    {
        complus::TransactionScope scope;
        // Inside the open transaction the move is visible at once; SetAbort then rolls it back,
        // which shows the helper joined the caller's transaction and did not commit on its own.
        Renumber("t_Tree", "01.02", "03.07");
        EXPECT_EQ(carditemtest::Rows(*db, "select FNumber from t_Tree where FID = 5"),
                  (std::vector<std::string>{"03.07.01.03"}));
        scope.SetAbort();
    }
    EXPECT_EQ(Tree(), before);
}

TEST_F(RenumberTest, TheTableMustBeAPlainName) {
    const auto before = Tree();
    try {
        // A table name followed by more words is refused with errInvalidProcedureCall, and no row
        // changes.
        Renumber("t_Tree set FLevel=0 --", "01.02", "03.07");
        FAIL() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), automation::errInvalidProcedureCall);
    }
    EXPECT_EQ(Tree(), before);
}

}  // namespace
