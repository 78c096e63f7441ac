/*
 * Tests ConnectionString, which reads text into key/value pairs. Keys match without regard to
 * case, blanks around keys and values are trimmed, and braces or either quote can enclose a value.
 * Malformed text raises a ComError with adErrInvalidArgument whose description quotes the text
 * with any password masked. Key() gives one text per pair-set that Parse reads back to the same
 * pairs, and WriteValue encloses a value so that Parse returns it whole. KeyProperty draws seeded
 * random pair-sets and spellings, and the last test uses it to show that Key is canonical and
 * injective.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "ado/AdoError.h"
#include "ado/ConnectionString.h"
#include "automation/ComError.h"

namespace ado {
namespace {

// One lookup: `key` is searched in the parsed `text`.
struct PairCase {
    const char* text;
    const char* key;
    const char* expected;  // nullptr: absent
};

class ConnectionStringPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(ConnectionStringPairs, FindsTheValue) {
    const PairCase& c = GetParam();
    auto cs = ConnectionString::Parse(c.text);
    auto value = cs.Find(c.key);
    if (c.expected) {
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(*value, c.expected) << c.text;
    } else {
        EXPECT_FALSE(value.has_value()) << c.text;
    }
}

// Lookup ignores key case and trims blanks; braces and either quote hold ';'; a repeated key gives
// its last value; empty pairs are skipped; an empty value is found as "" rather than absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionStringPairs,
    ::testing::Values(PairCase{"Provider=SQLite;Data Source=/tmp/a.db", "data source", "/tmp/a.db"},
                      PairCase{"Provider=SQLite;Data Source=/tmp/a.db", "PROVIDER", "SQLite"},
                      PairCase{"  provider = SQLite ;  DATA SOURCE =  /x/y.db  ;", "Data Source", "/x/y.db"},
                      PairCase{"Data Source={/tmp/a;b.db};Provider=SQLite", "data source", "/tmp/a;b.db"},
                      PairCase{"Data Source=\"/tmp/c;d.db\"", "data source", "/tmp/c;d.db"},
                      PairCase{"Data Source='q;r'", "data source", "q;r"},
                      PairCase{"Data Source=a;Data Source=b", "data source", "b"},
                      PairCase{"Provider=SQLite;;", "provider", "SQLite"},
                      PairCase{"Provider=SQLite", "data source", nullptr},
                      PairCase{"Password=", "password", ""}));

TEST(ConnectionStringTest, MalformedTextRaisesInvalidArgument) {
    // An unclosed brace, text without '=', an empty key, an unclosed quote, and text after a
    // closing brace.
    for (const char* text : {"Data Source={/tmp/a.db", "Provider", "=SQLite", "Data Source=\"x", "A={b}c"}) {
        try {
            ConnectionString::Parse(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const automation::ComError& e) {
            EXPECT_EQ(e.Number(), adErrInvalidArgument) << text;
            // No password appears in these texts, so the description quotes each one unchanged.
            EXPECT_NE(e.Description().find(text), std::string::npos) << e.Description();
        }
    }
}

// When a pair's key is a password key in any case, such as Password or pwd, the quoted text shows
// "***" instead of its value. The mask runs to the ';' that ends the pair even past a braced value
// and stray text, and to the end of the text when a quote never closes.
TEST(ConnectionStringTest, TheMalformedTextIsQuotedWithoutItsPassword) {
    struct Case {
        const char* text;
        const char* shown;  // what the description quotes
    } cases[] = {
        {"Provider=PostgreSQL;Password=s3cret;Host", "Provider=PostgreSQL;Password=***;Host"},
        {"Provider=PostgreSQL; pwd = {s3;cret} x;Host=h", "Provider=PostgreSQL; pwd =***;Host=h"},
        {"PASSWORD='s3cret", "PASSWORD=***"},
    };
    for (const Case& c : cases) {
        try {
            ConnectionString::Parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const automation::ComError& e) {
            // Searching for the first two characters of the password catches a partial leak as
            // well as a whole one.
            EXPECT_EQ(e.Description().find("s3"), std::string::npos) << e.Description();
            EXPECT_NE(e.Description().find(c.shown), std::string::npos) << e.Description();
        }
    }
}

// Key ignores key case, blanks and the choice of enclosure but keeps value case; Text keeps the
// spelling as given.
TEST(ConnectionStringTest, SpellingsOfTheSamePairsShareOneKey) {
    auto a = ConnectionString::Parse("Provider=SQLite;Data Source=/tmp/x.db");
    auto b = ConnectionString::Parse(" provider = SQLite ; DATA SOURCE = {/tmp/x.db} ; ");
    auto c = ConnectionString::Parse("Provider=SQLite;Data Source=/tmp/X.db");
    EXPECT_EQ(a.Key(), b.Key());
    EXPECT_NE(a.Key(), c.Key());  // values keep their case: file names differ
    EXPECT_EQ(b.Text(), " provider = SQLite ; DATA SOURCE = {/tmp/x.db} ; ");
}

TEST(ConnectionStringTest, WrittenValuesReadBackWhole) {
    // These values hold blanks at the ends, '}', quotes and ';'; WriteValue must choose a form,
    // bare or an enclosure whose closing character the value lacks, that Parse reads back whole.
    for (const char* value : {"", "/tmp/a.db", " /tmp/a b.db\t", "a;b}", "{x}", "x\"};", "'}x", "a}\"'b"}) {
        const std::string text = "Data Source=" + ConnectionString::WriteValue(value) + ";Provider=SQLite";
        EXPECT_EQ(ConnectionString::Parse(text).Find("data source"), value) << text;
    }
    // The value holds '}', both quotes and ';', so no enclosure can hold it; the error must not
    // quote it.
    try {
        ConnectionString::WriteValue("}\"';Password=s3cret");
        ADD_FAILURE() << "a value that no enclosure holds was written";
    } catch (const automation::ComError& e) {
        EXPECT_EQ(e.Number(), adErrInvalidArgument);
        EXPECT_EQ(e.Description().find("s3cret"), std::string::npos) << e.Description();
    }
}

// Equal keys must mean equal pair-sets. "\"\tx\"" keeps its tab, unlike bare x; "\"{b}\"" is the
// value {b}, while "{{b}" ends at the first '}' and is {b. Pair order and enclosure style do not
// matter.
TEST(ConnectionStringKey, SameKeyExactlyForTheSamePairs) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        // A quoted value that holds "};" and braces once gave the key of two other pairs.
        {"Data Source=\"x };mode={y \"", "Data Source=\"x \";Mode=\"y \"", false},
        {"Data Source=\"\tx\"", "Data Source=x", false},
        {"A=\"{b}\"", "A={{b}", false},
        {"a=1;b=2", "B = 2 ; A = {1}", true},
        {"a='x y'", "A=\"x y\"", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConnectionString::Parse(c.a).Key() == ConnectionString::Parse(c.b).Key(), c.same)
            << c.a << " | " << c.b;
    }
}

// Each key must itself parse, give back the same pairs, and be a fixed point: parsing it again
// gives the same key. "x=1;X=2" is one repeated key, so it yields a single pair.
TEST(ConnectionStringKey, EveryKeyReadsBackToItsPairs) {
    for (const char* text : {"a=}", "a=x{", "a=x\"", "a=x'", "a= x\t", "a=\"}\"", "a='}\"'", "a=\"\t{x};\"",
                             "a=\"{b}\"", "a=;b=", "x=1;X=2", "a=b=c", "{k=v", "k\t\"=v"}) {
        const auto cs = ConnectionString::Parse(text);
        const auto again = ConnectionString::Parse(cs.Key());
        EXPECT_EQ(again.Pairs().size(), cs.Pairs().size()) << text;
        for (const auto& [key, value] : cs.Pairs())
            EXPECT_EQ(again.Find(key), value) << text << " key " << key;
        EXPECT_EQ(again.Key(), cs.Key()) << text;
    }
}

// Pair-sets drawn from the characters that the syntax gives a meaning, each written in a random
// spelling of its own; the key must name exactly its pair-set.
class KeyProperty {
  public:
    // Seeded, so every run draws the same pair-sets and spellings.
    explicit KeyProperty(unsigned seed) : random_(seed) {}

    using Pairs = std::map<std::string, std::string>;

    // Zero to four pairs; a key drawn twice keeps its last value, so the set can be smaller than
    // count. Keys hold only lowercase letters, so keys that differ in the map still differ when
    // Parse ignores case.
    Pairs DrawPairs() {
        Pairs pairs;
        const int count = Pick(0, 4);
        for (int i = 0; i < count; ++i) pairs[DrawKey()] = DrawValue();
        return pairs;
    }

    // One of the texts that Parse reads as `pairs`: any order, keys in any case with blanks
    // around them, each value bare or in one of the enclosures that can hold it, empty pairs
    // between.
    std::string Spell(const Pairs& pairs) {
        // Copied into a vector because a map always iterates in sorted order, and the spelling
        // must use any order.
        std::vector<std::pair<std::string, std::string>> order(pairs.begin(), pairs.end());
        std::shuffle(order.begin(), order.end(), random_);
        // One text in four begins with an empty pair.
        std::string text = Pick(0, 3) == 0 ? ";" : "";
        for (const auto& [key, value] : order) {
            text += Blanks() + Recase(key) + Blanks() + "=" + Blanks() + Enclose(value) + Blanks() + ";";
            // After about one pair in five an extra empty pair follows, with its own blanks.
            if (Pick(0, 4) == 0) text += Blanks() + ";";
        }
        // Half the time the last ';' is dropped; an empty pair-set then spells either ";" or "".
        if (!text.empty() && Pick(0, 1) == 0) text.pop_back();
        return text;
    }

  private:
    // Both bounds are inclusive.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::string Draw(std::string_view alphabet, int low, int high) {
        std::string s;
        for (int n = Pick(low, high); n > 0; --n)
            s += alphabet[Pick(0, static_cast<int>(alphabet.size()) - 1)];
        return s;
    }

    // Keys draw from letters, braces, quotes, blank and tab, never '=' or ';'. Blanks at the ends
    // are stripped because Parse trims them, and the draw repeats until something is left.
    std::string DrawKey() {
        std::string key;
        while (key.empty()) {
            key = Draw("ab {}\"'\t", 1, 4);
            while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) key.erase(0, 1);
            while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        }
        return key;
    }

    // Values draw from every syntax character; a draw is kept only if it can be written bare or in
    // some enclosure, so Enclose always has a form.
    std::string DrawValue() {
        for (;;) {
            std::string value = Draw("ab;{}\"' \t=", 0, 6);
            if (!Enclosures(value).empty() || Bare(value)) return value;
        }
    }

    // A value can stand bare if it has no ';', no blank or tab at either end, and does not begin
    // with an opening brace or quote; "a=b" qualifies, " a" and "{a" do not.
    static bool Bare(const std::string& v) {
        if (v.find(';') != std::string::npos) return false;
        if (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t'))
            return false;
        return v.empty() || (v.front() != '{' && v.front() != '"' && v.front() != '\'');
    }

    // An enclosure fits when the value lacks its closing character; for "a}" only the two quote
    // forms remain.
    static std::vector<std::pair<char, char>> Enclosures(const std::string& v) {
        std::vector<std::pair<char, char>> found;
        for (auto [open, close] : {std::pair{'{', '}'}, std::pair{'"', '"'}, std::pair{'\'', '\''}})
            if (v.find(close) == std::string::npos) found.emplace_back(open, close);
        return found;
    }

    std::string Enclose(const std::string& value) {
        auto enclosures = Enclosures(value);
        // A bare value is enclosed half the time when an enclosure fits. A value that is not bare
        // reaches the index with a non-empty list, because DrawValue kept it only for that.
        if (Bare(value) && (enclosures.empty() || Pick(0, 1) == 0)) return value;
        const auto [open, close] = enclosures[Pick(0, static_cast<int>(enclosures.size()) - 1)];
        return open + value + close;
    }

    // Zero to two blanks or tabs.
    std::string Blanks() { return Draw(" \t", 0, 2); }

    // Each lowercase ASCII letter turns upper case with even odds. The comparison of parsed pairs
    // with drawn ones in the property test then needs Parse to report keys in lower case.
    std::string Recase(std::string key) {
        for (char& c : key)
            if (c >= 'a' && c <= 'z' && Pick(0, 1) == 0) c = static_cast<char>(c - 'a' + 'A');
        return key;
    }

    std::mt19937 random_;
};

// Each round checks that the spelling parses to the drawn set, the key parses back to it, a second
// random spelling gives the same key, and no other set seen so far shares that key.
TEST(ConnectionStringKey, IsCanonicalAndInjectiveOverGeneratedPairSets) {
    KeyProperty property(20240229);
    std::map<std::string, KeyProperty::Pairs> seen;  // key -> the pair-set that gave it
    for (int round = 0; round < 5000; ++round) {
        const KeyProperty::Pairs pairs = property.DrawPairs();
        const std::string text = property.Spell(pairs);
        SCOPED_TRACE(text);
        const auto cs = ConnectionString::Parse(text);
        const KeyProperty::Pairs read(cs.Pairs().begin(), cs.Pairs().end());
        ASSERT_EQ(read, pairs);
        const auto back = ConnectionString::Parse(cs.Key());
        EXPECT_EQ(KeyProperty::Pairs(back.Pairs().begin(), back.Pairs().end()), pairs) << cs.Key();
        // Spell draws fresh randomness, so this spelling usually differs from `text` in order,
        // case, blanks and enclosures.
        EXPECT_EQ(ConnectionString::Parse(property.Spell(pairs)).Key(), cs.Key());
        const auto [it, fresh] = seen.emplace(cs.Key(), pairs);
        if (!fresh) {
            EXPECT_EQ(it->second, pairs) << "two pair-sets share the key " << cs.Key();
        }
    }
    EXPECT_GT(seen.size(), 2000u);  // the generator reaches many pair-sets
}

}  // namespace
}  // namespace ado
