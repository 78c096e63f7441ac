// The one reading of connection descriptors that the component and the host services share.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "ado/ConnectionDescriptor.h"
#include "ado/ConnectionString.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"

namespace ado {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Each case lists the pairs Read must give, in order. The cases cover blanks trimmed around keys
// and values, braces holding blanks, tabs, quotes and ';', '=' inside a value, empty values, and
// braces outside an opening position taken literally, as in the key "{B}".
TEST(ConnectionDescriptor, ReadsWellFormedDescriptorsPairByPair) {
    struct Case {
        const char* text;
        Pairs pairs;
    } cases[] = {
        {"ConnectString={Provider=SQLOLEDB.1;Initial Catalog=AcctDemo};UserName=alice;UserID=16;"
         "DBMS Name=Microsoft SQL Server;DBMS Version=08.00.0760;LANGUAGE=CHT",
         {{"ConnectString", "Provider=SQLOLEDB.1;Initial Catalog=AcctDemo"},
          {"UserName", "alice"},
          {"UserID", "16"},
          {"DBMS Name", "Microsoft SQL Server"},
          {"DBMS Version", "08.00.0760"},
          {"LANGUAGE", "CHT"}}},
        {"LANGUAGE = chs ; AcctType = gy ;", {{"LANGUAGE", "chs"}, {"AcctType", "gy"}}},
        {"", {}},
        {"   ", {}},
        {"A=1;  ", {{"A", "1"}}},
        {"K=a=b;E=;F=", {{"K", "a=b"}, {"E", ""}, {"F", ""}}},
        {"A={x y}  ;B={}", {{"A", "x y"}, {"B", ""}}},
        {"A={\tx\t};B=x\ty", {{"A", "\tx\t"}, {"B", "x\ty"}}},
        {"A={x=\"y\";'z'}", {{"A", "x=\"y\";'z'"}}},
        {"A=x}y;{B}=x{", {{"A", "x}y"}, {"{B}", "x{"}}},
        {"ConnectString=Provider=NoSuchProvider;DBMS Name=X",
         {{"ConnectString", "Provider=NoSuchProvider"}, {"DBMS Name", "X"}}},
    };
    for (const Case& c : cases) {
        // Every case here must be accepted, so a DescriptorError thrown by Read fails the test.
        const auto descriptor = ConnectionDescriptor::Read(c.text);
        EXPECT_EQ(descriptor.Pairs(), c.pairs) << c.text;
        // Find is given the key lowered to ASCII, so lookup must ignore the case the text used;
        // the empty and blank texts run no lookup at all.
        for (const auto& [key, value] : c.pairs)
            EXPECT_EQ(descriptor.Find(automation::LowerAscii(key)), value);
    }
}

// Each text is one a looser reader might split into different pairs; Read must refuse it with
// Kind::Ambiguous and a message containing the reason in `why`.
TEST(ConnectionDescriptor, RefusesWhatReadersWouldTakeApartDifferently) {
    struct Case {
        const char* text;
        const char* why;  // a part of the description
    } cases[] = {
        {"A=1;=2;B=3", "a pair without a key"},
        {"=x", "a pair without a key"},
        {"A=1;;B=2", "an empty pair"},
        {";A=1", "an empty pair"},
        {"A=1;x;B=2", "an empty pair"},
        {"A=1;tail", "text without '='"},
        {"A=1;;", "text without '='"},
        {"A=1;\t", "text without '='"},
        {"A={ x y } ;B=2", "blanks inside the braces of 'A'"},
        {"A={x} tail;B=2", "text between '}' and ';' after 'A'"},
        {"A={x} B=1", "text between '}' and ';' after 'A'"},
        {"A={x}}", "text between '}' and ';' after 'A'"},
        {"A={x;B=1", "no '}' closes the value of 'A'"},
        {"A=\tx", "a tab around the value of 'A'"},
        {"A=x\t;B=1", "a tab around the value of 'A'"},
        {"\tA=x", "a tab around the key"},
        {"A=\"x;y\"", "begins with a quote"},
        {"A='x'", "begins with a quote"},
        {"ConnectString={Provider=P;Password=s3cret} x;UserName=u",
         "text between '}' and ';' after 'ConnectString'"},
    };
    for (const Case& c : cases) {
        try {
            ConnectionDescriptor::Read(c.text);
            ADD_FAILURE() << "read: " << c.text;
        } catch (const DescriptorError& e) {
            EXPECT_EQ(e.What(), DescriptorError::Kind::Ambiguous) << c.text;
            // A substring search, so `why` need only appear somewhere in the message, which may
            // also name the key.
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
            // The last case hides a password inside braces; the message may name the key but must
            // not quote any of its value.
            EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
        }
    }
}

// Keys repeat when they differ only in case or surrounding blanks; Key() reports the later
// occurrence as spelled, blanks trimmed: "Language" in the first text, "connectstring" in the
// second.
TEST(ConnectionDescriptor, ARepeatedKeyIsNamed) {
    for (const char* text : {"LANGUAGE=CHS;Language=CHT", "ConnectString={a};UserID=1; connectstring = b"}) {
        try {
            ConnectionDescriptor::Read(text);
            ADD_FAILURE() << "read: " << text;
        } catch (const DescriptorError& e) {
            EXPECT_EQ(e.What(), DescriptorError::Kind::RepeatedKey) << text;
            EXPECT_TRUE(e.Key() == "Language" || e.Key() == "connectstring") << e.Key();
        }
    }
}

// Random texts over the characters that the syntax gives a meaning: whatever the descriptor reader
// accepts, the connection-string reader (which trims tabs, honours quotes and skips empty pairs)
// reads as the same pairs.
TEST(ConnectionDescriptor, WhatItAcceptsEveryReaderReadsAlike) {
    // A fixed seed draws the same 20000 texts on every run, so a failure can be repeated.
    std::mt19937 random(7);
    constexpr std::string_view alphabet = "ab=;{} \t\"'";
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // Each text is 0 to 12 characters long, every character drawn with equal odds.
        for (int n = std::uniform_int_distribution<int>(0, 12)(random); n > 0; --n)
            text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        std::optional<ConnectionDescriptor> descriptor;
        try {
            descriptor = ConnectionDescriptor::Read(text);
        } catch (const DescriptorError&) {
            // Refused texts are skipped; only what Read accepts is compared.
            continue;
        }
        ++accepted;
        SCOPED_TRACE(text);
        const auto other = ConnectionString::Parse(text);
        // Parse skips empty pairs, so equal counts also show that Read kept no pair Parse would
        // drop or merge.
        ASSERT_EQ(other.Pairs().size(), descriptor->Pairs().size());
        for (const auto& [key, value] : descriptor->Pairs()) EXPECT_EQ(other.Find(key), value) << key;
    }
    EXPECT_GT(accepted, 1000);  // the texts reach the reader's accepting paths often enough to matter
}

// WriteValue must give text that Read returns exactly, including empty values, ';', quotes and
// tabs at either end; the following ";UserName=u" checks that the written value ends where it
// should.
TEST(ConnectionDescriptor, WrittenValuesReadBackWhole) {
    for (const char* value : {"", "plain", "a;b", "{x", "\"q\"", "'q'", "\tt", "t\t", "x}y", "a=b"}) {
        const std::string text = "K=" + ConnectionDescriptor::WriteValue(value) + ";UserName=u";
        EXPECT_EQ(ConnectionDescriptor::Read(text).Find("K"), value) << text;
    }
    // None of these has a written form Read accepts: blanks at either end, or a '}' in a value
    // that needs braces because of a ';' or an opening '{'.
    for (const char* value : {" lead", "trail ", "a;b}", "{x}", "{}x", "Provider=P;Password=s3cret}"}) {
        try {
            ConnectionDescriptor::WriteValue(value);
            ADD_FAILURE() << "written: " << value;
        } catch (const DescriptorError& e) {
            // The refusal must not quote the value it refused.
            EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace ado
