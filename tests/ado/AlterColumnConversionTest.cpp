// ALTER TABLE ... ALTER COLUMN converting the values of a column on the run's backend, as the
// server converts them: a table of (from type, to type, value, outcome) run through the
// data-access layer. Every backend must give the same outcome for every case: the converted value,
// or the failure with the server's error number, after which the table, its rows and its column's
// declaration are as they were.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RaisedBy.h"
#include "ScratchDatabase.h"
#include "ado/Connection.h"
#include "ado/Error.h"
#include "ado/Errors.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "automation/Date.h"
#include "automation/Decimal.h"

namespace ado {
namespace {

using automation::ComError;
using automation::Variant;
using testsupport::RaisedBy;

// Why a change fails: the server's error number of a value that does not convert, or a change of
// type refused whatever the values.
enum Failure : int {
    // No failure: the case names the value expected after the change.
    Converted = 0,
    // Not a server number: a refused case is checked by SQLState and message instead of
    // NativeError.
    Refused = -1,
    // The remaining values are compared with NativeError of the connection's first error.
    NotConvertible = 245,
    Overflow = 8115,
    Truncated = 8152,
    InvalidDate = 241,
    DateOutOfRange = 242,
};

// One row of the case tables: the column's type before and after ALTER COLUMN, the value inserted,
// and either the expected text or the failure.
struct Case {
    const char* from;
    const char* to;
    const char* literal;   // the value, as T-SQL writes it
    // Compared with Describe of the converted value, so it must be written in Describe's forms.
    const char* expected;  // the converted value as text (Failure Converted)
    Failure failure = Converted;
};

// Cases that fail expect no value.
Case Fails(const char* from, const char* to, const char* literal, Failure failure) {
    // expected stays nullptr; the failing branch of the test never reads it.
    return {from, to, literal, nullptr, failure};
}

// Names a failing case in gtest's output, e.g. "int -> smallint of 40000".
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.from << " -> " << c.to << " of " << c.literal;
}

// A value as text: bit as 0/1, a decimal with its scale, bytes in hex, everything else as the
// Variant writes it.
std::string Describe(const Variant& v) {
    if (v.IsNull()) return "NULL";
    // Decimals print with their scale, so "999.00" is expected rather than "999".
    if (v.Holds<automation::Decimal>()) return v.Get<automation::Decimal>().ToString();
    // Checked before the general text form so that a bit compares as "1" or "0".
    if (v.Holds<bool>()) return v.Get<bool>() ? "1" : "0";
    if (v.Holds<automation::ByteArray>()) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string text = "0x";
        for (std::uint8_t b : v.Get<automation::ByteArray>().bytes) {
            // High nibble first, then low: the bytes {0x01, 0x02} give "0x0102".
            text += kDigits[b >> 4];
            text += kDigits[b & 15];
        }
        return text;
    }
    return v.ToString();
}

// Parameterised over Case; each instantiation below adds its own list of cases.
class AlterColumnConversion : public ::testing::TestWithParam<Case> {
  protected:
    // One database for the table of cases; each case makes a table of its own.
    static void SetUpTestSuite() { db = std::make_unique<testsupport::ScratchDatabase>(); }
    static void TearDownTestSuite() { db.reset(); }

    // The column's values (the case's value, then a Null), as text.
    std::vector<std::string> Values(const automation::Ref<Connection>& cn, const std::string& table) const {
        // Ordering by FID puts the case's row (FID 1) before the Null row (FID 2).
        auto rs = cn->Execute("select FValue from " + table + " order by FID");
        std::vector<std::string> values;
        for (; !rs->Eof(); rs->MoveNext())
            values.push_back(Describe(rs->Fields()->Item(Variant("FValue"))->Value()));
        return values;
    }
    // The column's declaration as the layer reports it.
    std::string Shape(const automation::Ref<Connection>& cn, const std::string& table) const {
        // The condition returns no rows, but the fields still report the column's type, size,
        // precision and scale.
        auto rs = cn->Execute("select FValue from " + table + " where 1 = 2");
        auto field = rs->Fields()->Item(Variant("FValue"));
        // Written as "type(size,precision,scale)" so that two declarations compare as one string.
        return std::to_string(field->Type()) + "(" + std::to_string(field->DefinedSize()) + "," +
               std::to_string(field->Precision()) + "," + std::to_string(field->NumericScale()) + ")";
    }

    // Shared by every case of the suite: made in SetUpTestSuite and dropped in TearDownTestSuite.
    static std::unique_ptr<testsupport::ScratchDatabase> db;
};

std::unique_ptr<testsupport::ScratchDatabase> AlterColumnConversion::db;

