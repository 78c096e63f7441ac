// Feeds ConnectionString::Parse any bytes and holds its key to what it promises: the key of a text
// reads back to the same pairs and the same key, and two texts share a key exactly when they name
// the same pairs. The input is one text and, split at its first NUL byte (or else at its middle),
// two. A malformed text may be refused with ComError; anything else is a finding: the fuzzer is
// stopped with the input and a message on stderr.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ado/ConnectionString.h"
#include "automation/ComError.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

[[noreturn]] void Finding(const std::string& what, std::string_view text) {
    std::fprintf(stderr, "FINDING: %s\ninput (%zu bytes): %.*s\n", what.c_str(), text.size(),
                 static_cast<int>(text.size()), text.data());
    std::abort();
}

// The pairs as a set: keys are unique, their order is the order of the text.
Pairs Sorted(const ado::ConnectionString& cs) {
    Pairs pairs = cs.Pairs();
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// The text parsed, or nothing when Parse refuses it with ComError; anything else thrown is a finding.
std::optional<ado::ConnectionString> Parsed(std::string_view text) {
    try {
        return ado::ConnectionString::Parse(text);
    } catch (const automation::ComError&) {
        return std::nullopt;
    } catch (const std::exception& e) {
        Finding(std::string("unexpected ") + typeid(e).name() + ": " + e.what(), text);
    } catch (...) {
        Finding("unexpected exception that is not a std::exception", text);
    }
}

void KeyReadsBack(const ado::ConnectionString& cs) {
    std::optional<ado::ConnectionString> again;
    try {
        again = ado::ConnectionString::Parse(cs.Key());
    } catch (const std::exception& e) {
        Finding(std::string("the key does not parse: ") + e.what() + "\nkey: " + cs.Key(), cs.Text());
    }
    if (Sorted(*again) != Sorted(cs)) Finding("the key names other pairs\nkey: " + cs.Key(), cs.Text());
    if (again->Key() != cs.Key())
        Finding("the key of the key differs\nkey: " + cs.Key() + "\nits key: " + again->Key(), cs.Text());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto whole = Parsed(text)) KeyReadsBack(*whole);

    const std::size_t nul = text.find('\0');
    const std::size_t cut = nul == std::string_view::npos ? size / 2 : nul;
    const std::string_view first = text.substr(0, cut);
    const std::string_view second = text.substr(nul == std::string_view::npos ? cut : cut + 1);
    const auto a = Parsed(first);
    const auto b = Parsed(second);
    if (a && b && (a->Key() == b->Key()) != (Sorted(*a) == Sorted(*b)))
        Finding("keys " + std::string(a->Key() == b->Key() ? "equal" : "differ") + " but pairs " +
                    (Sorted(*a) == Sorted(*b) ? "equal" : "differ") + "\nkey 1: " + a->Key() +
                    "\nkey 2: " + b->Key(),
                text);
    return 0;
}
