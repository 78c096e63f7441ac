#pragma once
#include <string>
#include <string_view>

#include "automation/Variant.h"

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace dozud {

class CDataSource;

// Helpers of the fixed-assets reports: tables read together with their backup copies, and the
// default work book. Stateless free functions; what they return belongs to the caller.

// What a report writes in a FROM clause in place of `table`. Once the balance backup table
// t_fabalanceBackUp exists, the backup tables of t_faalter, t_fabalcard and t_FACard are created
// empty where they are missing, and t_fabalance, t_faalter, t_fabalcard and t_FACard (any case)
// become a derived table that unites the backup rows with the live rows the backup lacks. Any
// other name, or any name while the balance backup is missing, comes back unchanged. `table` must
// be a plain SQL name (optionally qualified: dbo.t_faalter), else it is refused before anything
// is read or made. Runs on `connection` (the caller's, also inside its transaction). A failure
// (the refusal included) raises error 5 with its description and its source followed by a line
// break and "DozUdRptIncDec.RptIncDecInfo.CreateMidTableForQuery"; backup tables made before it
// stay.
std::string CreateMidTableForQuery(const automation::Ref<ado::Connection>& connection,
                                   std::string_view table);

// The row of the default work book of t_faworkbook (FDefault 1, FID not 0) as a client-side
// recordset on a new connection of `ds`, empty when there is none unless `raiseWhenNone`: then
// error 5 with the translated "不存在默认的账簿". Every failure keeps its number and description
// and takes the source "DozUdRptIncDec.GlobalFun.GetDefaultWorkBookInfo".
automation::Ref<ado::Recordset> GetDefaultWorkBookInfo(const CDataSource& ds, bool raiseWhenNone);

}  // namespace dozud
