#include "ledger/FilterTexts.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "data/CDataSource.h"
#include "frame/CParse.h"
#include "frame/ErrorSource.h"
#include "ledger/FragmentText.h"
#include "ledger/TextNumberDate.h"
#include "services/Texts.h"

namespace dozud {

using automation::Variant;

namespace {

std::string Trimmed(std::string text) {
    StripSpaces(text, /*fromStart=*/true);
    StripSpaces(text, /*fromStart=*/false);
    return text;
}

// A text column of the filter row, trimmed; Null reads as empty text.
std::string RowText(ado::Recordset& rs, std::string_view column) {
    const Variant& value = rs.Fields()->Item(Variant(column))->Value();
    return value.IsNull() ? std::string() : Trimmed(value.ToString());
}

// A bracket text of the filter row: only `bracket` and blanks.
const std::string& BracketText(const std::string& text, char bracket, std::string_view column) {
    if (!std::all_of(text.begin(), text.end(), [&](char c) { return c == bracket || c == ' '; }))
        throw automation::ComError(automation::errInvalidProcedureCall, CurrentErrorSource(),
                                   "The filter's " + std::string(column) + " may hold only '" +
                                       std::string(1, bracket) + "' and blanks: '" + text + "'");
    return text;
}

// Whether `text` is a plain decimal number: an optional sign, digits with at most one decimal
// point, at least one digit.
bool IsNumber(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    bool digit = false;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

bool IsComparison(std::string_view op) {
    static constexpr std::array<std::string_view, 6> kSymbols{"=", "<>", ">", ">=", "<", "<="};
    return std::find(kSymbols.begin(), kSymbols.end(), op) != kSymbols.end();
}

bool IsQuotedKind(std::int32_t nFieldKind) {
    return nFieldKind == 2 || nFieldKind == 3;
}

std::string Language(const CDataSource& ds) {
    return ds.Parse().LanguageID();
}

}  // namespace

std::string GetFilterCondition(const std::string& strField, ado::Recordset& rsFilter, std::int32_t nFieldKind,
                               const CDataSource& ds) {
    const std::string& f = QualifiedName(strField, "The filter's field", /*allowEmpty=*/true);
    const std::string left = RowText(rsFilter, "FLeft");
    const std::string op = RowText(rsFilter, "FOprator");
    const std::string value = RowText(rsFilter, "FValue");
    const std::string right = RowText(rsFilter, "FRight");
    const std::string v = EscapeQuotes(value);
    // The row's brackets around a condition; they are checked once a condition is written.
    const auto bracketed = [&](const std::string& condition) {
        return BracketText(left, '(', "FLeft") + condition + BracketText(right, ')', "FRight");
    };

    if (IsComparison(op)) {
        // Only a number stands unquoted; any other text is a literal whatever the field's kind.
        const bool quoted = IsQuotedKind(nFieldKind) || !IsNumber(value);
        return bracketed(f + " " + op + (quoted ? "'" + v + "'" : v));
    }
    const std::string language = Language(ds);
    // The value is looked for as it stands: its own "%", "_" and "[" are no wildcards.
    const std::string contained =
        "'%" + EscapeQuotes(LikeLiteral(value)) + "%'" + std::string(kLikeEscapeClause);
    if (op == LocalText("包含", language)) return bracketed(f + " " + " like " + contained);
    if (op == LocalText("不包含", language)) return bracketed(f + " " + " Not like " + contained);
    if (op == LocalText("为空", language)) return bracketed("(" + f + " Is Null or " + f + "='')");
    if (op == LocalText("不为空", language)) return bracketed("( Not (" + f + " Is Null or " + f + "=''))");
    return {};
}

std::string GetFilterConjunction(const std::string& strWord, const CDataSource& ds) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kConjunctions{{
        {"且", " And "},
        {"或", " Or "},
        {"且非", " And Not "},
        {"或非", " Or Not "},
    }};
    const std::string word = Trimmed(strWord);
    const std::string language = Language(ds);
    for (const auto& [source, sql] : kConjunctions)
        if (word == LocalText(source, language)) return std::string(sql);
    return {};
}

Variant GetSortTerm(const std::string& strField, std::int32_t bDesc) {
    const std::string& field = QualifiedName(strField, "The sort field", /*allowEmpty=*/true);
    return Variant(" " + field + (bDesc == 0 ? " Asc" : " Desc"));
}

}  // namespace dozud
