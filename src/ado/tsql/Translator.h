#pragma once
#include <memory>
#include <string_view>

#include "ado/tsql/Catalog.h"
#include "ado/tsql/Program.h"

namespace tsql {

// The T-SQL front end: lexes, parses (splitting the batch by the grammar) and renders a T-SQL
// text for a backend, and keeps the result in a process-wide cache keyed by (text, dialect,
// catalogue version), so that a text seen before costs one hashed lookup. Any thread.
class Translator {
  public:
    // The Program for `text`; the same shared Program for the same text, dialect and catalogue
    // version. Throws SyntaxError when the text is not T-SQL of the subset or its meaning cannot
    // be kept on the backend; nothing is cached then.
    static std::shared_ptr<const Program> Translate(std::string_view text, Dialect dialect,
                                                    const Catalog& catalog);
    // Parses and renders without the cache.
    static Program TranslateUncached(std::string_view text, Dialect dialect, const Catalog& catalog);
};

}  // namespace tsql
