/*
 * Exercises the descriptor reader CParse. Each test parses a semicolon-separated key=value string,
 * then reads pairs back through GetProperty or the typed accessors. Parameterized examples fix
 * what the grammar yields: braced values that hold semicolons and equals signs, trimmed spaces
 * around keys and values, and blank trailing parts. Other tests check several things: that
 * ambiguous or repeated-key descriptors throw ComError with given numbers, that keys match without
 * regard to case, that PropsString returns the original text, and that a later ParseString
 * discards every earlier pair.
 */
#include <gtest/gtest.h>

#include <map>

#include "automation/ComError.h"
#include "frame/CParse.h"

using automation::ComError;
using dozud::CParse;

namespace {

// One parameter case: a descriptor, the pairs GetProperty must return for it, and the keys whose
// lookup must throw ComError.
struct Example {
    std::string descriptor;
    std::vector<std::pair<std::string, std::string>> pairs;  // what the descriptor must yield
    std::vector<std::string> absent;                         // keys it must not yield
};

class DescriptorExamples : public testing::TestWithParam<Example> {};

// GetProperty throws ComError for a key it does not hold rather than returning an empty value, so
// absent keys are checked with EXPECT_THROW; streaming the key names the failing pair in the
// report.
TEST_P(DescriptorExamples, YieldExactlyTheGrammarsPairs) {
    CParse p;
    EXPECT_TRUE(p.ParseString(GetParam().descriptor));
    for (const auto& [key, value] : GetParam().pairs) EXPECT_EQ(p.GetProperty(key), value) << key;
    for (const auto& key : GetParam().absent) EXPECT_THROW(p.GetProperty(key), ComError) << key;
}

// Outside braces, spaces around keys and values are trimmed, so "LANGUAGE = chs " gives "chs".
// Inside braces the text is kept as written, so T={\tx\t} keeps both tabs. The empty key listed as
// absent for "A=1;  " shows a blank trailing part makes no empty-keyed pair.
INSTANTIATE_TEST_SUITE_P(
    Grammar, DescriptorExamples,
    testing::Values(
        Example{"ConnectString={Provider=SQLOLEDB.1;Initial Catalog=AcctDemo};UserName=alice;UserID=16;"
                "DBMS Name=Microsoft SQL Server;DBMS Version=08.00.0760;LANGUAGE=CHT",
                {{"ConnectString", "Provider=SQLOLEDB.1;Initial Catalog=AcctDemo"},
                 {"UserName", "alice"},
                 {"UserID", "16"},
                 {"DBMS Name", "Microsoft SQL Server"},
                 {"DBMS Version", "08.00.0760"},
                 {"LANGUAGE", "CHT"}},
                {}},
        Example{"LANGUAGE = chs ; AcctType = gy ;", {{"LANGUAGE", "chs"}, {"AcctType", "gy"}}, {}},
        Example{"A={x y}  ;B=2", {{"A", "x y"}, {"B", "2"}}, {}}, Example{"A=1;  ", {{"A", "1"}}, {""}},
        Example{"", {}, {"A", ""}}, Example{"K=a=b;T={\tx\t}", {{"K", "a=b"}, {"T", "\tx\t"}}, {}}));

// Descriptors that the grammar once read in a way no other reader shares are refused whole with
// error 5, before any pair is used; the description masks the password.
TEST(CParse, RefusesAmbiguousDescriptors) {
    // Each string adds one refused shape: text after a closing brace, a pair with no key, an empty
    // pair between others, a part with no '=', tabs in an unbraced value, a quoted value, and an
    // unclosed brace. Two of them carry a password inside the braced connect string so the message
    // can be checked for it.
    for (const char* descriptor :
         {"A={ x y } tail;B=2", "A={x} B=1", "A=1;=2;B=3", "A=1;;B=2", "A=1;x;B=2", "A=1;tail", "T=\tx\t",
          "UserName=\"bob\"", "ConnectString={Provider=SQLite;Data Source=/a.db;Password=s3cret};;UserID=1",
          "ConnectString={Provider=SQLite;Password=s3cret;Data Source=/a.db"}) {
        CParse p;
        try {
            p.ParseString(descriptor);
            ADD_FAILURE() << "read: " << descriptor;
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), 5) << descriptor;
            EXPECT_EQ(e.Source(), "DozUdCardItem.CParse");
            EXPECT_NE(e.Description().find("ambiguous"), std::string::npos) << e.Description();
            EXPECT_EQ(e.Description().find("s3cret"), std::string::npos) << e.Description();
        }
        // PropsString still returns the refused text as given, while GetProperty("A") throws, so a
        // refusal stores the raw string but keeps no pair from it.
        EXPECT_EQ(p.PropsString(), descriptor);
        EXPECT_THROW(p.GetProperty("A"), ComError) << "a pair of a refused descriptor was kept";
    }
}