TEST_P(AlterColumnConversion, ConvertsOrFailsLeavingTheTable) {
    const Case& c = GetParam();
    // Static, so the count carries over from case to case and each case gets a new table (T_Conv1,
    // T_Conv2, …) in the shared database.
    static int made = 0;
    const std::string table = "T_Conv" + std::to_string(++made);
    db->Declare("CREATE TABLE " + table + " (FID int NOT NULL PRIMARY KEY, FValue " + c.from + " NULL)");
    auto cn = db->Open();
    // Both rows go in one batch; the second leaves FValue Null, so every conversion is also
    // checked on a Null.
    cn->Execute("insert into " + table + " (FID, FValue) values (1, " + c.literal + ")\ninsert into " +
                table + " (FID) values (2)");
    // Taken before the change so that a failed change can be compared with the table as it was.
    const std::vector<std::string> before = Values(cn, table);
    const std::string shape = Shape(cn, table);
    const std::string alter = "alter table " + table + " alter column FValue " + c.to;

    if (c.failure == Converted) {
        cn->Execute(alter);
        // The converted value first, then the Null row, which must stay Null.
        EXPECT_EQ(Values(cn, table), (std::vector<std::string>{c.expected, "NULL"}));
        // PostgreSQL has one binary type: a change between binary types leaves its declaration.
        const bool oneBinaryType =
            db->IsPostgres() && std::string_view(c.to).find("binary") != std::string_view::npos;
        const bool image = std::string_view(c.to) == "image";
        // Skips the declaration check for a binary or image target on PostgreSQL; everywhere else
        // a successful change must alter the reported declaration.
        if (!oneBinaryType && !(db->IsPostgres() && image)) {
            EXPECT_NE(Shape(cn, table), shape) << "the declaration did not change";
        }
        return;
    }
    // RaisedBy runs the change and answers the error it raised.
    const ComError e = RaisedBy([&] { cn->Execute(alter); });
    // ASSERT ends the case when no provider error was recorded, so Item(0) is never read from an
    // empty collection.
    ASSERT_GT(cn->Errors()->Count(), 0);
    const auto error = cn->Errors()->Item(Variant(std::int32_t{0}));
    if (c.failure == Refused) {
        // Refused by the front end, naming the column and both types.
        EXPECT_EQ(error->SQLState(), "42000") << e.Description();
        EXPECT_NE(e.Description().find("Column 'FValue' cannot change from "), std::string::npos)
            << e.Description();
        EXPECT_NE(e.Description().find(table), std::string::npos) << e.Description();
    } else {
        // The native number must equal the Failure value: an Overflow case expects 8115.
        EXPECT_EQ(error->NativeError(), c.failure) << e.Description();
        // The message names the column, in lower-case "column", and the table, e.g. "column
        // 'FValue' of table 'T_Conv2'".
        EXPECT_NE(e.Description().find("column 'FValue' of table '" + table + "'"), std::string::npos)
            << e.Description();
    }
    // After any failure, the rows and the declaration must be what they were before the change.
    EXPECT_EQ(Values(cn, table), before);
    EXPECT_EQ(Shape(cn, table), shape);
}

// Integer sources: widening keeps the value and narrowing past the range overflows. A nonzero int
// to bit gives 1, and int 1 to datetime gives the day after 1900-01-01.
INSTANTIATE_TEST_SUITE_P(
    Integers, AlterColumnConversion,
    ::testing::Values(Case{"int", "bigint", "2147483647", "2147483647"},
                      Fails("int", "smallint", "40000", Overflow), Fails("int", "tinyint", "-1", Overflow),
                      Case{"int", "tinyint", "255", "255"}, Fails("bigint", "int", "3000000000", Overflow),
                      Case{"int", "decimal(5,2)", "999", "999.00"},
                      Fails("int", "decimal(5,2)", "1000", Overflow), Case{"int", "bit", "5", "1"},
                      Case{"int", "bit", "0", "0"}, Fails("int", "varchar(3)", "1234", Truncated),
                      Case{"int", "varchar(10)", "-42", "-42"}, Case{"int", "float", "7", "7"},
                      Case{"int", "money", "12", "12"}, Case{"int", "datetime", "1", "1900-01-02"},
                      Fails("int", "smalldatetime", "-1", Overflow), Fails("int", "text", "1", Refused),
                      Fails("int", "varbinary(10)", "1", Refused), Case{"bit", "int", "1", "1"},
                      Case{"bit", "varchar(5)", "1", "1"}));

