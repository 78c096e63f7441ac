/*
 * Tests LangField's suffixing and validation of language codes, StripSpaces, and LocalText's
 * translation through a per-thread text loader. FakeLoader is registered under the loader's prog
 * id and writes every call into one mutex-guarded, shared LoaderLog. The tests compare that log
 * with the expected calls: creation, base name, language, lookups and unloads. LocalTextTest
 * isolates the class registry and, before and after each test, drops the thread's loader and
 * clears the log and the thread's error record, so each test starts with no loader.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "../data/TempDatabase.h"
#include "automation/ComError.h"
#include "automation/ErrorRecord.h"
#include "automation/Object.h"
#include "complus/ClassRegistry.h"
#include "services/Texts.h"

using automation::Args;
using automation::ComError;
using automation::ErrorRecord;
using automation::Variant;
using dozud::DropThreadLoader;
using dozud::LangField;
using dozud::LocalText;
using dozud::StripSpaces;

namespace {

TEST(LangField, AddsTheLanguageSuffixExceptForChsOrNoLanguage) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"FShowName", "", "FShowName"},          {"FShowName", "CHS", "FShowName"},
        {"FShowName", "chs", "FShowName"},       {"FShowName", "cHs", "FShowName"},
        {"FShowName", "CHT", "FShowName_CHT"},   {"FShowName", "cht", "FShowName_cht"},
        {"c.FShowName", "EN", "c.FShowName_EN"}, {"i.FName", "zh_TW2", "i.FName_zh_TW2"},
    };
    // The suffix is "_" plus the code exactly as given, case kept; a table prefix such as "c."
    // stays in front.
    for (const auto& [text, language, expected] : cases)
        EXPECT_EQ(LangField(text, language), expected) << language;
}

TEST(LangField, RefusesACodeThatIsNoPlainToken) {
    // Codes with blanks, commas, quotes, semicolons, hyphens, dots or non-ASCII letters are
    // refused; underscores and digits ("zh_TW2") pass.
    for (const std::string language :
         {" CHS", "EN ", "CHT,FPassword", "EN from t_User--", "E'N", "EN;", "en-US", "EN.x", "语言"}) {
        try {
            LangField("FShowName", language);
            ADD_FAILURE() << "accepted '" << language << "'";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), 5) << language;
            // The description quotes the refused code, so a failure shows which one.
            EXPECT_NE(e.Description().find("'" + language + "'"), std::string::npos) << e.Description();
        }
    }
}

TEST(StripSpaces, RemovesBlanksAtOneEndAndCountsThem) {
    struct Case {
        std::string text;
        bool fromStart;
        std::int32_t removed;
        std::string after;
    };
    // Only the space counts as a blank: a tab stops the stripping, and an all-blank text is
    // emptied with every blank counted.
    const std::vector<Case> cases{
        {"  ab  ", true, 2, "ab  "},
        {"  ab  ", false, 2, "  ab"},
        {"ab", true, 0, "ab"},
        {"ab", false, 0, "ab"},
        {"", true, 0, ""},
        {"", false, 0, ""},
        {"   ", true, 3, ""},
        {"   ", false, 3, ""},
        {"\tab\t", true, 0, "\tab\t"},
        {" \tab", true, 1, "\tab"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // StripSpaces edits its argument in place and returns how many characters it removed.
        EXPECT_EQ(StripSpaces(text, c.fromStart), c.removed) << '[' << c.text << ']' << c.fromStart;
        EXPECT_EQ(text, c.after) << '[' << c.text << ']' << c.fromStart;
    }
}

// What the fake text loaders were asked, in order.
class LoaderLog {
  public:
    // Guards events because the thread test logs from a second thread.
    std::mutex mutex;
    std::vector<std::string> events;  // "new", "base=orv", "lang=CHT", "load:key", "unload"
    // When set, LoadString fails instead of answering.
    bool failLoad = false;
    void Add(std::string e) {
        const std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    }
    // Returns the events and empties the log, so each check sees only what happened since the
    // previous Take.
    std::vector<std::string> Take() {
        const std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }
};

// A text loader that answers "<language>:<key>" and records what it was asked.
class FakeLoader final : public automation::Object {
  public:
    // Static, so the log outlives every loader and also records creations and unloads.
    static inline LoaderLog log;

    // Logs "new" on every construction, so tests can count how many loaders LocalText made.
    FakeLoader() { log.Add("new"); }
    std::string_view TypeName() const override { return "Loader"; }
    const automation::DispatchTable& Dispatch() const override {
        static const automation::DispatchTable table =
            automation::DispatchTable()
                .Put<FakeLoader>("ResFileBaseName", {{"value"}},
                                 [](FakeLoader&, Args& a) {
                                     log.Add("base=" + a.at(0).ToString());
                                     return Variant();
                                 })
                .Put<FakeLoader>("LanguageID", {{"value"}},
                                 [](FakeLoader& self, Args& a) {
                                     // Stored per instance, so each answer shows which loader's
                                     // language produced it.
                                     self.language_ = a.at(0).ToString();
                                     log.Add("lang=" + self.language_);
                                     return Variant();
                                 })
                .Method<FakeLoader>(
                    "LoadString", {{"key"}},
                    [](FakeLoader& self, Args& a) {
                        log.Add("load:" + a.at(0).ToString());
                        if (log.failLoad) {
                            // A failing service leaves its error in the thread's record.
                            ErrorRecord::Current().Set(ComError(1001, "Loader", "no resource file"));
                            throw ComError(1001, "Loader", "no resource file");
                        }
                        // The answer is "<language>:<key>", e.g. "CHT:数值".
                        return Variant(self.language_ + ":" + a.at(0).ToString());
                    })
                .Method<FakeLoader>("Unload", {}, [](FakeLoader&, Args&) {
                    log.Add("unload");
                    return Variant();
                });
        return table;
    }

  private:
    std::string language_;
};

// LocalText creates its loader from this prog id; registering FakeLoader under it makes the fake
// answer.
constexpr std::string_view kLoaderProgId = "D5OREZUZAZU.Loader";

class LocalTextTest : public testing::Test {
  protected:
    void SetUp() override {
        // Keeps the registration below from reaching other tests' registries.
        testdb::IsolateClassRegistry();
        complus::RegisterLocalClass(std::string(kLoaderProgId), {},
                                    [] { return std::make_shared<FakeLoader>(); });
        // A loader kept by this thread from an earlier test would otherwise hide the "new" events.
        DropThreadLoader();
        FakeLoader::log.failLoad = false;
        // Discards the events of the drop above, including its "unload".
        FakeLoader::log.Take();
        ErrorRecord::Current().Clear();
    }
    void TearDown() override {
        // Dropped before unregistering, so no loader of this test lives on into the next.
        DropThreadLoader();
        complus::UnregisterLocalClass(kLoaderProgId);
        ErrorRecord::Current().Clear();
    }
};

TEST_F(LocalTextTest, KeepsOuterBlanksAndQuotesAroundTheLoadedText) {
    // Columns: input, LocalText's result, and the key that reaches LoadString. Outer blanks and
    // end quotes are cut off for the key and put back around the loaded text, and an inner quote
    // becomes a space: "  编码为'" loads "编码为" and returns "  CHT:编码为'".
    const std::vector<std::tuple<std::string, std::string, std::string>> table{
        {"显示名称不能为空！", "CHT:显示名称不能为空！", "显示名称不能为空！"},
        {"  编码为'", "  CHT:编码为'", "编码为"},
        {"''新增了自定义项目''", "''CHT:新增了自定义项目''", "新增了自定义项目"},
        {"'的卡片类别没有找到！", "'CHT:的卡片类别没有找到！", "的卡片类别没有找到！"},
        {" 'x' ", " 'CHT:x' ", "x"},
        {"a'b", "'CHT:a b'", "a b"},  // the second and second-to-last characters are quotes
        {"''", "'CHT:'", ""},         // two characters: only the first and the last count
        {"设备检修的固定资产类别''", "CHT:设备检修的固定资产类别''", "设备检修的固定资产类别"},
        // Places are characters: quotes next to Chinese characters are seen as next to letters.
        {"编'码", "'CHT:编 码'", "编 码"},
        {"'编码为'的", "'CHT:编码为 的'", "编码为 的"},
        {"的'卡片", "'CHT:的 卡片", "的 卡片"},
        {"卡片'类", "CHT:卡片 类'", "卡片 类"},
        {"😀'x'😀", "'CHT:😀 x 😀'", "😀 x 😀"},
    };
    // The lookup key is the last logged event.
    for (const auto& [text, expected, key] : table) {
        EXPECT_EQ(LocalText(text, "CHT"), expected) << text;
        const auto events = FakeLoader::log.Take();
        // The key "" from the "''" case still reaches LoadString, logged as "load:".
        ASSERT_FALSE(events.empty()) << text;
        EXPECT_EQ(events.back(), "load:" + key) << text;
    }
}

TEST_F(LocalTextTest, BlankTextsAndTheSourceLanguageNeedNoLoader) {
    // A blank or empty text gives "" in every language, with no lookup.
    for (const char* language : {"CHT", "EN", "CHS", ""}) {
        EXPECT_EQ(LocalText("   ", language), "") << language;
        EXPECT_EQ(LocalText("", language), "") << language;
    }
    // The source language is CHS in any case, or no language code at all: texts as they stand,
    // every quote kept.
    for (const char* language : {"chs", "CHS", ""}) {
        EXPECT_EQ(LocalText("  '编码为' ", language), "  '编码为' ") << language;
        EXPECT_EQ(LocalText("a'b", language), "a'b") << language;
        EXPECT_EQ(LocalText("编码为'9.9'的卡片类别没有找到！", language), "编码为'9.9'的卡片类别没有找到！")
            << language;
    }
    // Neither blank texts nor the source language created a loader or looked anything up.
    EXPECT_TRUE(FakeLoader::log.Take().empty());
}

TEST_F(LocalTextTest, OneLoaderPerLanguageAndThread) {
    LocalText("数值", "CHT");
    LocalText("字符", "CHT");
    // The first lookup creates the loader, sets base name "orv" and then the language; the second
    // reuses it.
    EXPECT_EQ(FakeLoader::log.Take(),
              (std::vector<std::string>{"new", "base=orv", "lang=CHT", "load:数值", "load:字符"}));

    LocalText("日期", "EN");
    // A new language unloads the old loader before creating another.
    EXPECT_EQ(FakeLoader::log.Take(),
              (std::vector<std::string>{"unload", "new", "base=orv", "lang=EN", "load:日期"}));

    // The language compares exactly.
    LocalText("日期", "en");
    EXPECT_EQ(FakeLoader::log.Take(),
              (std::vector<std::string>{"unload", "new", "base=orv", "lang=en", "load:日期"}));

    // Another thread has a loader of its own and leaves this thread's in place.
    std::thread([] { LocalText("逻辑", "en"); }).join();
    EXPECT_EQ(FakeLoader::log.Take(), (std::vector<std::string>{"new", "base=orv", "lang=en", "load:逻辑"}));
    EXPECT_EQ(LocalText("图片", "en"), "en:图片");
    // This thread's "en" loader was still in place: a lookup with no "new".
    EXPECT_EQ(FakeLoader::log.Take(), std::vector<std::string>{"load:图片"});
}

TEST_F(LocalTextTest, DroppingTheLoaderUnloadsItAndTheNextLookupMakesANewOne) {
    LocalText("数值", "CHT");
    FakeLoader::log.Take();
    // Dropping unloads the thread's loader.
    DropThreadLoader();
    EXPECT_EQ(FakeLoader::log.Take(), std::vector<std::string>{"unload"});
    DropThreadLoader();  // nothing left to drop
    // A second drop with no loader logs nothing.
    EXPECT_TRUE(FakeLoader::log.Take().empty());

    EXPECT_EQ(LocalText("数值", "CHT"), "CHT:数值");
    EXPECT_EQ(FakeLoader::log.Take(), (std::vector<std::string>{"new", "base=orv", "lang=CHT", "load:数值"}));
}

TEST_F(LocalTextTest, WithoutALoaderTheKeyStandsForTheText) {
    complus::UnregisterLocalClass(kLoaderProgId);
    // With no class under the prog id, LocalText returns the key itself: outer blanks and quotes
    // cut off and inner quotes turned into spaces, so " 'a'b' " gives "a b".
    EXPECT_EQ(LocalText("  编码为'", "CHT"), "编码为");
    EXPECT_EQ(LocalText(" 'a'b' ", "CHT"), "a b");
    EXPECT_EQ(LocalText("没有找到ID=", "EN"), "没有找到ID=");
}

TEST_F(LocalTextTest, LeavesAPendingErrorAsItWas) {
    const ComError pending(5, "DozUdCardItem.CardItemUpdate.Create", "名称为'x'的自定义项目已经存在！",
                           "help.chm", 42);
    for (const bool failing : {false, true}) {
        FakeLoader::log.failLoad = failing;
        ErrorRecord::Current().Set(pending);
        // A successful lookup returns the loaded text with blanks and quotes put back; a failing
        // one returns the bare key.
        EXPECT_EQ(LocalText(" '名称为' ", "CHT"), failing ? "名称为" : " 'CHT:名称为' ");
        // In both cases every field of the pending record, help file and context included, is as
        // it was set.
        const ErrorRecord& record = ErrorRecord::Current();
        EXPECT_EQ(record.Number, 5);
        EXPECT_EQ(record.Source, pending.Source());
        EXPECT_EQ(record.Description, pending.Description());
        EXPECT_EQ(record.HelpFile, "help.chm");
        EXPECT_EQ(record.HelpContext, 42);
    }
    // Without a pending error, a failing lookup leaves none behind.
    ErrorRecord::Current().Clear();
    // failLoad is still true from the last loop pass, so this lookup fails and returns the key.
    EXPECT_EQ(LocalText("数值", "CHT"), "数值");
    EXPECT_EQ(ErrorRecord::Current().Number, 0);
    EXPECT_EQ(ErrorRecord::Current().Description, "");
}

}  // namespace
