/*
 * Checks how declared and computed columns turn into ADO field types, sizes, precision, scale and
 * variant types. Each DeclaredTypes case declares a one-column table in a ScratchDatabase, inserts
 * one bound value and one NULL through a Command, and reads both back through a Recordset. A case
 * sets PostgreSQL values only where that backend reports a different type or size. ResultColumns
 * checks names, the type of count(*) and ActualSize on a fixed two-row table. DerivedTypes runs a
 * batch straight on a SqliteSession, where the columns have no declared type.
 */
#include <gtest/gtest.h>

#include <climits>

#include "ScratchDatabase.h"
#include "ado/Command.h"
#include "ado/Recordset.h"
#include "ado/sqlite/SqliteSession.h"
#include "automation/Currency.h"
#include "automation/Date.h"
#include "automation/Decimal.h"

namespace ado {
namespace {

using automation::ByteArray;
using automation::Currency;
using automation::Date;
using automation::Decimal;
using automation::Variant;
namespace vt = automation;

// The parse result is dereferenced unchecked, so each text passed must be a valid decimal.
Decimal Dec(const char* text) {
    return *Decimal::Parse(text);
}
// Time parts default to zero, giving midnight of the date.
Date At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return *Date::FromParts({y, mo, d, h, mi, s});
}

struct TypeCase {
    const char* declared;
    Variant stored;  // bound as it stands
    DataTypeEnum type;
    std::int32_t definedSize;
    int precision;
    int scale;
    Variant expected;            // of the type ADO gives
    const char* text = nullptr;  // the expected text of a decimal (its scale shows)
    // Where PostgreSQL reads the column back otherwise (adEmpty: as above): it has one text type
    // for both widths and one unbounded binary type.
    DataTypeEnum postgresType = adEmpty;
    // Used only when postgresType is set.
    std::int32_t postgresSize = 0;
};

class DeclaredTypes : public ::testing::TestWithParam<TypeCase> {
  protected:
    testsupport::ScratchDatabase db;
};

TEST_P(DeclaredTypes, GiveAdoTypesAndVariantTypes) {
    const TypeCase& c = GetParam();
    auto cn = db.Open();
    // The column is declared NULL so the second row can hold a null.
    db.Declare(std::string("CREATE TABLE T_Value (FID int NOT NULL, FValue ") + c.declared + " NULL)");
    auto insert = Command::New();
    insert->SetActiveConnection(Variant(cn));
    // Two statements in one text, separated by a newline: the first binds the single parameter,
    // the second inserts a NULL row.
    insert->SetCommandText(
        "insert into T_Value (FID, FValue) values (1, ?)\ninsert into T_Value (FID, FValue) values (2, "
        "null)");
    // Type adEmpty and size 0: the parameter takes its type from the value as it stands.
    insert->Parameters()->Append(Variant(Command::CreateParameter("", adEmpty, adParamInput, 0, c.stored)));
    insert->Execute();

    auto rs = cn->Execute("select FValue from T_Value order by FID");
    auto field = rs->Fields()->Item(Variant("FValue"));
    // Only the type and size have PostgreSQL alternatives; precision, scale and the value must
    // match on every backend.
    const bool differs = db.IsPostgres() && c.postgresType != adEmpty;
    EXPECT_EQ(field->Type(), differs ? c.postgresType : c.type) << c.declared;
    EXPECT_EQ(field->DefinedSize(), differs ? c.postgresSize : c.definedSize) << c.declared;
    EXPECT_EQ(field->Precision(), c.precision) << c.declared;
    EXPECT_EQ(field->NumericScale(), c.scale) << c.declared;
    // The variant type must match exactly, e.g. a SmallInt column reads back int16 although an
    // int32 was bound.
    EXPECT_EQ(field->Value().Type(), c.expected.Type()) << c.declared;
    EXPECT_EQ(field->Value(), c.expected) << c.declared << ": " << field->Value().ToString();
    // Decimals also compare as text so that the scale shows: Decimal(18,2) given 12.5 reads
    // "12.50".
    if (c.text) {
        EXPECT_EQ(field->Value().Get<Decimal>().ToString(), c.text);
    }
    // The Field object follows the current record, so after MoveNext it shows the second row,
    // whose value is NULL.
    rs->MoveNext();
    EXPECT_TRUE(field->Value().IsNull()) << c.declared;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeclaredTypes,
    ::testing::Values(
        TypeCase{"Int", Variant(std::int32_t{42}), adInteger, 4, 10, 255, Variant(std::int32_t{42})},
        TypeCase{"SmallInt", Variant(std::int32_t{-7}), adSmallInt, 2, 5, 255, Variant(std::int16_t{-7})},
        TypeCase{"TinyInt", Variant(std::int32_t{200}), adUnsignedTinyInt, 1, 3, 255,
                 Variant(std::uint8_t{200})},
        TypeCase{"BigInt", Variant(std::int64_t{9000000000}), adBigInt, 8, 19, 255,
                 Variant(std::int64_t{9000000000})},
        TypeCase{"Varchar(30)", Variant("abc"), adVarChar, 30, 255, 255, Variant("abc")},
        TypeCase{"Char(4)", Variant("ab"), adChar, 4, 255, 255, Variant("ab  ")},
        TypeCase{"NVarchar(10)", Variant("数字"), adVarWChar, 10, 255, 255, Variant("数字"), nullptr, adVarChar, 10},
        TypeCase{"Text", Variant("long text"), adLongVarChar, INT_MAX, 255, 255, Variant("long text")},
        TypeCase{"Varchar(max)", Variant("no limit"), adLongVarChar, INT_MAX, 255, 255, Variant("no limit")},
        TypeCase{"Varchar(10)", Variant(std::int32_t{12}), adVarChar, 10, 255, 255, Variant("12")},
        TypeCase{"Decimal(18,2)", Variant(Dec("12.5")), adNumeric, 19, 18, 2, Variant(Dec("12.50")), "12.50"},
        TypeCase{"Numeric(10,4)", Variant(Dec("1.23456")), adNumeric, 19, 10, 4, Variant(Dec("1.2346")),
                 "1.2346"},
        TypeCase{"Decimal(18,2)", Variant(std::int32_t{7}), adNumeric, 19, 18, 2, Variant(Dec("7.00")),
                 "7.00"},
        TypeCase{"Decimal(28,6)", Variant(Dec("-0.000001")), adNumeric, 19, 28, 6, Variant(Dec("-0.000001")),
                 "-0.000001"},
        TypeCase{"Money", Variant(Dec("12.3456")), adCurrency, 8, 19, 255, Variant(Currency{123456})},
        TypeCase{"Float", Variant(1.5), adDouble, 8, 15, 255, Variant(1.5)},
        TypeCase{"Real", Variant(0.25), adSingle, 4, 7, 255, Variant(0.25f)},
        TypeCase{"Datetime", Variant(At(2024, 3, 1, 13, 45, 0)), adDBTimeStamp, 16, 23, 3,
                 Variant(At(2024, 3, 1, 13, 45, 0))},
        TypeCase{"Datetime", Variant("2024-03-01"), adDBTimeStamp, 16, 23, 3, Variant(At(2024, 3, 1))},
        TypeCase{"Bit", Variant(true), adBoolean, 2, 255, 255, Variant(true)},
        TypeCase{"Bit", Variant(std::int32_t{0}), adBoolean, 2, 255, 255, Variant(false)},
        TypeCase{"Varbinary(8)", Variant(ByteArray{0, {1, 2, 0, 255}}), adVarBinary, 8, 255, 255,
                 Variant(ByteArray{0, {1, 2, 0, 255}}), nullptr, adLongVarBinary, INT_MAX},
        TypeCase{"Varbinary(max)", Variant(ByteArray{0, {7, 8}}), adLongVarBinary, INT_MAX, 255, 255,
                 Variant(ByteArray{0, {7, 8}})},
        TypeCase{"Image", Variant(ByteArray{0, {9}}), adLongVarBinary, INT_MAX, 255, 255,
                 Variant(ByteArray{0, {9}})}));

class ResultColumns : public ::testing::Test {
  protected:
    // Two rows; the second has a NULL amount.
    void SetUp() override {
        db.Declare(
            "CREATE TABLE T_Item (FID int NOT NULL, FShowName varchar(40) NULL, FAmount decimal(18,2) NULL)");
        db.Run("insert into T_Item (FID, FShowName, FAmount) values (1, 'a', 2.5)");
        db.Run("insert into T_Item (FID, FShowName, FAmount) values (2, 'b', null)");
    }
    // Names in ordinal order, from 0 to Count-1.
    std::vector<std::string> Names(const automation::Ref<Recordset>& rs) {
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < rs->Fields()->Count(); ++i)
            names.push_back(rs->Fields()->Item(Variant(i))->Name());
        return names;
    }
    testsupport::ScratchDatabase db;
};

