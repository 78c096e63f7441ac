// Hot paths of the automation layer beside plain standard-library baselines:
// text to a 32-bit integer and to a decimal through ChangeType, and a keyed lookup in NamedValues.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <string>
#include <unordered_map>
#include <vector>

#include "automation/ChangeType.h"
#include "automation/NamedValues.h"

using namespace automation;

namespace {

// Eight texts each, so that the index wraps with a mask.
const std::array<std::string, 8> kIntegerTexts = {"0",  "12",         "-345",        "67890",
                                                  "42", "2147483647", "-2147483648", "100000"};
// Mixes signs, fractions, a whole number and one long entry, so the decimal paths are measured on
// more than one shape of input.
const std::array<std::string, 8> kDecimalTexts = {
    "12.50", "-1234.5678", "0.1",        "3.14159",
    "100",   "-0.000125",  "98765.4321", "7922816251426.4337593543950335"};

// Builds the Variants before any timing, so the ChangeType benchmarks measure the conversion alone
// and not the construction of the source Variant.
std::vector<Variant> AsValues(const std::array<std::string, 8>& texts) {
    return std::vector<Variant>(texts.begin(), texts.end());
}

void TextToInt32_ChangeType(benchmark::State& state) {
    const std::vector<Variant> values = AsValues(kIntegerTexts);
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask keeps the index in 0..7 as the counter grows: at i = 9 it yields 1, so the
        // eight texts repeat in a fixed cycle.
        Variant converted = ChangeType(values[i++ & 7], VT_I4);
        benchmark::DoNotOptimize(converted);
    }
    // One conversion per iteration, so items per second is conversions per second and lines up
    // with the baselines below.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TextToInt32_ChangeType);

void TextToInt32_FromChars(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& text = kIntegerTexts[i++ & 7];
        std::int32_t converted = 0;
        // The baseline without Variant: from_chars parses straight into a local int32_t with no
        // allocation. Every text in kIntegerTexts fits in 32 bits.
        std::from_chars(text.data(), text.data() + text.size(), converted);
        benchmark::DoNotOptimize(converted);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TextToInt32_FromChars);

void TextToDecimal_ChangeType(benchmark::State& state) {
    const std::vector<Variant> values = AsValues(kDecimalTexts);
    std::size_t i = 0;
    for (auto _ : state) {
        // Same texts and same cycle as the decimal Parse baseline below, so the difference between
        // the two is what the Variant route adds.
        Variant converted = ChangeType(values[i++ & 7], VT_DECIMAL);
        benchmark::DoNotOptimize(converted);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TextToDecimal_ChangeType);

void TextToDecimal_Parse(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        auto converted = Decimal::Parse(kDecimalTexts[i++ & 7]);
        benchmark::DoNotOptimize(converted);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TextToDecimal_Parse);

void TextToDouble_FromChars(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& text = kDecimalTexts[i++ & 7];
        double converted = 0;
        // Only a speed reference: binary floating point cannot hold values such as 0.1 exactly, so
        // this does not produce the same values as the decimal conversions.
        std::from_chars(text.data(), text.data() + text.size(), converted);
        benchmark::DoNotOptimize(converted);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TextToDouble_FromChars);

// Twenty column names and values, as a row dictionary of the custom item table carries them.
std::vector<std::pair<std::string, Variant>> RowEntries() {
    // Twenty distinct names, so every key stored below stays a separate entry.
    const char* names[] = {"FID",      "FShowName", "FShowName_CHT", "FShowName_EN", "FDataType",
                           "FSize",    "FScale",    "FOptions",      "FItemClassID", "FIsSystem",
                           "FGroupID", "FNumber",   "FName",         "FParentID",    "FLevel",
                           "FDetail",  "FDeleted",  "FCreateDate",   "FCreator",     "FRemark"};
    std::vector<std::pair<std::string, Variant>> entries;
    // Even indices hold integers (index 4 gives 4000) and odd ones text ("value 3"), so lookups
    // return both kinds of Variant.
    for (int i = 0; i < 20; ++i)
        entries.emplace_back(names[i],
                             i % 2 == 0 ? Variant(i * 1000) : Variant("value " + std::to_string(i)));
    return entries;
}

// Keys looked up in an order unlike the insertion order.
std::vector<std::string> LookupKeys(const std::vector<std::pair<std::string, Variant>>& entries) {
    std::vector<std::string> keys;
    // Step 7 is coprime with 20, so i * 7 mod 20 reaches all twenty names before repeating: i =
    // 0..3 give 0, 7, 14, 1, and i = 20 comes back to 0.
    for (std::size_t i = 0; i < 32; ++i) keys.push_back(entries[(i * 7) % entries.size()].first);
    return keys;
}

void LookupByKey_NamedValues(benchmark::State& state) {
    const auto entries = RowEntries();
    const auto keys = LookupKeys(entries);
    const Ref<NamedValues> row = NamedValues::New();
    // Fills the row with every entry before timing, so each lookup key is present.
    for (const auto& [name, value] : entries) row->SetValue(name, value);
    std::size_t i = 0;
    for (auto _ : state) {
        Variant value;
        benchmark::DoNotOptimize(row->Lookup(keys[i++ & 31], &value));
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LookupByKey_NamedValues);

void LookupByKey_UnorderedMap(benchmark::State& state) {
    const auto entries = RowEntries();
    const auto keys = LookupKeys(entries);
    const std::unordered_map<std::string, Variant> row(entries.begin(), entries.end());
    std::size_t i = 0;
    for (auto _ : state) {
        Variant value;
        const auto found = row.find(keys[i++ & 31]);
        // Copies the found Variant, so the baseline also pays for filling the output value.
        if (found != row.end()) value = found->second;
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LookupByKey_UnorderedMap);

}  // namespace

BENCHMARK_MAIN();
