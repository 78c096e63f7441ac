// Every statement shape that the component sends (the corpus of the T-SQL front end) runs on
// PostgreSQL through the provider, against the same tables, each in a transaction that is rolled
// back so that the shapes do not see each other's work.
#include <gtest/gtest.h>

#include <cctype>

#include "Corpus.h"
#include "ScratchDatabase.h"
#include "SuiteSchema.h"

#include "automation/ComError.h"
#include "complus/TransactionScope.h"

namespace {

using automation::Variant;
using tsql::test::Shape;

class PgCorpus : public ::testing::TestWithParam<Shape> {
  protected:
    static void SetUpTestSuite() {
        if (testsupport::PostgresServer().empty()) return;
        db = new testsupport::ScratchDatabase(testsupport::Backend::PostgreSQL);
        db->Declare(tsql::test::kSuiteSchema);
    }
    static void TearDownTestSuite() {
        delete db;
        db = nullptr;
    }
    void SetUp() override { PG_REQUIRE_SERVER(); }

    static inline testsupport::ScratchDatabase* db = nullptr;
};

Variant ToVariant(const tsql::test::V& v) {
    return std::visit(
        [](const auto& x) -> Variant {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>)
                return Variant::Null();
            else if constexpr (std::is_same_v<T, long long>)
                return Variant(static_cast<std::int32_t>(x));
            else
                return Variant(x);
        },
        v);
}

TEST_P(PgCorpus, RunsOnPostgres) {
    const Shape& shape = GetParam();
    std::vector<Variant> values;
    for (const auto& v : shape.values) values.push_back(ToVariant(v));
    complus::TransactionScope scope;
    auto cn = db->Open();
    try {
        cn->Run(shape.text, values, 30, "test");
    } catch (const automation::ComError& e) {
        ADD_FAILURE() << e.Description();
    }
    scope.SetAbort();
}

std::string NameOf(const ::testing::TestParamInfo<Shape>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(ComponentStatements, PgCorpus, ::testing::ValuesIn(tsql::test::Corpus()), NameOf);

}  // namespace
