// A translation served from the front end's cache beside the plainest cache there is: a find of
// the same text in a std::unordered_map<std::string, ...>.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <unordered_map>

#include "ado/tsql/Catalog.h"
#include "ado/tsql/Translator.h"
#include "automation/NoCase.h"

namespace {

class BenchCatalog final : public tsql::Catalog {
  public:
    std::optional<std::vector<tsql::CatalogColumn>> Columns(std::string_view table) const override {
        if (!automation::EqualsNoCase(table, "T_FaCardItemDefine")) return std::nullopt;
        std::vector<tsql::CatalogColumn> columns;
        for (const char* name : {"FID", "FName", "FType", "FSize", "FScale", "FBasic", "FGather", "FMulti",
                                 "FFull", "FItemClassID"})
            columns.push_back({name, tsql::SqlType::Parse("int"), false});
        columns.push_back({"FShowName", tsql::SqlType::Parse("varchar(80)"), false});
        return columns;
    }
    std::uint64_t Version() const override { return version_; }

  private:
    std::uint64_t version_ = NewVersion();
};

const std::string kText =
    "SELECT FId, FName,FFull,FShowName as FShowName  FROM T_FaCardItemDefine WHERE FId <> 0 and Fbasic=1  "
    "ORDER BY "
    "FID";

void CachedTranslate(benchmark::State& state) {
    BenchCatalog catalog;
    tsql::Translator::Translate(kText, tsql::Dialect::SQLite, catalog);
    for (auto _ : state)
        benchmark::DoNotOptimize(tsql::Translator::Translate(kText, tsql::Dialect::SQLite, catalog));
}
BENCHMARK(CachedTranslate)->ThreadRange(1, 4);

void PlainMapFind(benchmark::State& state) {
    std::unordered_map<std::string, std::shared_ptr<const tsql::Program>> map;
    map.emplace(kText, std::make_shared<const tsql::Program>());
    for (auto _ : state) benchmark::DoNotOptimize(map.find(kText));
}
BENCHMARK(PlainMapFind);

void UncachedTranslate(benchmark::State& state) {
    BenchCatalog catalog;
    for (auto _ : state)
        benchmark::DoNotOptimize(tsql::Translator::TranslateUncached(kText, tsql::Dialect::SQLite, catalog));
}
BENCHMARK(UncachedTranslate);

}  // namespace

BENCHMARK_MAIN();
