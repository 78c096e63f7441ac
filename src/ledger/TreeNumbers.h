#pragma once
#include <string>
#include <string_view>

#include "automation/Variant.h"

namespace dozud {

class CDataSource;

// Moving nodes of the ledger's numbered trees. A tree table holds FID, FNumber (the parent's
// number, ".", the node's own segment), FParentID (0 at the top), FLevel (the number of segments)
// and FDetail (1 for a leaf); the change-mode table T_FAALTERMODE also FMode, a mode that a
// subtree takes from its parent.
//
// Free functions for the calling thread.

// Moves the node numbered `oldNumber`, with its whole subtree, to `newNumber`: under the node
// numbered as `newNumber` up to its last "." (which must exist outside the moved subtree), or to
// the top when `newNumber` has no dot. Every row of the subtree gets its new number, depth and
// (the node itself) parent; in T_FAALTERMODE every row takes the new parent's FMode (0 at the
// top). Then the parent links and leaf flags of the whole table are repaired from the numbers.
//
// `table` must be a plain SQL name (error 5 otherwise); the numbers travel as values of the
// statements. A missing new parent raises 0x80044041 with `source` and the localized "the parent
// class of <newNumber> was not found", before anything is written. An old number that no row has
// changes nothing. Renumbering and repair are one unit: they run in the caller's transaction when
// there is one (which the caller then commits or rolls back), else in a transaction of their own,
// so that a failure (a number already taken, for instance; the database's error passes on
// unchanged) leaves the table as it was.
void RenumberTreeNode(const CDataSource& ds, const std::string& table, const std::string& oldNumber,
                      const std::string& newNumber, const std::string& source);

// A Simplified Chinese message in the language `languageId` (LocalText) with %1, %2, ... replaced
// by the items of `args` in order (the utility object's FormatText). An item that has no text form
// fails with the conversion error.
std::string FormatLocalText(std::string_view languageId, std::string_view text,
                            const automation::VariantArray& args);

}  // namespace dozud