TEST(CParse, PropertiesReadTheirKeysWithoutRegardToCase) {
    CParse p;
    p.ParseString(
        " language=CHT;UserName=bob;userid= 42 ;DBMS NAME=SQLite;dbms version=3;connectstring={a;b};"
        "AcctType=Gy ");
    // Each accessor finds its key whatever its case in the descriptor; the UserID value " 42 " is
    // trimmed to "42" and converted to the integer 42.
    EXPECT_EQ(p.LanguageID(), "CHT");
    EXPECT_EQ(p.UserName(), "bob");
    EXPECT_EQ(p.UserID(), 42);
    EXPECT_EQ(p.ConDBMSName(), "SQLite");
    EXPECT_EQ(p.ConDBMSVersion(), "3");
    EXPECT_EQ(p.ConStr(), "a;b");
    EXPECT_TRUE(p.IsIndustry());
    EXPECT_EQ(p.PropsString(),
              " language=CHT;UserName=bob;userid= 42 ;DBMS NAME=SQLite;dbms version=3;connectstring={a;b};"
              "AcctType=Gy ");
}

// Some errors arise in ParseString and others only when an accessor is read. A key given twice in
// different case fails at parse with 457. A missing LANGUAGE, a non-numeric UserID, an empty
// UserID and a missing ConnectString fail at the read with 5, 13, 13 and 5.
TEST(CParse, ErrorsOfTheDescriptor) {
    struct Case {
        std::string descriptor;
        std::function<void(CParse&)> read;
        std::int32_t number;
    } cases[] = {
        {"LANGUAGE=CHS;Language=CHT", [](CParse&) {}, 457},
        {"UserName=a", [](CParse& p) { p.LanguageID(); }, 5},
        {"UserID=abc", [](CParse& p) { p.UserID(); }, 13},
        {"UserID=", [](CParse& p) { p.UserID(); }, 13},
        {"AcctType=", [](CParse& p) { p.ConStr(); }, 5},
    };
    for (auto& c : cases) {
        CParse p;
        try {
            p.ParseString(c.descriptor);
            c.read(p);
            // FAIL returns from the whole test body, so once one case raises nothing the remaining
            // cases do not run.
            FAIL() << c.descriptor << " raised nothing";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), c.number) << c.descriptor;
            EXPECT_FALSE(e.Description().empty());
        }
    }
}

TEST(CParse, ParsingAgainReplacesEveryPair) {
    CParse p;
    p.ParseString("A=1;B=2");
    p.ParseString("A=3");
    EXPECT_EQ(p.GetProperty("A"), "3");
    EXPECT_THROW(p.GetProperty("B"), ComError);
}

// Only "GY" in any case counts: a space inside, an extra letter or an empty value all give false.
TEST(CParse, IsIndustryOnlyForGY) {
    for (auto [value, expected] : std::map<std::string, bool>{
             {"GY", true}, {"gy", true}, {"G Y", false}, {"GYX", false}, {"", false}}) {
        CParse p;
        p.ParseString("AcctType=" + value);
        EXPECT_EQ(p.IsIndustry(), expected) << value;
    }
}

}  // namespace
