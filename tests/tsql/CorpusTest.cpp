// Every statement shape that the component sends, with the component's exact spacing and case:
// each translates, and each runs on SQLite against the suite's tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corpus.h"
#include "SuiteSchema.h"
#include "TestDatabase.h"
#include "ado/tsql/Translator.h"

namespace tsql::test {
namespace {

class CorpusTest : public ::testing::TestWithParam<Shape> {};

TEST_P(CorpusTest, TranslatesAndRunsOnSqlite) {
    const Shape& shape = GetParam();
    TestDatabase db;
    db.Script(kSuiteSchema);
    auto program = Translator::Translate(shape.text, Dialect::SQLite, db.GetCatalog());
    ASSERT_EQ(program->paramCount, static_cast<int>(shape.values.size()));
    ASSERT_FALSE(program->steps.empty());
    EXPECT_NO_THROW(db.Run(shape.text, shape.values));
}

std::string NameOf(const ::testing::TestParamInfo<Shape>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(ComponentStatements, CorpusTest, ::testing::ValuesIn(Corpus()), NameOf);

// ALTER COLUMN is carried out by the provider (SQLite cannot change a column in place).
TEST(CorpusAlterColumn, BecomesOneStepPerStatement) {
    TestDatabase db;
    db.Script(kSuiteSchema);
    auto program = Translator::Translate(
        "Alter table T_FacardItem Alter column F23 Varchar(60)\r\nAlter Table T_FaBalcardItem Alter Column "
        "F23 "
        "Varchar(60)",
        Dialect::SQLite, db.GetCatalog());
    ASSERT_EQ(program->steps.size(), 2u);
    const auto& first = std::get<AlterColumnStep>(program->steps[0].action);
    const auto& second = std::get<AlterColumnStep>(program->steps[1].action);
    EXPECT_EQ(first.table, "T_FacardItem");
    EXPECT_EQ(first.column, "F23");
    EXPECT_EQ(first.type.ToString(), "varchar(60)");
    EXPECT_EQ(second.table, "T_FaBalcardItem");
    auto device = Translator::Translate("Alter table T_FaDeviceItem Alter column F23 Decimal(18,2)",
                                        Dialect::SQLite, db.GetCatalog());
    EXPECT_EQ(std::get<AlterColumnStep>(device->steps.at(0).action).type.ToString(), "decimal(18,2)");
}

}  // namespace
}  // namespace tsql::test
