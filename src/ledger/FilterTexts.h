#pragma once
#include <cstdint>
#include <string>

#include "automation/Variant.h"

namespace ado {
class Recordset;
}

namespace dozud {

class CDataSource;

// SQL text from the rows of a user's stored filter and sort scheme. A filter row holds an opening
// bracket text (FLeft), an operator (FOprator: a comparison symbol, or an operator word of the
// user's language), a value (FValue) and a closing bracket text (FRight); conjunction words are
// texts of the user's language too. Words are compared with the texts the loader gives for the
// language of the descriptor behind `ds`; comparison symbols as they stand.
//
// What reaches the text is kept from changing what the caller's statement does: the field must be
// a column name (plain names, optionally qualified: c.FName), the brackets only "(" or ")" and
// blanks, and the value is written as a literal between apostrophes with its apostrophes doubled,
// except that a number compared with a field of a kind other than 2 and 3 stays unquoted. A field
// or bracket text outside that raises error 5 naming it. Free functions on the calling thread.

// The condition of the current row of `rsFilter` on `strField` (the row's texts trimmed of outer
// blanks; Null reads as empty text):
//   comparison "=", "<>", ">", ">=", "<", "<=":   L F O'V'R for kinds 2 and 3, else L F OV R
//   包含 / 不包含 (contains / does not contain):     L F  like '%W%' escape '!'R / L F  Not like ...
//   为空 / 不为空 (is empty / is not empty):        L(F Is Null or F='')R / L( Not (F Is Null or F=''))R
// and empty text for any other operator. W is the value with "%", "_", "[", "]" and "!" escaped
// by "!" (LikeLiteral), so that it is found as it stands ("50%" only where "50%"
// is written), and its apostrophes doubled.
// Errors of the recordset (a missing column) pass to the caller.
std::string GetFilterCondition(const std::string& strField, ado::Recordset& rsFilter, std::int32_t nFieldKind,
                               const CDataSource& ds);

// " And ", " Or ", " And Not " or " Or Not " for the trimmed conjunction word 且, 或, 且非 or 或非 in
// the caller's language; empty text for any other word.
std::string GetFilterConjunction(const std::string& strWord, const CDataSource& ds);

// One ORDER BY term: a blank, the field, then " Asc" for `bDesc` 0, else " Desc". The field must
// be a column name as above or empty.
automation::Variant GetSortTerm(const std::string& strField, std::int32_t bDesc);

}  // namespace dozud
