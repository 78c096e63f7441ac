// Feeds the T-SQL front end any bytes as a batch, on a thread with a server worker's stack. A text
// may be refused with the front end's own errors (SyntaxError, LimitError, ComError); a text it
// takes must render on each backend to SQL within a constant factor of its length. The same bytes
// are parsed as a caller's filter within the caller's limits. A crash, a stack overflow, any other
// exception, a rendering past that bound or a filter read past its length limit is a finding: the
// fuzzer is stopped with the input and a message on stderr.
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

#include "MemoryCatalog.h"
#include "ado/tsql/Ast.h"
#include "ado/tsql/LimitError.h"
#include "ado/tsql/Parser.h"
#include "ado/tsql/Renderer.h"
#include "automation/ComError.h"

namespace {

// The most bytes of SQL per byte of T-SQL, and what a statement around it adds at most: the bound
// that the front end's rendering tests hold nested forms to.
constexpr std::size_t kFactor = 6;
constexpr std::size_t kStatement = 40;
// What a column change adds at most on top: on PostgreSQL a USING conversion and the declaration of
// the helper function that raises its errors, some 700 bytes for a statement of 30.
constexpr std::size_t kColumnChange = 1024;

// The stack of a server's worker thread, where deep texts must fail cleanly.
constexpr std::size_t kWorkerStack = 256 * 1024;

// What a caller's filter is parsed inside.
constexpr std::string_view kCallerPrefix = "SELECT 1 WHERE ";

[[noreturn]] void Finding(const std::string& what, std::string_view text) {
    std::fprintf(stderr, "FINDING: %s\ninput (%zu bytes): %.*s\n", what.c_str(), text.size(),
                 static_cast<int>(text.size()), text.data());
    std::abort();
}

const tsql::test::MemoryCatalog& Catalog() {
    static const tsql::test::MemoryCatalog catalog = [] {
        tsql::test::MemoryCatalog m;
        m.Add("T", {{"id", "int", true}, {"a", "int"}, {"b", "varchar(20)"}, {"d", "datetime"}});
        m.Add("U", {{"id", "int", true}, {"m", "money"}, {"f", "bit"}, {"n", "nvarchar(max)"}});
        return m;
    }();
    return catalog;
}

// The bytes of SQL that `steps` send to the backend, conditions and both branches included.
std::size_t RenderedBytes(const tsql::Steps& steps) {
    std::size_t bytes = 0;
    for (const tsql::Step& step : steps) {
        if (const auto* sql = std::get_if<tsql::SqlStep>(&step.action)) bytes += sql->text.size();
        if (const auto* branch = std::get_if<tsql::IfStep>(&step.action))
            bytes += branch->condition.text.size() + RenderedBytes(branch->thenSteps) +
                     RenderedBytes(branch->elseSteps);
    }
    return bytes;
}

// The ALTER COLUMN statements of `statements`, those inside IF and BEGIN ... END included.
std::size_t ColumnChanges(const std::vector<tsql::ast::StatementPtr>& statements);

std::size_t ColumnChanges(const tsql::ast::Statement& statement) {
    if (const auto* alter = std::get_if<tsql::ast::AlterTable>(&statement.node))
        return alter->action == tsql::ast::AlterTable::Action::AlterColumn ? 1 : 0;
    if (const auto* block = std::get_if<tsql::ast::Block>(&statement.node))
        return ColumnChanges(block->statements);
    if (const auto* branch = std::get_if<tsql::ast::If>(&statement.node))
        return ColumnChanges(*branch->then) + (branch->otherwise ? ColumnChanges(*branch->otherwise) : 0);
    return 0;
}

std::size_t ColumnChanges(const std::vector<tsql::ast::StatementPtr>& statements) {
    std::size_t count = 0;
    for (const tsql::ast::StatementPtr& statement : statements) count += ColumnChanges(*statement);
    return count;
}

// Runs `check` on `text`; the front end's errors are an answer, anything else thrown a finding.
template <typename Check>
void Refusable(std::string_view text, Check check) {
    try {
        check();
    } catch (const automation::ComError&) {
    } catch (const std::exception& e) {
        Finding(std::string("unexpected ") + typeid(e).name() + ": " + e.what(), text);
    } catch (...) {
        Finding("unexpected exception that is not a std::exception", text);
    }
}

void Translate(std::string_view text) {
    Refusable(text, [&] {
        const tsql::ast::Batch batch = tsql::Parse(text);
        const std::size_t most =
            kFactor * text.size() + kStatement + kColumnChange * ColumnChanges(batch.statements);
        for (tsql::Dialect dialect : {tsql::Dialect::SQLite, tsql::Dialect::PostgreSQL}) {
            Refusable(text, [&] {
                const tsql::Program program = tsql::RendererFor(dialect).Render(batch, text, Catalog());
                const std::size_t bytes = RenderedBytes(program.steps);
                if (bytes > most)
                    Finding((dialect == tsql::Dialect::SQLite ? "SQLite" : "PostgreSQL") +
                                std::string(" rendering of ") + std::to_string(bytes) + " bytes, more than " +
                                std::to_string(most),
                            text);
            });
        }
    });
    // As a caller's filter: one longer than the limit is refused for its length, before it is read.
    const std::string filter = std::string(kCallerPrefix) + std::string(text);
    Refusable(filter, [&] {
        if (filter.size() <= tsql::kCallerTextLimits.maxLength) {
            tsql::Parse(filter, tsql::kCallerTextLimits);
            return;
        }
        try {
            tsql::Parse(filter, tsql::kCallerTextLimits);
        } catch (const tsql::LimitError& e) {
            if (e.Which() == tsql::LimitError::Limit::Length) return;
        } catch (const automation::ComError&) {
        }
        Finding("a caller's text longer than the limit was read", filter);
    });
}

// Runs Translate(text) on a new thread with a worker's stack.
void OnWorkerStack(std::string_view text) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kWorkerStack);
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        [](void* state) -> void* {
            Translate(*static_cast<std::string_view*>(state));
            return nullptr;
        },
        &text);
    pthread_attr_destroy(&attributes);
    if (created != 0) {
        std::fprintf(stderr, "cannot start a thread (%d)\n", created);
        std::abort();
    }
    pthread_join(thread, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    OnWorkerStack(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