// Decimals round to the target scale (12.345 to 12.35, -12.345 to -12.35), while decimal and float
// to int drop the fraction (12.99 to 12); money to int rounds, 12.5 giving 13.
INSTANTIATE_TEST_SUITE_P(
    ExactAndApproximate, AlterColumnConversion,
    ::testing::Values(Case{"decimal(10,4)", "decimal(10,2)", "12.345", "12.35"},
                      Case{"decimal(10,4)", "decimal(10,2)", "-12.345", "-12.35"},
                      Fails("decimal(10,2)", "decimal(4,2)", "123.45", Overflow),
                      Case{"decimal(10,2)", "int", "12.99", "12"},
                      Case{"decimal(10,2)", "int", "-12.99", "-12"},
                      Case{"decimal(10,2)", "varchar(10)", "12.5", "12.50"},
                      Fails("decimal(10,2)", "varchar(4)", "12.5", Truncated),
                      Case{"decimal(10,2)", "bit", "0.01", "1"},
                      Case{"decimal(10,2)", "datetime", "1.5", "1900-01-02 12:00:00"},
                      Case{"money", "int", "12.5", "13"}, Case{"money", "varchar(20)", "12.345", "12.35"},
                      Case{"decimal(10,6)", "money", "12.345675", "12.3457"},
                      Fails("money", "smallmoney", "300000", Overflow), Case{"float", "int", "12.9", "12"},
                      Fails("float", "real", "1e300", Overflow), Case{"float", "decimal(5,1)", "1.25", "1.3"},
                      Fails("float", "varchar(20)", "1.5", Refused)));

// Blanks around a number are accepted. An empty string gives 0 for int and money and 1900-01-01
// for datetime, but fails for decimal. "12.5" does not convert to int, and smalldatetime rounds to
// the minute, 10:00:31 giving 10:01:00.
INSTANTIATE_TEST_SUITE_P(
    TextToOtherTypes, AlterColumnConversion,
    ::testing::Values(Case{"varchar(20)", "int", "' 42 '", "42"}, Case{"varchar(20)", "int", "''", "0"},
                      Fails("varchar(20)", "int", "'12.5'", NotConvertible),
                      Fails("varchar(20)", "int", "'abc'", NotConvertible),
                      Fails("varchar(20)", "tinyint", "'300'", Overflow),
                      Case{"varchar(20)", "decimal(10,2)", "'12.345'", "12.35"},
                      Fails("varchar(20)", "decimal(10,2)", "'1e3'", NotConvertible),
                      Fails("varchar(20)", "decimal(10,2)", "''", NotConvertible),
                      Case{"varchar(20)", "float", "'1.5e3'", "1500"},
                      Fails("varchar(20)", "real", "'1e39'", Overflow),
                      Case{"varchar(20)", "bit", "'TRUE'", "1"}, Case{"varchar(20)", "bit", "'false'", "0"},
                      Case{"varchar(20)", "bit", "'7'", "1"},
                      Fails("varchar(20)", "bit", "'yes'", NotConvertible),
                      Case{"varchar(20)", "money", "''", "0"},
                      Case{"varchar(20)", "datetime", "'2024-02-29 13:45:10'", "2024-02-29 13:45:10"},
                      Case{"varchar(20)", "datetime", "''", "1900-01-01"},
                      Fails("varchar(20)", "datetime", "'yesterday'", InvalidDate),
                      Fails("varchar(20)", "datetime", "'2023-02-29'", DateOutOfRange),
                      Fails("varchar(20)", "datetime", "'1700-01-01'", DateOutOfRange),
                      Case{"varchar(20)", "smalldatetime", "'2024-01-01 10:00:31'", "2024-01-01 10:01:00"},
                      Fails("varchar(20)", "smalldatetime", "'2080-01-01'", DateOutOfRange),
                      Fails("varchar(20)", "varbinary(20)", "'ab'", Refused),
                      Fails("varchar(max)", "int", "'1'", Refused), Fails("text", "int", "'1'", Refused)));

// Narrowing text fails only when characters would be lost: trailing blanks beyond the new length
// are dropped ("ab      " to varchar(3) gives "ab "), char pads to its length, and the two
// characters of N'数据' fit varchar(2) but not varchar(1).
INSTANTIATE_TEST_SUITE_P(TextToText, AlterColumnConversion,
                         ::testing::Values(Case{"varchar(10)", "varchar(20)", "'abcdef'", "abcdef"},
                                           Fails("varchar(10)", "varchar(3)", "'abcdef'", Truncated),
                                           Case{"varchar(10)", "varchar(3)", "'ab      '", "ab "},
                                           Case{"char(6)", "varchar(10)", "'ab'", "ab    "},
                                           Case{"varchar(10)", "char(4)", "'ab'", "ab  "},
                                           Case{"nvarchar(10)", "varchar(2)", "N'数据'", "数据"},
                                           Fails("nvarchar(10)", "varchar(1)", "N'数据'", Truncated),
                                           Case{"varchar(10)", "text", "'abc'", "abc"},
                                           Fails("text", "varchar(2)", "'abc'", Truncated)));

