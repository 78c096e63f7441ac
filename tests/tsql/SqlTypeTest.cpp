/*
 * Checks SqlType::Parse against a table of declarations: the base, length, precision, scale and
 * identity flag it fills in, the text ToString writes back, and that this text parses to an equal
 * value. It also lists declarations that Parse must refuse and checks the kind predicates on a few
 * types.
 */
#include <gtest/gtest.h>

#include "ado/tsql/SqlType.h"

namespace tsql {
namespace {

using Base = SqlType::Base;

// Length is -1 for max, and precision and scale are 0 for types that carry none.
struct TypeCase {
    const char* declaration;
    Base base;
    int length, precision, scale;
    bool identity;
    const char* text;  // ToString
};

class SqlTypeTable : public ::testing::TestWithParam<TypeCase> {};

TEST_P(SqlTypeTable, ParsesAndWritesBack) {
    const TypeCase& c = GetParam();
    auto t = SqlType::Parse(c.declaration);
    ASSERT_TRUE(t) << c.declaration;
    EXPECT_EQ(t->base, c.base);
    EXPECT_EQ(t->length, c.length);
    EXPECT_EQ(t->precision, c.precision);
    EXPECT_EQ(t->scale, c.scale);
    EXPECT_EQ(t->identity, c.identity);
    EXPECT_EQ(t->ToString(), c.text);
    // Parse returns an optional, so this compares the whole parsed value after a round trip
    // through ToString.
    EXPECT_EQ(SqlType::Parse(t->ToString()), t) << "round trip of " << c.declaration;
}

// Case and a space before the parenthesis are ignored. numeric, with or without empty parentheses,
// defaults to (18,0). The identity seed and step are dropped from the text. float(10) maps to
// real, and INTEGER and character varying map to int and varchar.
INSTANTIATE_TEST_SUITE_P(
    Declarations, SqlTypeTable,
    ::testing::Values(TypeCase{"Int", Base::Int, 0, 0, 0, false, "int"},
                      TypeCase{"Decimal(18,2)", Base::Decimal, 0, 18, 2, false, "decimal(18,2)"},
                      TypeCase{"numeric", Base::Numeric, 0, 18, 0, false, "numeric(18,0)"},
                      TypeCase{"numeric(12)", Base::Numeric, 0, 12, 0, false, "numeric(12,0)"},
                      TypeCase{"varchar (80)", Base::VarChar, 80, 0, 0, false, "varchar(80)"},
                      TypeCase{"NVARCHAR(max)", Base::NVarChar, -1, 0, 0, false, "nvarchar(max)"},
                      TypeCase{"Datetime", Base::DateTime, 0, 0, 0, false, "datetime"},
                      TypeCase{"Bit", Base::Bit, 0, 0, 0, false, "bit"},
                      TypeCase{"int identity(1,1)", Base::Int, 0, 0, 0, true, "int identity"},
                      TypeCase{"numeric() identity", Base::Numeric, 0, 18, 0, true, "numeric(18,0) identity"},
                      TypeCase{"float(10)", Base::Real, 0, 0, 0, false, "real"},
                      TypeCase{"INTEGER", Base::Int, 0, 0, 0, false, "int"},
                      TypeCase{"image", Base::Image, 0, 0, 0, false, "image"},
                      TypeCase{"character varying(5)", Base::VarChar, 5, 0, 0, false, "varchar(5)"}));

// Each of these is refused: empty text, an unclosed parenthesis, precision 40, scale 6 above
// precision 5, a trailing word, an unknown type, a zero length and arguments on bit.
TEST(SqlType, RefusesWhatIsNoDeclaration) {
    for (const char* bad : {"", "varchar(", "decimal(40,2)", "decimal(5,6)", "int unsigned", "geometry",
                            "varchar(0)", "bit(3,4)"})
        EXPECT_FALSE(SqlType::Parse(bad)) << bad;
}

TEST(SqlType, Kinds) {
    // money counts as numeric but not integer, while bit counts as integer.
    EXPECT_TRUE(SqlType::Parse("nchar(2)")->IsText());
    EXPECT_TRUE(SqlType::Parse("nchar(2)")->IsUnicode());
    EXPECT_TRUE(SqlType::Parse("money")->IsNumeric());
    EXPECT_FALSE(SqlType::Parse("money")->IsInteger());
    EXPECT_TRUE(SqlType::Parse("bit")->IsInteger());
    EXPECT_TRUE(SqlType::Parse("smalldatetime")->IsDateTime());
    EXPECT_TRUE(SqlType::Parse("varbinary(10)")->IsBinary());
    EXPECT_FALSE(SqlType::Parse("datetime")->IsText());
}

}  // namespace
}  // namespace tsql
