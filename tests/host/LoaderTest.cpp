/*
 * Checks the loader that turns source-language texts into a chosen language from tab-separated
 * resource files: set a base name, then a language, then look texts up. The tests drive it
 * late-bound through PutProperty and Call, as the component does, and also through its typed
 * methods. They cover name checks, the resource folder taken from CARDITEM_RESOURCES, the
 * TextTable parser's errors and its shared table that is read again when the file changes, and
 * that the CHT and EN files list the same source texts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "HostFixture.h"
#include "automation/ComError.h"
#include "host/Loader.h"
#include "host/ResourceFolder.h"
#include "host/TextTable.h"

namespace {

using automation::Variant;

// One case of the parameterized test: the language code, the source text, and the text LoadString
// must return for them.
struct Translation {
    const char* language;
    const char* source;
    const char* expected;
};

// Lets gtest name a failing case by its language and source text instead of printing the raw bytes
// of the struct.
void PrintTo(const Translation& t, std::ostream* os) {
    *os << t.language << " " << t.source;
}

class LoaderTranslationTest : public ::testing::TestWithParam<Translation> {};

// The loader as the component drives it: by name, base name first, then the language.
TEST_P(LoaderTranslationTest, LoadsTheTextOfTheLanguage) {
    const Translation& c = GetParam();
    auto loader = std::make_shared<host::Loader>();
    // The base name goes first; a language set before it fails with E_FAIL, as
    // RefusesNamesThatAreNoPlainFileNameParts shows.
    loader->PutProperty("ResFileBaseName", Variant("orv"));
    loader->PutProperty("LanguageID", Variant(c.language));
    EXPECT_EQ(loader->Call("LoadString", {Variant(c.source)}).ToString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LoaderTranslationTest,
    ::testing::Values(Translation{"CHT", "显示名称不能为空！", "顯示名稱不能為空！"},
                      Translation{"EN", "显示名称不能为空！", "The display name must not be empty!"},
                      Translation{"CHT", "新建卡片自定义项目:", "新建卡片自訂項目:"},
                      Translation{"EN", "新建卡片自定义项目:", "New card custom item:"},
                      // Pieces that stand next to a value keep their blanks.
                      Translation{"EN", "编码为", "The card category with number "},
                      Translation{"EN", "的卡片类别没有找到！", " was not found!"},
                      Translation{"CHT", "万", "萬"}, Translation{"EN", "核算项目", "Accounting item"},
                      Translation{"EN", "%1的父类没有发现！", "The parent class of %1 was not found!"},
                      // The language is matched without regard to case.
                      Translation{"cht", "图片", "圖片"}, Translation{"en", "且非", "And Not"},
                      // A text the file lacks, and a language without a file, come back as they are.
                      Translation{"EN", "未知的文字", "未知的文字"},
                      Translation{"CHT", "'编码为'", "'编码为'"},
                      Translation{"CHS", "显示名称不能为空！", "显示名称不能为空！"}));

// With no language set the text passes through unchanged. Unload drops the table but keeps
// LanguageID and ResFileBaseName, so only the lookup reverts.
TEST(LoaderTest, TextsPassThroughBeforeTheLanguageIsSetAndAfterUnload) {
    host::Loader loader;
    EXPECT_EQ(loader.LoadString("数值"), "数值");
    loader.SetResFileBaseName("orv");
    loader.SetLanguageID("EN");
    EXPECT_EQ(loader.LoadString("数值"), "Number");
    loader.Unload();
    EXPECT_EQ(loader.LoadString("数值"), "数值");
    EXPECT_EQ(loader.LanguageID(), "EN");
    EXPECT_EQ(loader.GetProperty("ResFileBaseName").ToString(), "orv");
}

// No language code is the source language: nothing is read, every text stands as it is, quotes
// and all; a language set afterwards reads its file as ever.
TEST(LoaderTest, AnEmptyLanguageIsTheSourceLanguage) {
    // A path that does not exist; pointing the environment at it shows that the empty language
    // never looks at the folder.
    const auto folder = host_test::NewTestFolder() / "missing";
    auto loader = std::make_shared<host::Loader>();
    loader->PutProperty("ResFileBaseName", Variant("orv"));
    loader->PutProperty("LanguageID", Variant("EN"));
    ASSERT_EQ(loader->Call("LoadString", {Variant("数值")}).ToString(), "Number");
    {
        // The source language needs no resource folder.
        host_test::EnvironmentGuard env("CARDITEM_RESOURCES", folder.string());
        // Setting the source language must not throw while the folder is missing. The guard
        // restores the variable at the closing brace, so the later CHT finds the real files again.
        loader->PutProperty("LanguageID", Variant(""));
    }
    EXPECT_EQ(loader->GetProperty("LanguageID").ToString(), "");
    // These include texts with inner and surrounding quotes, which must come back exactly as
    // given.
    for (const char* text : {"数值", "编码为'9.9'的", "'编码为'"})
        EXPECT_EQ(loader->Call("LoadString", {Variant(text)}).ToString(), text);
    loader->PutProperty("LanguageID", Variant("CHT"));
    EXPECT_EQ(loader->Call("LoadString", {Variant("逻辑")}).ToString(), "邏輯");
}

// Each SetLanguageID replaces the previous table with the new language's table, so the same source
// gives a different text.
TEST(LoaderTest, SwitchingLanguagesSwitchesTexts) {
    host::Loader loader;
    loader.SetResFileBaseName("orv");
    loader.SetLanguageID("CHT");
    EXPECT_EQ(loader.LoadString("逻辑"), "邏輯");
    loader.SetLanguageID("EN");
    EXPECT_EQ(loader.LoadString("逻辑"), "Logical");
}

TEST(LoaderTest, RefusesNamesThatAreNoPlainFileNameParts) {
    host::Loader loader;
    // A language set before the base name fails with E_FAIL, not E_INVALIDARG, and the description
    // names the missing ResFileBaseName.
    try {
        loader.SetLanguageID("EN");
        FAIL() << "a language before the base name was taken";
    } catch (const automation::ComError& e) {
        EXPECT_EQ(e.Number(), automation::E_FAIL);
        EXPECT_NE(e.Description().find("ResFileBaseName"), std::string::npos);
    }
    // The base name becomes part of a file name, so separators, parent steps, blanks and the empty
    // name are refused with E_INVALIDARG from the Loader's ProgID.
    for (const char* bad : {"../orv", "orv/x", "", "o rv"}) {
        try {
            loader.SetResFileBaseName(bad);
            FAIL() << "base name '" << bad << "' was taken";
        } catch (const automation::ComError& e) {
            EXPECT_EQ(e.Number(), automation::E_INVALIDARG) << bad;
            EXPECT_EQ(e.Source(), "D5OREZUZAZU.Loader");
        }
    }
    loader.SetResFileBaseName("orv");
    // Language codes follow the same rule, including one with a trailing newline, and the
    // description must quote the rejected value.
    for (const char* bad : {"../../etc/EN", "EN/", " ", "E N", "CHT\n"}) {
        try {
            loader.SetLanguageID(bad);
            FAIL() << "language '" << bad << "' was taken";
        } catch (const automation::ComError& e) {
            EXPECT_EQ(e.Number(), automation::E_INVALIDARG) << bad;
            EXPECT_NE(e.Description().find(bad), std::string::npos) << e.Description();
        }
    }
}

// The folder is checked when the language is set, not at LoadString, and the error names the
// folder so a wrong setting can be found.
TEST(LoaderTest, AMissingResourceFolderIsAnErrorNamingIt) {
    const auto folder = host_test::NewTestFolder() / "missing";
    host_test::EnvironmentGuard env("CARDITEM_RESOURCES", folder.string());
    EXPECT_EQ(host::ResourceFolder(), folder);
    host::Loader loader;
    loader.SetResFileBaseName("orv");
    try {
        loader.SetLanguageID("EN");
        FAIL() << "a missing folder went unnoticed";
    } catch (const automation::ComError& e) {
        EXPECT_NE(e.Description().find(folder.string()), std::string::npos) << e.Description();
    }
}

TEST(LoaderTest, ReadsTheFolderThatTheEnvironmentNames) {
    const auto folder = host_test::NewTestFolder();
    // Files are named base.LANGUAGE.tsv. This one covers the format: a # line and a blank line are
    // skipped, the CRLF is trimmed from a value, and a quoted value keeps its blanks but loses the
    // quotes.
    std::ofstream(folder / "test.EN.tsv") << "# comment\n\n数值\tValue\r\n日期\t\" on \"\n";
    host_test::EnvironmentGuard env("CARDITEM_RESOURCES", folder.string());
    host::Loader loader;
    loader.SetResFileBaseName("test");
    loader.SetLanguageID("EN");
    EXPECT_EQ(loader.LoadString("数值"), "Value");
    EXPECT_EQ(loader.LoadString("日期"), " on ");
    // The comment line is no entry, so looking it up passes it through unchanged.
    EXPECT_EQ(loader.LoadString("# comment"), "# comment");
}

// notab.tsv has a second line without a tab and twice.tsv gives one source text twice. Each error
// must name both the file and the fault, and an absent file is an error too.
TEST(TextTableTest, MalformedFilesAreErrorsNamingTheLine) {
    const auto folder = host_test::NewTestFolder();
    std::ofstream(folder / "notab.tsv") << "数值\tNumber\n日期 Date\n";
    std::ofstream(folder / "twice.tsv") << "数值\tNumber\n数值\tValue\n";
    for (const auto& [file, why] : {std::pair{"notab.tsv", "line 2"}, std::pair{"twice.tsv", "twice"}}) {
        try {
            host::TextTable::Read(folder / file, "test");
            FAIL() << file << " was read";
        } catch (const automation::ComError& e) {
            EXPECT_NE(e.Description().find(why), std::string::npos) << e.Description();
            EXPECT_NE(e.Description().find(file), std::string::npos) << e.Description();
        }
    }
    EXPECT_THROW(host::TextTable::Read(folder / "absent.tsv", "test"), automation::ComError);
}

TEST(TextTableTest, SharedTablesAreReadAgainWhenTheFileChanges) {
    const auto file = host_test::NewTestFolder() / "orv.EN.tsv";
    std::ofstream(file) << "数值\tNumber\n";
    // Shared hands back the same table object as long as the file is unchanged.
    const auto first = host::TextTable::Shared(file, "test");
    EXPECT_EQ(host::TextTable::Shared(file, "test"), first);
    std::ofstream(file) << "数值\tValue\n日期\tDate\n";
    // Moves the modification time two seconds ahead so the rewrite is seen even where file times
    // are coarse; a rewrite within the same tick might not be noticed otherwise.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
    const auto second = host::TextTable::Shared(file, "test");
    ASSERT_NE(second, first);
    EXPECT_EQ(*second->Find("数值"), "Value");
    EXPECT_EQ(second->Size(), 2u);
}

// Every language translates the same source texts: none is missing from one of the files.
TEST(ResourceFilesTest, EveryLanguageHasEverySourceText) {
    const auto folder = host::ResourceFolder();
    // Collects each file's source column by hand: every non-empty line that is not a comment, up
    // to its first tab.
    std::set<std::string> sources[2];
    const char* files[] = {"orv.CHT.tsv", "orv.EN.tsv"};
    for (int i = 0; i < 2; ++i) {
        std::ifstream in(folder / files[i]);
        ASSERT_TRUE(in) << (folder / files[i]);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.front() != '#') sources[i].insert(line.substr(0, line.find('\t')));
        // TextTable must hold one entry per distinct source text, so no line is dropped or merged.
        EXPECT_EQ(host::TextTable::Read(folder / files[i], "test")->Size(), sources[i].size());
    }
    // Guards against both files being empty or cut short, which would let the equality below pass
    // for nothing.
    EXPECT_GT(sources[0].size(), 60u);
    EXPECT_EQ(sources[0], sources[1]);
}

}  // namespace
