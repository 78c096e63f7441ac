/*
 * Translates T-SQL by taking the dialect's renderer, parsing the text and rendering the batch
 * against the catalogue. Translate puts one process-wide cache, keyed by text, dialect and
 * catalogue version, in front of this.
 */
#include "ado/tsql/Translator.h"

#include "ado/tsql/Parser.h"
#include "ado/tsql/Renderer.h"
#include "ado/tsql/TranslationCache.h"

namespace tsql {
namespace {

TranslationCache& Cache() {
    // Built on first use; C++ makes that construction happen once even when several threads make
    // the first call together.
    static TranslationCache cache;
    return cache;
}

}  // namespace

Program Translator::TranslateUncached(std::string_view text, Dialect dialect, const Catalog& catalog) {
    const Renderer& renderer = RendererFor(dialect);
    ast::Batch batch = Parse(text);
    return renderer.Render(batch, text, catalog);
}

std::shared_ptr<const Program> Translator::Translate(std::string_view text, Dialect dialect,
                                                     const Catalog& catalog) {
    std::uint64_t version = catalog.Version();
    // Two threads that miss together both translate the text. The later Insert replaces the
    // earlier program under the same key, and each thread returns its own program.
    if (auto cached = Cache().Find(text, dialect, version)) return cached;
    auto program = std::make_shared<const Program>(TranslateUncached(text, dialect, catalog));
    Cache().Insert(text, dialect, version, program);
    return program;
}

}  // namespace tsql
