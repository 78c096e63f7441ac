/*
 * Builds the text that a fixed-assets report puts in its FROM clause to read a table together with
 * its backup copy, and opens the default work book row. CreateMidTableForQuery first checks the
 * name with QualifiedName. It then looks for t_fabalanceBackUp in SYSOBJECTS and creates any
 * missing backup tables before matching the name against kMidTables. Both functions catch ComError
 * only and raise it again with a fixed source text; other exceptions pass unchanged.
 */
#include "ledger/ReportTables.h"

#include <array>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "data/CDataSource.h"
#include "frame/CParse.h"
#include "frame/ErrorNumbers.h"
#include "ledger/FragmentText.h"
#include "ledger/UnicodeText.h"
#include "services/Texts.h"

namespace dozud {

using automation::ComError;
using automation::Variant;

namespace {

// Every line of generated SQL ends with CR LF, the same separator put between chained error
// sources.
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kMidTableSource = "DozUdRptIncDec.RptIncDecInfo.CreateMidTableForQuery";
constexpr std::string_view kWorkBookSource = "DozUdRptIncDec.GlobalFun.GetDefaultWorkBookInfo";

// A live table and the two halves of the union that reads it with its
// backup copy.
struct MidTable {
    // backupRows opens a parenthesis and liveRows closes it. Joined by " Union ", they give a
    // derived table in which a live row appears only when its key is missing from the backup, so
    // the backup row wins.
    std::string_view name, backupRows, liveRows;
};
// The key column is FBalID for t_fabalance and t_fabalcard, and FAlterID for t_faalter and
// t_FACard.
constexpr std::array<MidTable, 4> kMidTables{{
    {"t_fabalance", " (select * from t_fabalanceBackUp ",
     " select * from t_fabalance where FBalID not in (select FBalID from t_fabalancebackup) ) "},
    {"t_faalter", " (select * from t_faalterbackup ",
     " select * from t_faalter where FAlterID not in (select FAlterID from t_faalterbackup) ) "},
    {"t_fabalcard", " (select * from t_fabalcardbackup ",
     " select * from t_fabalcard where FBalID not in (select FBalID from t_fabalcardbackup) ) "},
    {"t_FACard", " (select * from t_facardbackup ",
     " select * from t_FACard where FAlterID not in (select FAlterID from t_facardbackup) ) "},
}};

// The lines each followed by a line end.
std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    // Appends the line, then the line end, to text.
    for (const auto line : lines) (text += line) += kLineEnd;
    return text;
}

bool BalanceBackupExists(ado::Connection& connection) {
    const auto rs =
        connection.Execute(Lines({"SELECT count(*) RecordCount FROM SYSOBJECTS WHERE ID = "
                                  "OBJECT_ID('t_fabalanceBackUp') AND xtype = 'U'"}));
    // xtype 'U' counts only user tables; an empty result counts as absent.
    const bool exists = !rs->Eof() && rs->Fields()->Item(Variant("RecordCount"))->Value().ToInt32() > 0;
    rs->Close();
    return exists;
}

}  // namespace

std::string CreateMidTableForQuery(const automation::Ref<ado::Connection>& connection,
                                   std::string_view table) {
    try {
        // The name goes back into the caller's FROM clause: only a table's name may.
        const std::string name =
            QualifiedName(std::string(table), "The table of the report query", /*allowEmpty=*/false);
        // Without the balance backup nothing is created and the checked name is used as it is.
        if (!BalanceBackupExists(*connection)) return name;
        // Each IF NOT EXISTS guards one SELECT INTO, so repeated calls create nothing twice. WHERE
        // 1=2 copies the columns with no rows. adExecuteNoRecords asks for no recordset.
        connection->Execute(Lines({
                                " IF not EXISTS ( SELECT 1 FROM SYSOBJECTS WHERE ID = "
                                "OBJECT_ID('t_faalterBackUp') AND xtype = 'U') ",
                                " select * into t_faalterBackUp from t_faalter where 1=2 ",
                                " IF not EXISTS ( SELECT 1 FROM SYSOBJECTS WHERE ID = "
                                "OBJECT_ID('t_fabalcardBackUp') AND xtype = 'U') ",
                                " select * into t_fabalcardBackUp from t_fabalcard where 1=2 ",
                                " IF not EXISTS ( SELECT 1 FROM SYSOBJECTS WHERE ID = "
                                "OBJECT_ID('t_FACardBackUp') AND xtype = 'U') ",
                                " select * into t_FACardBackUp from t_FACard where 1=2 ",
                            }),
                            nullptr, ado::adExecuteNoRecords);
        for (const auto& mid : kMidTables)
            if (EqualsIgnoringCase(name, mid.name)) return Lines({mid.backupRows, " Union ", mid.liveRows});
        return name;
    } catch (const ComError& e) {
        // Every ComError, the refused name included, becomes errBusinessRule; its own source comes
        // first, and this function's name follows.
        throw ComError(errBusinessRule, e.Source() + std::string(kLineEnd) + std::string(kMidTableSource),
                       e.Description());
    }
}

automation::Ref<ado::Recordset> GetDefaultWorkBookInfo(const CDataSource& ds, bool raiseWhenNone) {
    try {
        auto rs = ds.Connection()->Execute(
            " select FID,FNumber,FName,FLevel,FParentId,FDetail,FDescription,FDeprPolicyID,FDefault,FCoppy " +
            std::string(kLineEnd) + " from t_faworkbook where fid<>0 and fdefault=1");
        // This raise is caught just below, which gives it the work book source while it keeps
        // errBusinessRule.
        if (raiseWhenNone && rs->Eof())
            throw ComError(errBusinessRule, {}, LocalText("不存在默认的账簿", ds.Parse().LanguageID()));
        return rs;
    } catch (const ComError& e) {
        // Unlike CreateMidTableForQuery, the error number stays and the source is replaced, not
        // chained.
        throw ComError(e.Number(), std::string(kWorkBookSource), e.Description());
    }
}

}  // namespace dozud
