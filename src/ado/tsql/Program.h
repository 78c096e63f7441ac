#pragma once
// The translated form of a T-SQL batch: what a provider executes. The front end (Translator)
// produces it; providers (ado/sqlite, ado/postgres) run it. Immutable once built, so that a cached
// Program is shared by every connection and thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ado/tsql/SqlType.h"

namespace tsql {

enum class Dialect { SQLite, PostgreSQL };

// One column of a result: its name spelled as SQL Server would return it, and its declared type
// when the front end can tell it (a table column, a CONVERT, an ISNULL typed by its first
// argument, COUNT(*) as Int, ...). Without a type the provider derives one from the values.
struct OutputColumn {
    std::string name;
    std::optional<SqlType> type;
};

// A statement for the backend as it stands: rendered text with `paramCount` positional
// parameters, in the order the T-SQL text gave them. The text numbers its marks (?1 ... ?n on
// SQLite, where a mark may occur more than once): mark k takes the batch's value
// firstParam + k - 1 (values counted from 0), so a step run inside an IF branch binds the right
// values whatever branch ran before. When a returning step's `columns` is empty the front end
// could not tell them (a `*` over a table the catalogue does not know yet): take the backend's.
struct SqlStep {
    std::string text;
    int paramCount = 0;
    bool returnsRows = false;
    bool changesSchema = false;  // DDL: the provider bumps its catalogue version
    std::vector<OutputColumn> columns;
    int firstParam = 0;
};

struct SetIsolationStep {
    enum class Level { ReadUncommitted, ReadCommitted } level = Level::ReadCommitted;
};

// RAISERROR('text', severity, state): the provider reports it with native error 50000.
struct RaiseErrorStep {
    std::string message;
    int severity = 16;
    int state = 1;
};

// SELECT @@IDENTITY [AS alias]: one row, one column, the last identity value of the session.
struct IdentityStep {
    OutputColumn column;
};

// ALTER TABLE t ALTER COLUMN c type, on a backend that cannot do it in place: the provider
// rebuilds the table keeping rows, indexes and triggers, converting the column's values.
struct AlterColumnStep {
    std::string table;
    std::string column;
    SqlType type;
    bool notNull = false;  // ALTER COLUMN c type NOT NULL
};

struct Step;
using Steps = std::vector<Step>;

// IF [NOT] EXISTS (...) ... [ELSE ...]: `condition` returns one row holding 1 or 0.
struct IfStep {
    SqlStep condition;
    Steps thenSteps;
    Steps elseSteps;
};

struct Step {
    std::variant<SqlStep, SetIsolationStep, RaiseErrorStep, IdentityStep, AlterColumnStep, IfStep> action;
};

struct Program {
    Steps steps;
    int paramCount = 0;  // positional parameters of the whole batch
};

}  // namespace tsql