// datetime to text is expected as "Jan  5 2024  1:07PM", with day and hour padded and midnight as
// 12AM. To smalldatetime, 40 seconds round the minute up. A GUID compares upper-case as text and
// lower-case as a uniqueidentifier, with outer blanks accepted.
INSTANTIATE_TEST_SUITE_P(
    DatesBytesAndIdentifiers, AlterColumnConversion,
    ::testing::Values(Fails("datetime", "bit", "'2024-01-05'", Refused),
                      Fails("datetime", "int", "'2024-01-05'", Refused),
                      Fails("datetime", "decimal(18,2)", "'2024-01-05'", Refused),
                      Fails("datetime", "text", "'2024-01-05'", Refused),
                      Case{"datetime", "varchar(30)", "'2024-01-05 13:07:00'", "Jan  5 2024  1:07PM"},
                      Case{"datetime", "varchar(30)", "'2024-11-25 00:30:00'", "Nov 25 2024 12:30AM"},
                      Fails("datetime", "varchar(10)", "'2024-01-05'", Truncated),
                      Case{"datetime", "smalldatetime", "'2024-01-05 13:07:40'", "2024-01-05 13:08:00"},
                      Fails("datetime", "smalldatetime", "'2090-01-01'", DateOutOfRange),
                      Case{"smalldatetime", "datetime", "'2024-01-05 13:07:00'", "2024-01-05 13:07:00"},
                      Fails("varbinary(10)", "varbinary(2)", "0x010203", Truncated),
                      Case{"varbinary(10)", "image", "0x0102", "0x0102"},
                      Fails("varbinary(10)", "int", "0x01", Refused),
                      Case{"uniqueidentifier", "varchar(36)", "'6f9619ff-8b86-d011-b42d-00c04fc964ff'",
                           "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
                      Case{"varchar(40)", "uniqueidentifier", "' 6F9619FF-8B86-D011-B42D-00C04FC964FF '",
                           "6f9619ff-8b86-d011-b42d-00c04fc964ff"},
                      Fails("varchar(40)", "uniqueidentifier", "'not a guid'", NotConvertible),
                      Fails("uniqueidentifier", "int", "'6f9619ff-8b86-d011-b42d-00c04fc964ff'", Refused)));

// A batch holding a refused change runs nothing of it; a change that the front end cannot judge
// yet (the table is made by the same batch) is refused when it runs, before the table changes.
class AlterColumnRefusal : public ::testing::Test {
  protected:
    // Each case gets its own ScratchDatabase (a member, not static) holding T_Dated with one row.
    void SetUp() override {
        db.Declare("CREATE TABLE T_Dated (FID int NOT NULL PRIMARY KEY, FDate datetime NULL)");
        db.Run("insert into T_Dated (FID, FDate) values (1, '2024-01-05')");
    }
    testsupport::ScratchDatabase db;
};

TEST_F(AlterColumnRefusal, RefusedChangeRunsNothingOfItsBatch) {
    auto cn = db.Open();
    const ComError e = RaisedBy([&] {
        cn->Execute(
            "insert into T_Dated (FID, FDate) values (2, '2024-01-06')\nalter table T_Dated alter "
            "column FDate bit");
    });
    EXPECT_NE(e.Description().find("Column 'FDate' cannot change from datetime to bit"), std::string::npos)
        << e.Description();
    // The insert of row 2 comes before the refused change in the same batch, yet the count stays
    // 1.
    EXPECT_EQ(db.Value("select count(*) from T_Dated"), Variant(std::int32_t{1}));
}

TEST_F(AlterColumnRefusal, TableMadeByTheSameBatchIsCheckedWhenItChanges) {
    auto cn = db.Open();
    const ComError e = RaisedBy([&] {
        // SELECT INTO makes T_Late in the same batch, so the change can only be judged when it
        // runs.
        cn->Execute("select FID, FDate into T_Late from T_Dated\nalter table T_Late alter column FDate bit");
    });
    // The native number and message are checked only off PostgreSQL; on every backend the table's
    // state below is checked.
    if (!db.IsPostgres()) {
        EXPECT_EQ(cn->Errors()->Item(Variant(std::int32_t{0}))->NativeError(), 257);
        EXPECT_NE(e.Description().find("Column 'FDate' cannot change from datetime to bit"),
                  std::string::npos)
            << e.Description();
    }
    // Reading T_Late works afterwards, so the SELECT INTO ran and only the change was refused.
    auto rs = cn->Execute("select FDate from T_Late");
    // Still reported as adDBTimeStamp and holding its value, so the column kept its declaration.
    EXPECT_EQ(rs->Fields()->Item(Variant("FDate"))->Type(), adDBTimeStamp);
    EXPECT_EQ(Describe(rs->Fields()->Item(Variant("FDate"))->Value()), "2024-01-05");
}

}  // namespace
}  // namespace ado