// select * gives the names as declared even when the query spells the table in another case;
// listed columns keep the spelling the query wrote, or their alias.
TEST_F(ResultColumns, AreSpelledAsWrittenOrAsDeclared) {
    auto cn = db.Open();
    EXPECT_EQ(Names(cn->Execute("select * from t_item")),
              (std::vector<std::string>{"FID", "FShowName", "FAmount"}));
    EXPECT_EQ(Names(cn->Execute("select fid, FSHOWNAME as TheName, famount from T_ITEM")),
              (std::vector<std::string>{"fid", "TheName", "famount"}));
}

// count(*) must read as adInteger with an int32 value: two rows here.
TEST_F(ResultColumns, CountIsA32BitInteger) {
    auto rs = db.Open()->Execute("select count(*) as n from T_Item");
    auto n = rs->Fields()->Item(Variant("n"));
    EXPECT_EQ(n->Type(), adInteger);
    EXPECT_EQ(n->Value(), Variant(std::int32_t{2}));
}

// ActualSize is 1 for 'a' and 19 for a present decimal, the same as DefinedSize in the decimal
// cases; a NULL measures 0.
TEST_F(ResultColumns, ActualSizeMeasuresTheValue) {
    auto rs = db.Open()->Execute("select FShowName, FAmount from T_Item order by FID");
    EXPECT_EQ(rs->Fields()->Item(Variant("FShowName"))->ActualSize(), 1);
    EXPECT_EQ(rs->Fields()->Item(Variant("FAmount"))->ActualSize(), 19);
    rs->MoveNext();
    EXPECT_EQ(rs->Fields()->Item(Variant("FAmount"))->ActualSize(), 0);
}

