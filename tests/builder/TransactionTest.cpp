// The builder undoes nothing itself: inside a transaction, a failed object insert or update leaves
// nothing of the call written once the transaction rolls back.
#include "BuilderFixture.h"
#include "ado/AdoError.h"
#include "frame/ErrorNumbers.h"
#include "complus/TransactionScope.h"

namespace buildertest {
namespace {

using automation::NamedValues;

// Builds the field values handed to ItemBuilder, with FShowName as the key text the object checks
// use and FType as a plain int.
automation::Ref<NamedValues> Named(const char* showName, std::int32_t type) {
    auto values = NamedValues::New();
    values->SetValue("FShowName", Variant(showName));
    values->SetValue("FType", Int(type));
    return values;
}

// Items reads every row ordered by FID, so comparing it with seeded checks both the content and
// the order of the rows. seeded is the table content each test expects to find when its
// transaction has rolled back.
class BuilderTransactionTest : public BuilderTest {
  protected:
    std::vector<std::vector<Variant>> Items() {
        return Rows("SELECT FID, FShowName, FType FROM T_Item ORDER BY FID");
    }
    const std::vector<std::vector<Variant>> seeded{{Int(1), Variant("Old"), Int(0)},
                                                   {Int(2), Variant("Other"), Int(5)}};
};

// The first insert gets FID 3, the next after the seeded 1 and 2. The second insert uses the same
// show name "New" and raises errObjectExists. The scope then ends without SetComplete, which also
// undoes row 3.
TEST_F(BuilderTransactionTest, AFailedObjectInsertRollsBackWhatTheCallWrote) {
    const ComError e = RaisedBy([&] {
        complus::TransactionScope scope;
        auto first = ItemBuilder("T_Item", Named("New", 1));
        EXPECT_EQ(first->ExecInsertObject("FID", Variant("FShowName"), 1, 1), 3);
        auto second = ItemBuilder("T_Item", Named("New", 2));
        second->ExecInsertObject("FID", Variant("FShowName"), 1, 1);
    });
    EXPECT_EQ(e.Number(), dozud::errObjectExists);
    EXPECT_EQ(Items(), seeded);
}

// The Null key means the inserted row cannot be found again afterwards, so the insert itself
// succeeds and the read back fails with adErrNoCurrentRecord. A count of 0 shows that the rollback
// removed the written row.
TEST_F(BuilderTransactionTest, AnObjectInsertThatFailsAfterItsInsertLeavesNoRow) {
    SetAutoNumbers(true);
    const ComError e = RaisedBy([&] {
        complus::TransactionScope scope;
        auto builder = ItemBuilder("T_Auto", NamedValues::New());
        builder->Fields()->SetValue("FShowName", Variant::Null());  // a key that cannot be read back
        builder->Fields()->SetValue("FType", Int(1));
        builder->ExecInsertObject("FID", Variant("FShowName"), 1, 1);
    });
    EXPECT_EQ(e.Number(), ado::adErrNoCurrentRecord);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_Auto"), Int(0));
}

// The first update renames row 1 to "Renamed". The second update then tries to give row 2 the same
// name and raises errObjectExists. After the rollback, row 1 reads "Old" again.
TEST_F(BuilderTransactionTest, AFailedObjectUpdateRollsBackWhatTheCallWrote) {
    const ComError e = RaisedBy([&] {
        complus::TransactionScope scope;
        auto rename = ItemBuilder("T_Item", Named("Renamed", 0));
        EXPECT_TRUE(rename->ExecUpdateObject("FID", 1, Variant("FShowName")));
        auto clash = ItemBuilder("T_Item", Named("Renamed", 7));
        clash->ExecUpdateObject("FID", 2, Variant("FShowName"));
    });
    EXPECT_EQ(e.Number(), dozud::errObjectExists);
    EXPECT_EQ(Items(), seeded);
}

// The same builder inserts row 3 and then updates it. Only FType is changed in its fields, so the
// update keeps the name "New" and sets FType to 8.
TEST_F(BuilderTransactionTest, WhatACommittedTransactionWroteStays) {
    {
        complus::TransactionScope scope;
        auto builder = ItemBuilder("T_Item", Named("New", 1));
        EXPECT_EQ(builder->ExecInsertObject("FID", Variant("FShowName"), 1, 1), 3);
        builder->Fields()->SetValue("FType", Int(8));
        EXPECT_TRUE(builder->ExecUpdateObject("FID", 3, Variant("FShowName")));
        // Marking the scope complete before it closes makes its end commit; the failing tests
        // above end without this and roll back.
        scope.SetComplete();
    }
    auto expected = seeded;
    expected.push_back({Int(3), Variant("New"), Int(8)});
    EXPECT_EQ(Items(), expected);
}

}  // namespace
}  // namespace buildertest
