/*
 * Maps a Dialect to its renderer; each renderer is created once, on first call, and the same
 * instance is returned from then on.
 */
#include "ado/tsql/Renderer.h"

#include <string>

#include "ado/tsql/PostgresRenderer.h"
#include "ado/tsql/SqliteRenderer.h"
#include "automation/ComError.h"

namespace tsql {

const Renderer& RendererFor(Dialect dialect) {
    static const SqliteRenderer sqlite;
    static const PostgresRenderer postgres;
    switch (dialect) {
        case Dialect::SQLite:
            return sqlite;
        case Dialect::PostgreSQL:
            return postgres;
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; the
    // message carries that number.
    throw automation::ComError(automation::E_NOTIMPL, {},
                               "The T-SQL front end has no renderer for dialect " +
                                   std::to_string(static_cast<int>(dialect)));
}

}  // namespace tsql
