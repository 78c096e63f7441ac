#include "ledger/TreeNumbers.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/DataTypeEnum.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"
#include "automation/Utility.h"
#include "carditem/MaintenanceCommands.h"
#include "complus/TransactionScope.h"
#include "data/CDataSource.h"
#include "frame/CParse.h"
#include "frame/ErrorNumbers.h"
#include "ledger/FragmentText.h"
#include "ledger/NumberCodes.h"
#include "services/Texts.h"

namespace dozud {

using automation::Ref;
using automation::Variant;

namespace {

// The table whose subtrees share a mode with their parent.
constexpr std::string_view kAlterModeTable = "T_FAALTERMODE";

// A LIKE pattern for the numbers of the descendants of `number` (its number, ".", anything). The
// number's own characters match only themselves, so that a code holding "_" or "%" names no
// other subtree.
std::string DescendantPattern(std::string_view number) {
    return LikeLiteral(number) + ".%";
}

// A query with text values for its `?` marks, opened forward-only on a new connection of `ds`.
Ref<ado::Recordset> OpenQuery(const CDataSource& ds, const std::string& query,
                              std::initializer_list<std::string_view> values) {
    const auto command = NewTextCommand(ds.Connection());
    command->SetCommandText(query);
    for (std::string_view value : values) AppendInput(*command, ado::adVarChar, Variant(value));
    auto rs = ado::Recordset::New();
    rs->Open(Variant(command), Variant::Missing(), ado::adOpenForwardOnly);
    return rs;
}

std::int32_t IntField(ado::Recordset& rs, const char* name) {
    return rs.Fields()->Item(Variant(name))->Value().ToInt32();
}

// Where the moved node goes: its parent's id, its depth and the mode its subtree takes.
struct Placement {
    std::int32_t parentId = 0;
    std::int32_t level = 1;
    std::int32_t mode = 0;
};

// The placement under the parent that `newNumber` names, or at the top when it has no dot. The
// parent must lie outside the moved subtree, else the tree would hang from itself.
Placement FindPlacement(const CDataSource& ds, const std::string& table, const std::string& oldNumber,
                        const std::string& newNumber, bool alterModes, const std::string& source) {
    if (newNumber.find('.') == std::string::npos) return {};
    std::string parentNumber;
    SplitAtLastDot(newNumber, parentNumber);
    const auto parent =
        OpenQuery(ds,
                  "Select * from " + table + " where fnumber=? And fnumber<>? And fnumber not like ?" +
                      std::string(kLikeEscapeClause),
                  {parentNumber, oldNumber, DescendantPattern(oldNumber)});
    if (parent->Eof()) {
        automation::VariantArray args;
        args.items.emplace_back(newNumber);
        throw automation::ComError(errObjectNotFound, source,
                                   FormatLocalText(ds.Parse().LanguageID(), "%1的父类没有发现！", args));
    }
    Placement placement{IntField(*parent, "FID"), IntField(*parent, "FLevel") + 1,
                        alterModes ? IntField(*parent, "FMode") : 0};
    parent->Close();
    return placement;
}

// A row of the moved subtree as it stands.
struct TreeRow {
    std::int32_t id;
    std::int32_t parentId;
    std::int32_t level;
    std::string number;
};

// The node numbered `number` and its descendants, the node first.
std::vector<TreeRow> ReadSubtree(const CDataSource& ds, const std::string& table, const std::string& number) {
    const auto rs = OpenQuery(ds,
                              "Select * from " + table + " where Fnumber=? or Fnumber like ?" +
                                  std::string(kLikeEscapeClause) + " Order by Fnumber",
                              {number, DescendantPattern(number)});
    std::vector<TreeRow> rows;
    for (; !rs->Eof(); rs->MoveNext())
        rows.push_back({IntField(*rs, "FID"), IntField(*rs, "FParentID"), IntField(*rs, "FLevel"),
                        rs->Fields()->Item(Variant("FNumber"))->Value().ToString()});
    rs->Close();
    return rows;
}

// The statements that fix, over the whole table, every row's parent (the row numbered as its own
// number up to the last ".", none at the top) and leaf flag (a leaf has no row below it).
std::string RepairBatch(const std::string& t) {
    return "update " + t + " set fparentid=0 where CHARINDEX('.',fnumber)<=0" + "\r\n" +
           " update aa set aa.fparentid=bb.fid from " + t + " aa," + t + " bb " +
           " where aa.fid<>0 and CHARINDEX('.',aa.fnumber)>0" +
           " and substring(aa.fnumber,1,len(aa.fnumber)-CHARINDEX('.',REVERSE(aa.fnumber)))=bb.fnumber" +
           "\r\n" + "update " + t + " set fdetail=0 from " + t + " t1" + "\r\n" +
           "where fid<>0 and exists(select * from " + t + " where fparentid=t1.fid)" + "\r\n" + "update " +
           t + " set fdetail=1 from " + t + " t1" + "\r\n" + "where fid<>0 and not exists(select * from " +
           t + " where fparentid=t1.fid)";
}

void MoveSubtree(const CDataSource& ds, const std::string& table, const std::string& oldNumber,
                 const std::string& newNumber, const std::string& source) {
    const bool alterModes = automation::EqualsNoCase(table, kAlterModeTable);
    const Placement placement = FindPlacement(ds, table, oldNumber, newNumber, alterModes, source);
    const std::vector<TreeRow> subtree = ReadSubtree(ds, table, oldNumber);
    if (subtree.empty()) return;

    // The node takes its new parent and depth; its descendants keep their parents and move by the
    // same change of depth, their numbers the new number followed by what came after the node's.
    const std::int32_t depthChange = placement.level - subtree.front().level;
    const std::int32_t oldDepth = subtree.front().level;
    const Ref<ado::Connection> conn = ds.Connection();
    const auto renumber = NewTextCommand(conn);
    std::string batch;
    for (const TreeRow& row : subtree) {
        const bool node = &row == &subtree.front();
        batch += "\r\nupdate " + table +
                 " set Fparentid=" + std::to_string(node ? placement.parentId : row.parentId) +
                 ",FLevel=" + std::to_string(node ? placement.level : row.level + depthChange) + ",Fnumber=?";
        if (alterModes) batch += ",Fmode=" + std::to_string(placement.mode);
        batch += " Where Fid=" + std::to_string(row.id);
        AppendInput(*renumber, ado::adVarChar,
                    Variant(node ? newNumber : newNumber + "." + NumberTail(row.number, oldDepth)));
    }
    renumber->SetCommandText(batch);
    renumber->Execute();

    const auto repair = NewTextCommand(conn);
    repair->SetCommandText(RepairBatch(table));
    repair->Execute();
}

}  // namespace

void RenumberTreeNode(const CDataSource& ds, const std::string& table, const std::string& oldNumber,
                      const std::string& newNumber, const std::string& source) {
    PlainName(table, "The tree table");
    // The renumbering and the repair stand or fall together: without a transaction of the caller's
    // they run in one of their own, which a failure rolls back.
    if (complus::CurrentTransaction()) return MoveSubtree(ds, table, oldNumber, newNumber, source);
    complus::TransactionScope own;
    MoveSubtree(ds, table, oldNumber, newNumber, source);
    own.SetComplete();
    own.End();
}

std::string FormatLocalText(std::string_view languageId, std::string_view text,
                            const automation::VariantArray& args) {
    return automation::Utility::FormatText(LocalText(text, languageId), args);
}

}  // namespace dozud