// Columns without a declared type take their type from their values (the provider directly, with
// a batch that gives no column types).
TEST(DerivedTypes, FollowTheValues) {
    // The SQLite backend is fixed because the session opened below is a SqliteSession on the
    // database's path.
    testsupport::ScratchDatabase db(testsupport::Backend::SQLite);
    sqlite::SqliteSession session(db.Path(), 1000);
    tsql::Program program;
    tsql::SqlStep step;
    // 3000000000 exceeds the int32 range, so that column is bigint. Values read in their column's
    // type: 4 in the second row reads as int64 and 2 as the double 2.0. The all-NULL column is
    // reported as adInteger.
    step.text =
        "SELECT 1 AS a, 3000000000 AS b, 1.5 AS c, 'xyz' AS d, x'0102' AS e, NULL AS f "
        "UNION ALL SELECT 2, 4, 2, 'q', x'03', NULL";
    step.returnsRows = true;
    program.steps.push_back({step});
    BatchResult result = session.Execute(program, {});
    ASSERT_EQ(result.Results.size(), 1u);
    const ResultSet& rs = *result.Results[0];
    const std::vector<DataTypeEnum> types{adInteger, adBigInt,        adDouble,
                                          adVarChar, adLongVarBinary, adInteger};
    for (std::size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(rs.Columns[i].Type, types[i]) << rs.Columns[i].Name;
    EXPECT_EQ(rs.Columns[0].Name, "a");
    // 3, as long as 'xyz', the longer of the column's two texts.
    EXPECT_EQ(rs.Columns[3].DefinedSize, 3);
    EXPECT_EQ(rs.At(0, 0), Variant(std::int32_t{1}));
    EXPECT_EQ(rs.At(1, 1), Variant(std::int64_t{4}));
    EXPECT_EQ(rs.At(1, 2), Variant(2.0));
    EXPECT_EQ(rs.At(0, 4), Variant(ByteArray{0, {1, 2}}));
    EXPECT_TRUE(rs.At(0, 5).IsNull());
}

}  // namespace
}  // namespace ado
