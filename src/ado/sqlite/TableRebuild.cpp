/*
 * Carries out ALTER TABLE ALTER COLUMN on SQLite by rebuilding the whole table. RebuildTable first
 * settles how foreign keys are kept out of the way, then runs the work inside a savepoint that is
 * rolled back on any exception. Rebuild reads the table's CREATE TABLE text and its column list,
 * rewrites the target column's type, and creates a copy of the table under a temporary name. Copy
 * then moves every row into it and converts the target column on the way. Rebuild then drops the
 * original, renames the copy and re-runs the saved index and trigger statements; refusals are
 * thrown as ProviderError with state 42000.
 */
#include "ado/sqlite/TableRebuild.h"

#include <memory>
#include <string>
#include <vector>

#include "ado/FieldTypes.h"
#include "ado/sqlite/SqliteError.h"
#include "ado/sqlite/SqliteValues.h"
#include "ado/tsql/ColumnConversions.h"
#include "ado/tsql/SqliteRenderer.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"

namespace ado::sqlite {
namespace {

using automation::EqualsNoCase;

struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// A prepare failure throws at once with the connection's extended error code; the returned pointer
// finalizes the statement when it goes.
Statement Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw SqliteFailure(db, sqlite3_extended_errcode(db));
    return Statement(raw);
}

std::string Text(sqlite3_stmt* s, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? p : "";
}

[[noreturn]] void Refuse(const std::string& message, std::int32_t native) {
    throw ProviderError(ErrorInfo{automation::E_FAIL, std::string(kErrorSource), message, native, "42000"});
}

// Embedded double quotes are doubled, so a"b becomes "a""b". Each table and column name built into
// SQL in this file goes through it.
std::string Quoted(std::string_view name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// The parts of a column list split at its top-level commas (outside parentheses and quotes).
std::vector<std::string> SplitTopLevel(std::string_view body) {
    std::vector<std::string> parts;
    int depth = 0;
    char quote = 0;
    std::size_t start = 0;
    // Quoted runs ('...', "...", `...` and [...]) are skipped whole and parentheses are counted.
    // Example: 'a INT, b DECIMAL(5,2), CHECK (a > 0)' splits into three parts, not four; an empty
    // body still gives one empty part.
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '[') {
            quote = ']';
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            parts.emplace_back(body.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.emplace_back(body.substr(start));
    return parts;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The first name of a column definition (unquoted) and the position after it.
std::pair<std::string, std::size_t> LeadingName(std::string_view def) {
    std::size_t i = 0;
    while (i < def.size() && IsBlank(def[i])) ++i;
    // A quoted name ends at its closing mark; an unterminated quote takes the rest of the
    // definition.
    if (i < def.size() && (def[i] == '"' || def[i] == '`' || def[i] == '[')) {
        const char close = def[i] == '[' ? ']' : def[i];
        const std::size_t end = def.find(close, i + 1);
        if (end == std::string_view::npos) return {std::string(def.substr(i + 1)), def.size()};
        return {std::string(def.substr(i + 1, end - i - 1)), end + 1};
    }
    std::size_t end = i;
    while (end < def.size() && !IsBlank(def[end]) && def[end] != '(') ++end;
    return {std::string(def.substr(i, end - i)), end};
}

bool IsConstraintWord(std::string_view word) {
    for (const char* w : {"CONSTRAINT", "PRIMARY", "NOT", "NULL", "UNIQUE", "CHECK", "DEFAULT", "COLLATE",
                          "REFERENCES", "GENERATED", "AS", "FOREIGN"})
        if (EqualsNoCase(word, w)) return true;
    return false;
}

// The column definition with its type replaced by `type` (constraints kept as declared).
std::string WithType(const std::string& def, std::size_t afterName, const std::string& type) {
    std::size_t i = afterName;
    std::size_t typeEnd = afterName;
    int depth = 0;
    // Type words are taken until the first top-level constraint word, each parenthesised size
    // together with its word. Example: for ' b VARCHAR(10) NOT NULL' with afterName 2, typeEnd
    // stops after ')' and the result is ' b <type> NOT NULL'. A definition with no type gets the
    // new type right after the name.
    while (i < def.size()) {
        while (i < def.size() && IsBlank(def[i])) ++i;
        if (i >= def.size()) break;
        if (depth == 0 && def[i] != '(') {
            std::size_t end = i;
            while (end < def.size() && !IsBlank(def[end]) && def[end] != '(') ++end;
            if (IsConstraintWord(std::string_view(def).substr(i, end - i))) break;
            i = end;
            typeEnd = end;
            continue;
        }
        // A parenthesised size: up to its closing parenthesis.
        for (; i < def.size(); ++i) {
            if (def[i] == '(') ++depth;
            if (def[i] == ')' && --depth == 0) {
                ++i;
                break;
            }
        }
        typeEnd = i;
    }
    return def.substr(0, afterName) + " " + type + def.substr(typeEnd);
}

// Restores a connection flag when the rebuild ends, whichever way.
class Pragma {
  public:
    Pragma(sqlite3* db, const char* on, const char* off) : db_(db), off_(off) { Exec(db_, on); }
    // The result of the off statement is ignored, since the destructor may run while an exception
    // unwinds.
    ~Pragma() { sqlite3_exec(db_, off_, nullptr, nullptr, nullptr); }
    Pragma(const Pragma&) = delete;
    Pragma& operator=(const Pragma&) = delete;

  private:
    sqlite3* db_;
    const char* off_;
};

// A value of the column as ALTER COLUMN converts it (ColumnConversions.h).
automation::Variant Converted(const automation::Variant& value, const tsql::SqlType& from,
                              const tsql::SqlType& to, const std::string& table, const std::string& column) {
    try {
        // A ConversionError becomes a ProviderError whose native error and SQL state follow the
        // kind of failure.
        return tsql::ConvertColumnValue(value, from, to, table, column);
    } catch (const tsql::ConversionError& e) {
        throw ProviderError(ErrorInfo{automation::E_FAIL, std::string(kErrorSource), e.Description(),
                                      tsql::NativeErrorOf(e.Failure()),
                                      std::string(tsql::SqlStateOf(e.Failure()))});
    }
}

void Copy(sqlite3* db, const std::string& from, const std::string& to,
          const std::vector<std::string>& columns, std::size_t target,
          const std::optional<tsql::SqlType>& oldType, const tsql::AlterColumnStep& step, bool withRowid) {
    // With a rowid, the copy carries it as the first column so that rows keep their rowids, and
    // each selected position shifts by one (offset).
    std::string list = withRowid ? "rowid" : "";
    std::string marks = withRowid ? "?" : "";
    for (const auto& c : columns) {
        list += (list.empty() ? "" : ", ") + Quoted(c);
        marks += marks.empty() ? "?" : ", ?";
    }
    Statement select = Prepare(db, "SELECT " + list + " FROM " + Quoted(from));
    Statement insert = Prepare(db, "INSERT INTO " + Quoted(to) + " (" + list + ") VALUES (" + marks + ")");
    const int offset = withRowid ? 1 : 0;
    // Without a known old type, the value is read as stored and only checked against the new type.
    // With one, it is read as the old ADO type and converted by the ALTER COLUMN rules.
    const ColumnInfo oldColumn = oldType ? ColumnOf(columns[target], *oldType) : ColumnInfo{columns[target]};
    tsql::SqlType newType = step.type;
    newType.identity = false;
    int rc;
    // The converted value stays alive until the insert has run: binding may refer to its text.
    automation::Variant converted;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const int width = sqlite3_column_count(select.get());
        // Columns other than the target are copied unconverted. Parameter i+1 matches select
        // column i, because both statements use the same list.
        for (int i = 0; i < width; ++i) {
            if (i == static_cast<int>(target) + offset) {
                const automation::Variant old = oldType ? ReadValue(select.get(), i, oldColumn, kErrorSource)
                                                        : ReadNatural(select.get(), i);
                converted = oldType ? Converted(old, *oldType, newType, from, columns[target])
                                    : ConvertForColumn(old, newType, columns[target], kErrorSource);
                BindValue(insert.get(), i + 1, converted, kErrorSource);
            } else {
                sqlite3_bind_value(insert.get(), i + 1, sqlite3_column_value(select.get(), i));
            }
        }
        if (sqlite3_step(insert.get()) != SQLITE_DONE) throw SqliteFailure(db, sqlite3_extended_errcode(db));
        // Reset lets the one insert run again for the next row, whose binds replace these.
        sqlite3_reset(insert.get());
    }
    // A select loop that ends with anything but SQLITE_DONE is a read error.
    if (rc != SQLITE_DONE) throw SqliteFailure(db, rc);
}

void Rebuild(sqlite3* db, const tsql::AlterColumnStep& step) {
    Statement table =
        Prepare(db, "SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    sqlite3_bind_text(table.get(), 1, step.table.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(table.get()) != SQLITE_ROW)
        Refuse("Cannot find the object \"" + step.table + "\" because it does not exist.", 4902);
    const std::string name = Text(table.get(), 0);
    const std::string createSql = Text(table.get(), 1);
    // Finalizes the schema query, so no statement is left reading sqlite_schema while the schema
    // is changed below; the stored name is used from here on.
    table.reset();

    std::vector<std::string> columns;
    std::size_t target = SIZE_MAX;
    std::optional<tsql::SqlType> oldType;
    {
        Statement info = Prepare(db, "SELECT name, type, pk FROM pragma_table_info(?1)");
        sqlite3_bind_text(info.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(info.get()) == SQLITE_ROW) {
            columns.push_back(Text(info.get(), 0));
            if (!EqualsNoCase(columns.back(), step.column)) continue;
            target = columns.size() - 1;
            oldType = DeclaredType(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1)));
            // A primary key column (pk above 0) is refused before anything is changed.
            if (sqlite3_column_int(info.get(), 2) != 0)
                Refuse("The primary key is dependent on column '" + step.column +
                           "'. ALTER TABLE ALTER COLUMN " + step.column +
                           " failed because one or more objects access this column.",
                       5074);
        }
    }
    if (target == SIZE_MAX)
        Refuse("ALTER TABLE ALTER COLUMN failed because column '" + step.column +
                   "' does not exist in table '" + name + "'.",
               4924);
    // An old type that DeclaredType cannot read skips the compatibility check; Copy then falls
    // back to ConvertForColumn.
    if (oldType) {
        if (auto refused = tsql::ColumnChangeRefused(*oldType, step.type, columns[target]))
            Refuse(*refused + " (table '" + name + "').", tsql::RefusalNativeError(*oldType, step.type));
    }

    // The column list lies between the first '(' and the last ')'. Whatever follows it, such as
    // WITHOUT ROWID, is kept as the tail and copied onto the new table.
    const std::size_t open = createSql.find('(');
    const std::size_t close = createSql.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        Refuse("Cannot read the declaration of table '" + name + "'.", 0);
    std::vector<std::string> defs =
        SplitTopLevel(std::string_view(createSql).substr(open + 1, close - open - 1));
    tsql::SqlType newType = step.type;
    newType.identity = false;
    // Table constraints such as 'PRIMARY KEY (a)' start with a keyword rather than a column name,
    // so only the column's own definition matches, and the loop stops at the first match.
    for (auto& def : defs) {
        auto [first, after] = LeadingName(def);
        if (EqualsNoCase(first, columns[target])) {
            def = WithType(def, after, tsql::SqliteColumnType(newType));
            break;
        }
    }
    const std::string tail = createSql.substr(close + 1);
    // Example: a tail of ' WITHOUT ROWID' sets withRowid to false, so Copy neither selects nor
    // inserts the rowid.
    const bool withRowid = automation::UpperAscii(tail).find("WITHOUT") == std::string::npos;
    const std::string temporary = name + "__rebuilt";
    std::string newSql = "CREATE TABLE " + Quoted(temporary) + " (";
    for (std::size_t i = 0; i < defs.size(); ++i) newSql += (i ? "," : "") + defs[i];
    newSql += ")" + tail;

    std::vector<std::string> dependents;
    {
        // Indexes and triggers are saved before DROP TABLE removes them. Entries without SQL, the
        // automatic indexes of UNIQUE and PRIMARY KEY, are left out because the CREATE TABLE
        // recreates them. Indexes come before triggers.
        Statement list =
            Prepare(db,
                    "SELECT sql FROM sqlite_schema WHERE tbl_name = ?1 COLLATE NOCASE AND type IN "
                    "('index', 'trigger') AND sql IS NOT NULL ORDER BY type = 'trigger', rowid");
        sqlite3_bind_text(list.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(list.get()) == SQLITE_ROW) dependents.push_back(Text(list.get(), 0));
    }

    Exec(db, newSql.c_str());
    Copy(db, name, temporary, columns, target, oldType, step, withRowid);
    Exec(db, ("DROP TABLE " + Quoted(name)).c_str());
    {
        // Legacy mode is on only for the rename, and its own scope turns it off again even if the
        // rename throws.
        Pragma legacy(db, "PRAGMA legacy_alter_table=ON", "PRAGMA legacy_alter_table=OFF");
        Exec(db, ("ALTER TABLE " + Quoted(temporary) + " RENAME TO " + Quoted(name)).c_str());
    }
    // Dependents are recreated only after the rename, so their SQL finds the table under its
    // original name again.
    for (const auto& sql : dependents) Exec(db, sql.c_str());
}

}  // namespace

void RebuildTable(sqlite3* db, const tsql::AlterColumnStep& step) {
    bool foreignKeys = false;
    {
        Statement fk = Prepare(db, "PRAGMA foreign_keys");
        foreignKeys = sqlite3_step(fk.get()) == SQLITE_ROW && sqlite3_column_int(fk.get(), 0) != 0;
    }
    const bool inTransaction = !sqlite3_get_autocommit(db);
    std::unique_ptr<Pragma> keys;
    if (foreignKeys && inTransaction) {
        // Deferring only postpones checks; ON DELETE or ON UPDATE actions of another table would
        // still run on its rows when the original is dropped, so such a reference is refused
        // inside a transaction.
        Statement actions =
            Prepare(db,
                    "SELECT m.name FROM sqlite_schema m, pragma_foreign_key_list(m.name) f "
                    "WHERE m.type = 'table' AND m.name <> ?1 COLLATE NOCASE AND f.\"table\" = ?1 "
                    "COLLATE NOCASE AND (f.on_delete <> 'NO ACTION' OR f.on_update <> 'NO ACTION')");
        sqlite3_bind_text(actions.get(), 1, step.table.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(actions.get()) == SQLITE_ROW)
            Refuse("ALTER TABLE ALTER COLUMN on '" + step.table +
                       "' cannot run inside a transaction: table '" + Text(actions.get(), 0) +
                       "' references it with a foreign key action.",
                   0);
        Exec(db, "PRAGMA defer_foreign_keys=ON");
    } else if (foreignKeys) {
        keys = std::make_unique<Pragma>(db, "PRAGMA foreign_keys=OFF", "PRAGMA foreign_keys=ON");
    }
    // Outside a transaction the savepoint is the transaction itself, and RELEASE commits it.
    Exec(db, "SAVEPOINT alter_column");
    try {
        Rebuild(db, step);
    } catch (...) {
        // These calls ignore their own errors, so the original exception is the one that
        // propagates. RELEASE closes the savepoint, which ROLLBACK TO leaves open.
        sqlite3_exec(db, "ROLLBACK TO alter_column", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE alter_column", nullptr, nullptr, nullptr);
        throw;
    }
    Exec(db, "RELEASE alter_column");
}

}  // namespace ado::sqlite
