// The limits of the front end: a caller's text by length and node count, every text by nesting,
// and the stack of the thread that translates it. Deep texts run on a thread with the 256 KiB stack
// of a server's worker and must fail cleanly there; long chains of operators must not fail at all.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

#include "MemoryCatalog.h"
#include "ado/tsql/LimitError.h"
#include "ado/tsql/Nesting.h"
#include "ado/tsql/Parser.h"
#include "ado/tsql/PostgresRenderer.h"
#include "ado/tsql/SqliteRenderer.h"

namespace tsql::test {
namespace {

const MemoryCatalog& Catalog() {
    static const MemoryCatalog c = [] {
        MemoryCatalog m;
        m.Add("T", {{"a", "int"}, {"b", "varchar(20)"}});
        return m;
    }();
    return c;
}

std::string Repeat(std::string_view part, int n) {
    std::string s;
    s.reserve(part.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) s += part;
    return s;
}

// `open` n times, `inner`, `close` n times.
std::string Nest(std::string_view open, std::string_view inner, std::string_view close, int n) {
    return Repeat(open, n) + std::string(inner) + Repeat(close, n);
}

std::string FirstText(const Program& p) {
    return std::get<SqlStep>(p.steps.front().action).text;
}

// Parses `text` and renders it for both backends; the SQL of the first step of each.
std::pair<std::string, std::string> Translate(const std::string& text) {
    ast::Batch batch = Parse(text);
    return {FirstText(SqliteRenderer().Render(batch, text, Catalog())),
            FirstText(PostgresRenderer().Render(batch, text, Catalog()))};
}

// Runs `work` on a new thread with a stack of exactly `stackBytes` (its own mapping, not one the
// thread library keeps from an earlier thread), below it a page that faults, and rethrows what it
// threw.
void OnThread(std::size_t stackBytes, const std::function<void()>& work) {
    struct Job {
        const std::function<void()>* work;
        std::exception_ptr error;
    } job{&work, nullptr};
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* mapping =
        mmap(nullptr, stackBytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    ASSERT_EQ(mprotect(mapping, page, PROT_NONE), 0);
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstack(&attr, static_cast<char*>(mapping) + page, stackBytes), 0);
    pthread_t thread;
    auto run = [](void* p) -> void* {
        auto* j = static_cast<Job*>(p);
        try {
            (*j->work)();
        } catch (...) {
            j->error = std::current_exception();
        }
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    munmap(mapping, stackBytes + page);
    if (job.error) std::rethrow_exception(job.error);
}

constexpr std::size_t kWorkerStack = 256 * 1024;

// ---- caller texts: length and nodes ------------------------------------------------------------

TEST(CallerTextLimits, LengthIsCountedInBytesOfTheWholeText) {
    const std::string prefix = "SELECT 1 WHERE 'x' = '";
    const auto text = [&](std::size_t length) {
        return prefix + std::string(length - prefix.size() - 1, 'y') + "'";
    };
    EXPECT_NO_THROW(Parse(text(kCallerTextLimits.maxLength), kCallerTextLimits));
    try {
        Parse(text(kCallerTextLimits.maxLength + 1), kCallerTextLimits);
        FAIL() << "a text one byte too long was parsed";
    } catch (const LimitError& e) {
        EXPECT_EQ(e.Which(), LimitError::Limit::Length);
        EXPECT_EQ(e.Value(), 4096u);
        EXPECT_NE(std::string(e.what()).find("limit of 4096 bytes"), std::string::npos) << e.what();
    }
    // The component's own statements have no length limit.
    EXPECT_NO_THROW(Parse(text(100000)));
}

// "SELECT 1+1+...+1" of k terms holds a statement, a query and 2k-1 expressions.
TEST(CallerTextLimits, NodesAreCountedAcrossTheWholeTree) {
    const auto sum = [](int terms) { return "SELECT 1" + Repeat("+1", terms - 1); };
    const int most = static_cast<int>(kCallerTextLimits.maxNodes - 1) / 2;  // 2 + 2k - 1 <= maxNodes
    ASSERT_LE(sum(most + 1).size(), kCallerTextLimits.maxLength);
    EXPECT_NO_THROW(Parse(sum(most), kCallerTextLimits));
    try {
        Parse(sum(most + 1), kCallerTextLimits);
        FAIL() << "a tree with a node too many was parsed";
    } catch (const LimitError& e) {
        EXPECT_EQ(e.Which(), LimitError::Limit::Nodes);
        EXPECT_NE(std::string(e.what()).find("limit of 1024"), std::string::npos) << e.what();
    }
    EXPECT_NO_THROW(Parse(sum(most + 1)));
}

TEST(CallerTextLimits, ALimitErrorIsASyntaxErrorOfTheProvider) {
    try {
        Parse("SELECT 1 ORDER BY " + std::string(5000, 'a'), kCallerTextLimits);
        FAIL();
    } catch (const SyntaxError& e) {
        EXPECT_EQ(e.Number(), SyntaxError::kNumber);
        EXPECT_EQ(e.Line(), 1);
        EXPECT_EQ(e.Column(), 4097);
    }
}

// ---- nesting -----------------------------------------------------------------------------------

// "SELECT ((...(1)...))" nests its brackets three levels below the statement, its query and the
// select list's expression.
TEST(Nesting, TheLimitIsExactAndTheSameForParsingAndRendering) {
    const auto parens = [](int n) { return "SELECT " + Nest("(", "1", ")", n); };
    EXPECT_EQ(Translate(parens(kMaxNesting - 3)).first, "SELECT 1");
    try {
        Translate(parens(kMaxNesting - 2));
        FAIL() << "nesting past the limit was read";
    } catch (const LimitError& e) {
        EXPECT_EQ(e.Which(), LimitError::Limit::Nesting);
        EXPECT_EQ(e.Value(), static_cast<std::size_t>(kMaxNesting));
        EXPECT_NE(std::string(e.what()).find("limit of 96 levels"), std::string::npos) << e.what();
    }
}

// Texts nested far past the limit, each in another way, fail cleanly on a worker's stack: the
// nesting limit in an optimised build, the stack check where frames are larger.
TEST(Nesting, DeepTextsFailCleanlyOnAWorkersStack) {
    constexpr int n = 30000;
    const std::string texts[] = {
        "SELECT " + Nest("(", "1", ")", n),
        "SELECT " + Repeat("(", n),  // never closed
        "SELECT " + Repeat("- ", n) + "1",
        "SELECT " + Repeat("~", n) + "a FROM T",
        "SELECT 1 FROM T WHERE " + Repeat("NOT ", n) + "a = 1",
        "SELECT 1 FROM T WHERE " + Nest("NOT (", "a = 1", ")", n),
        "SELECT " + Nest("CASE WHEN a = 1 THEN ", "1", " END", n) + " FROM T",
        "SELECT " + Nest("CASE ", "a", " WHEN 1 THEN 2 END", n) + " FROM T",
        "SELECT " + Nest("abs(", "a", ")", n) + " FROM T",
        "SELECT " + Nest("isnull(", "a", ", 0)", n) + " FROM T",
        "SELECT " + Nest("substring(", "b", ", 1, 2)", n) + " FROM T",
        "SELECT " + Nest("CONVERT(bit, ", "a", ")", n) + " FROM T",
        "SELECT " + Nest("CAST(", "a", " AS varchar(10))", n) + " FROM T",
        "SELECT " + Nest("1 + (", "a", ")", n) + " FROM T",
        "SELECT " + Nest("(", "1", ") ^ 1", n),
        "SELECT " + Nest("(SELECT ", "1", ")", n),
        "SELECT a FROM T WHERE a IN " + Nest("(SELECT a FROM T WHERE a IN ", "(1)", ")", n),
        "SELECT 1 WHERE " + Nest("EXISTS (SELECT 1 WHERE ", "1 = 1", ")", n),
        "SELECT * FROM " + Nest("(SELECT * FROM ", "T", ") x", n),
        "SELECT * FROM " + Nest("(", "T", ")", n),
        "SELECT 1" + Repeat(" UNION SELECT 1", n),
        "SELECT 1 FROM T t" + Repeat(" JOIN T u ON 1 = 1", n),
        Repeat("IF 1 = 1 ", n) + "SELECT 1",
        Nest("BEGIN ", "SELECT 1", " END", n),
    };
    for (const std::string& text : texts) {
        try {
            OnThread(kWorkerStack, [&] { Translate(text); });
            ADD_FAILURE() << "translated: " << text.substr(0, 60);
        } catch (const LimitError& e) {
            EXPECT_TRUE(e.Which() == LimitError::Limit::Nesting || e.Which() == LimitError::Limit::Stack)
                << e.what();
        }
    }
}

// Operators of higher precedence on the right nest deeper in the tree than in the text: each
// "CASE WHEN 1 = 1 + 2 * - x" is one level of the text and five of the tree. The binder and the
// writers stop at their own limit.
TEST(Nesting, RenderingStopsWhereTheTreeIsTooDeep) {
    const auto text = [](int n) {
        return "SELECT " + Nest("CASE WHEN 1 = 1 + 2 * - ", "a", " THEN 1 END", n) + " FROM T";
    };
    EXPECT_NO_THROW(Translate(text(kMaxTreeDepth / 5 - 1)));
    EXPECT_NO_THROW(Parse(text(kMaxTreeDepth / 5 + 1)));
    try {
        Translate(text(kMaxTreeDepth / 5 + 1));
        FAIL() << "a tree past the limit was rendered";
    } catch (const LimitError& e) {
        EXPECT_EQ(e.Which(), LimitError::Limit::Nesting);
        EXPECT_EQ(e.Value(), static_cast<std::size_t>(kMaxTreeDepth));
    }
}

// A thread whose stack is short of the deepest text gets the stack's error, not a crash.
TEST(Nesting, TheStackThatIsLeftIsMeasured) {
    const std::string text = "SELECT " + Nest("abs(", "a", ")", kMaxNesting - 3) + " FROM T";
    EXPECT_NO_THROW(Translate(text));
    try {
        OnThread(kStackReserve + 32 * 1024, [&] { Translate(text); });
        FAIL() << "the text was translated on a stack too short for it";
    } catch (const LimitError& e) {
        EXPECT_EQ(e.Which(), LimitError::Limit::Stack);
        EXPECT_NE(std::string(e.what()).find("65536 bytes must stay free"), std::string::npos) << e.what();
    }
}

// ---- chains ------------------------------------------------------------------------------------

// Chains of thousands of operators are read, typed, written and freed in loops: on a worker's
// stack they translate, each operator written once.
TEST(Chains, ThousandsOfOperatorsTranslateOnAWorkersStack) {
    struct Chain {
        std::string text;
        std::size_t factor;  // most bytes of SQL per byte of T-SQL, for both backends
    };
    const Chain chains[] = {
        {"SELECT 1" + Repeat("^1", 4000), 8},  // "^1" is ", 1)" and "tsql_xor("
        {"SELECT a" + Repeat(" + 1", 4000) + " FROM T", 3},
        {"SELECT b" + Repeat(" + 'x'", 2000) + " FROM T", 3},
        {"SELECT a" + Repeat(" / 2 * 3 % 7 - 1", 1000) + " FROM T", 4},
        {"SELECT 1 FROM T WHERE a = 0" + Repeat(" OR a = 1 AND b = 'x'", 1000), 3},
    };
    for (const Chain& c : chains) {
        std::pair<std::string, std::string> sql;
        OnThread(kWorkerStack, [&] { sql = Translate(c.text); });
        EXPECT_LE(sql.first.size(), c.factor * c.text.size()) << c.text.substr(0, 40);
        EXPECT_LE(sql.second.size(), c.factor * c.text.size()) << c.text.substr(0, 40);
    }
}

TEST(Chains, AreWrittenWithTheirOperandsInPlace) {
    const auto [sqlite, pg] =
        Translate("SELECT (a - 1) * 2 + a / 3 ^ 4 FROM T WHERE a = 1 OR b = 'x' AND a < 2");
    EXPECT_EQ(sqlite,
              "SELECT tsql_xor(((([a] - 1) * 2) + tsql_divide([a], 3)), 4) FROM [T] WHERE (([a] = 1) OR "
              "(([b] = 'x' COLLATE NOCASE) AND ([a] < 2)))");
    EXPECT_EQ(pg,
              "SELECT ((((\"a\" - 1) * 2) + (\"a\" / 3)) # 4) FROM \"t\" WHERE ((\"a\" = 1) OR ((\"b\" = 'x' "
              "COLLATE tsql_ci) AND (\"a\" < 2)))");
}

}  // namespace
}  // namespace tsql::test
