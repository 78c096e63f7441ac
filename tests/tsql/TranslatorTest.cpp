/*
 * Tests the translator's caching and dialect output against a MemoryCatalog that knows only
 * T_FaGroup. Repeated text must yield the same shared Program until the catalogue changes, and
 * syntax errors must be thrown on every call rather than remembered. SQLite and PostgreSQL must
 * get distinct texts, and tables unknown to the catalogue must keep their star. A threaded test
 * compares cached results with TranslateUncached, and TranslationCache is checked for its key
 * parts and its capacity bound.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "MemoryCatalog.h"
#include "ado/tsql/SyntaxError.h"
#include "ado/tsql/TranslationCache.h"
#include "ado/tsql/Translator.h"

namespace tsql::test {
namespace {

// std::get throws bad_variant_access if the first step is not a SqlStep.
std::string FirstText(const Program& p) {
    return std::get<SqlStep>(p.steps.at(0).action).text;
}

// T_FaGroup is given three columns, so a star over it expands to three output columns.
MemoryCatalog Catalog() {
    MemoryCatalog c;
    c.Add("T_FaGroup", {{"FID", "int"}, {"FNumber", "varchar(80)"}, {"FName", "varchar(80)"}});
    return c;
}

TEST(Translator, SameTextSameProgramUntilTheCatalogueChanges) {
    MemoryCatalog catalog = Catalog();
    auto a = Translator::Translate("select * from T_FaGroup where FID = 1", Dialect::SQLite, catalog);
    auto b = Translator::Translate("select * from T_FaGroup where FID = 1", Dialect::SQLite, catalog);
    // Pointer equality shows that the second call returned the cached program.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(std::get<SqlStep>(a->steps[0].action).columns.size(), 3u);
    // Re-adding the table with a fourth column changes the catalogue, so the same text must
    // translate afresh and the star now expands to four columns.
    catalog.Add("T_FaGroup",
                {{"FID", "int"}, {"FNumber", "varchar(80)"}, {"FName", "varchar(80)"}, {"F4", "int"}});
    auto c = Translator::Translate("select * from T_FaGroup where FID = 1", Dialect::SQLite, catalog);
    EXPECT_NE(a.get(), c.get());
    EXPECT_EQ(std::get<SqlStep>(c->steps[0].action).columns.size(), 4u);
}

TEST(Translator, ErrorsAreNotCached) {
    MemoryCatalog catalog = Catalog();
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(Translator::Translate("select nvl(a, 1) from t", Dialect::SQLite, catalog), SyntaxError);
}

TEST(Translator, EachDialectHasItsOwnTranslation) {
    MemoryCatalog catalog = Catalog();
    auto sqlite = Translator::Translate("select FName from T_FaGroup where FID = ?", Dialect::SQLite, catalog);
    auto postgres = Translator::Translate("select FName from T_FaGroup where FID = ?", Dialect::PostgreSQL, catalog);
    EXPECT_EQ(std::get<SqlStep>(sqlite->steps.at(0).action).text,
              "SELECT [FName] AS [FName] FROM [T_FaGroup] WHERE ([FID] = ?1)");
    EXPECT_EQ(std::get<SqlStep>(postgres->steps.at(0).action).text,
              "SELECT \"fname\" AS \"fname\" FROM \"t_fagroup\" WHERE (\"fid\" = $1)");
}

TEST(Translator, UnknownTablesKeepTheirStar) {
    MemoryCatalog catalog = Catalog();
    auto p = Translator::Translate("select * from t_unknown a, T_FaGroup b", Dialect::SQLite, catalog);
    const auto& step = std::get<SqlStep>(p->steps.at(0).action);
    // The catalogue has no columns for t_unknown, so no star is expanded and no columns are typed,
    // yet the step still returns rows.
    EXPECT_EQ(step.text, "SELECT * FROM [t_unknown] AS [a], [T_FaGroup] AS [b]");
    EXPECT_TRUE(step.columns.empty());
    EXPECT_TRUE(step.returnsRows);
}

TEST(Translator, ConcurrentTranslationsAgree) {
    MemoryCatalog catalog = Catalog();
    std::vector<std::string> texts;
    for (int i = 0; i < 40; ++i)
        texts.push_back("select FName from T_FaGroup where FID = " + std::to_string(i) + " and FName = 'x'");
    std::vector<std::string> expected;
    for (const auto& t : texts)
        expected.push_back(FirstText(Translator::TranslateUncached(t, Dialect::SQLite, catalog)));
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // Taking (round * 7 + t) mod 40 moves each thread through the 40 texts from a
                // different start, so the threads read and fill the same entries at overlapping
                // times.
                std::size_t i = static_cast<std::size_t>(round * 7 + t) % texts.size();
                if (FirstText(*Translator::Translate(texts[i], Dialect::SQLite, catalog)) != expected[i])
                    ++mismatches;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(TranslationCache, KeysOnTextDialectAndVersion) {
    TranslationCache cache(64);
    auto p = std::make_shared<const Program>();
    cache.Insert("select 1", Dialect::SQLite, 7, p);
    EXPECT_EQ(cache.Find("select 1", Dialect::SQLite, 7), p);
    // Each lookup differs from the inserted key in one part only (version, then dialect, then
    // text), so each must miss.
    EXPECT_EQ(cache.Find("select 1", Dialect::SQLite, 8), nullptr);
    EXPECT_EQ(cache.Find("select 1", Dialect::PostgreSQL, 7), nullptr);
    EXPECT_EQ(cache.Find("select 2", Dialect::SQLite, 7), nullptr);
}

TEST(TranslationCache, StaysWithinItsCapacity) {
    TranslationCache cache(64);
    auto p = std::make_shared<const Program>();
    // A thousand distinct keys go into a cache of 64, which must end up bounded, not empty, and
    // still holding the last insert.
    for (int i = 0; i < 1000; ++i) cache.Insert("select " + std::to_string(i), Dialect::SQLite, 1, p);
    EXPECT_LE(cache.Size(), 64u);
    EXPECT_GT(cache.Size(), 0u);
    EXPECT_EQ(cache.Find("select 999", Dialect::SQLite, 1), p);  // the newest entry is kept
}

}  // namespace
}  // namespace tsql::test
