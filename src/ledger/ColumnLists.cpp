/*
 * Builds column lists for copy and update statements from the live table layout. CopiedColumns
 * opens an empty query on the table and reads its field names, dropping the key column and, for
 * copies, the alteration class column. GetAssignList pairs each column with the prefixed same
 * name, while GetCopyColumnList lists only the prefixed names. The table name, the prefix and
 * every column name pass through the name checks before they go into text.
 */
#include "ledger/ColumnLists.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "automation/Variant.h"
#include "carditem/MaintenanceCommands.h"
#include "data/CDataSource.h"
#include "ledger/FragmentText.h"
#include "ledger/UnicodeText.h"

namespace dozud {

using automation::Variant;

namespace {

// The column of the alteration class, which a copy between a table and its backup leaves out.
constexpr std::string_view kAlterClassColumn = "famulalterclassid";

// The table's columns other than `keyColumn` and `skipped`, in column order.
std::vector<std::string> CopiedColumns(const automation::Ref<ado::Connection>& connection,
                                       const std::string& tableName, const std::string& keyColumn,
                                       std::string_view skipped) {
    auto rs = ado::Recordset::New();
    GivenObject(connection, "connection");
    // The condition 1<>1 matches no row, so only the column layout is fetched.
    rs->Open(Variant("select * from " + QualifiedName(tableName, "The table", /*allowEmpty=*/false) +
                     " where 1<>1"),
             Variant(connection));
    std::vector<std::string> columns;
    const auto& fields = rs->Fields();
    for (std::int32_t i = 0; i < fields->Count(); ++i) {
        const std::string& name = fields->Item(Variant(i))->Name();
        // An empty `skipped` turns the second test off, which is what GetAssignList passes.
        if (EqualsIgnoringCase(name, keyColumn) || (!skipped.empty() && EqualsIgnoringCase(name, skipped)))
            continue;
        // Each name goes through the plain-name check because it is pasted unquoted into SQL text.
        columns.push_back(PlainName(name, "A column of " + tableName));
    }
    rs->Close();
    return columns;
}

}  // namespace

std::string GetAssignList(const CDataSource& ds, const std::string& tableName, const std::string& keyColumn,
                          const std::string& prefix) {
    const std::string& p = NamePrefix(prefix, "The column prefix");
    std::string list;
    // For columns FID, FName and FType, key FID and prefix "b.", the list is
    // FName=b.FName,FType=b.FType.
    for (const auto& column : CopiedColumns(ds.Connection(), tableName, keyColumn, {})) {
        // A comma goes before every column but the first, so a table with only the key column
        // gives empty text.
        if (!list.empty()) list += ",";
        list += column + "=" + p + column;
    }
    return list;
}

std::string GetCopyColumnList(const automation::Ref<ado::Connection>& connection,
                              const std::string& tableName, const std::string& keyColumn,
                              const std::string& prefix) {
    const std::string& p = NamePrefix(prefix, "The column prefix");
    std::string list;
    // Unlike GetAssignList, this also drops famulalterclassid and reads on the caller's connection
    // rather than the data source's.
    for (const auto& column : CopiedColumns(connection, tableName, keyColumn, kAlterClassColumn)) {
        if (!list.empty()) list += ",";
        list += p + column;
    }
    return list;
}

}  // namespace dozud
