// A translation served from the front end's cache beside the plainest cache there is: a find of
// the same text in a std::unordered_map<std::string, ...>. And the translation of texts of a
// caller's size (1, 2, 4 and 8 KiB) for each backend, which should take time in proportion to the
// length: a filter of chained conditions and arithmetic, a chain of ^, and CONVERT to bit nested
// 16 deep in groups chained by +.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <string_view>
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

// `unit` repeated after `head`, joined by `join`, until the text is `bytes` long or just over.
std::string Grown(std::string_view head, std::string_view unit, std::string_view join, std::size_t bytes) {
    std::string text(head);
    text += unit;
    while (text.size() < bytes) {
        text += join;
        text += unit;
    }
    return text;
}

std::string Filter(std::size_t bytes) {
    return Grown("SELECT FID FROM T_FaCardItemDefine WHERE ",
                 "(FSize + 1) * 2 - FScale / 3 > FID % 7 AND FShowName LIKE 'a%' OR FType BETWEEN 1 AND 4",
                 " OR ", bytes);
}

std::string XorChain(std::size_t bytes) {
    return Grown("SELECT ", "FID", " ^ ", bytes) + " FROM T_FaCardItemDefine";
}

std::string NestedBits(std::size_t bytes) {
    std::string group = "FID";
    for (int i = 0; i < 16; ++i) group = "CONVERT(bit, " + group + ")";
    return Grown("SELECT ", group, " + ", bytes) + " FROM T_FaCardItemDefine";
}

template <std::string (*Text)(std::size_t)>
void Translate(benchmark::State& state) {
    BenchCatalog catalog;
    const std::string text = Text(static_cast<std::size_t>(state.range(0)));
    const auto dialect = static_cast<tsql::Dialect>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(tsql::Translator::TranslateUncached(text, dialect, catalog));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

void CallerSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "dialect"});  // dialect 0: SQLite, 1: PostgreSQL
    for (int dialect : {static_cast<int>(tsql::Dialect::SQLite), static_cast<int>(tsql::Dialect::PostgreSQL)})
        for (int kib : {1, 2, 4, 8}) b->Args({kib * 1024, dialect});
}
BENCHMARK(Translate<Filter>)->Name("TranslateFilter")->Apply(CallerSizes);
BENCHMARK(Translate<XorChain>)->Name("TranslateXorChain")->Apply(CallerSizes);
BENCHMARK(Translate<NestedBits>)->Name("TranslateNestedBits")->Apply(CallerSizes);

}  // namespace

BENCHMARK_MAIN();
