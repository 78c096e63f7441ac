#pragma once
#include <string_view>

#include "ado/tsql/Ast.h"
#include "ado/tsql/Catalog.h"
#include "ado/tsql/Program.h"

namespace tsql {

// Turns a parsed T-SQL batch into the Program that a backend runs, keeping T-SQL's meaning.
// One implementation per backend; stateless, so one instance serves every thread.
class Renderer {
  public:
    virtual ~Renderer() = default;
    // `text` is the T-SQL text that `batch` was parsed from (for the positions of errors); the
    // catalogue gives the tables' declared columns. Throws SyntaxError where the meaning cannot
    // be kept.
    virtual Program Render(const ast::Batch& batch, std::string_view text, const Catalog& catalog) const = 0;
};

// The renderer of a backend; throws automation::ComError (E_NOTIMPL) for a backend that has none yet.
const Renderer& RendererFor(Dialect dialect);

}  // namespace tsql
