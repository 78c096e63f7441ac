#include "ado/tsql/Renderer.h"

#include "ado/tsql/SqliteRenderer.h"
#include "automation/ComError.h"

namespace tsql {

const Renderer& RendererFor(Dialect dialect) {
    static const SqliteRenderer sqlite;
    switch (dialect) {
        case Dialect::SQLite:
            return sqlite;
        case Dialect::PostgreSQL:
            break;
    }
    throw automation::ComError(automation::E_NOTIMPL, {},
                               "The T-SQL front end has no renderer for PostgreSQL yet");
}

}  // namespace tsql
