/*
 * Parses a column declaration, from T-SQL or from a catalogue, into a SqlType, and writes one back
 * in canonical spelling. Parse reads a base name with the Reader cursor and matches it against
 * kNames. It then reads optional two-word spellings, an optional parenthesised size and trailing
 * identity clauses, and returns nullopt instead of throwing on anything it cannot place. ToString
 * names the base through CanonicalName, so synonyms such as integer or blob come back as int or
 * image.
 */
#include "ado/tsql/SqlType.h"

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

#include "automation/NoCase.h"

namespace tsql {
namespace {

using Base = SqlType::Base;

// One row of kNames: a spelling and the base it stands for; several spellings may share a base.
struct BaseName {
    std::string_view name;
    Base base;
};

// Names as T-SQL declares them, plus the spellings a SQLite catalogue may report for columns that
// were not declared in T-SQL (INTEGER, BOOLEAN, DOUBLE, BLOB).
constexpr std::array kNames{
    BaseName{"tinyint", Base::TinyInt},
    BaseName{"smallint", Base::SmallInt},
    BaseName{"int", Base::Int},
    BaseName{"integer", Base::Int},
    BaseName{"bigint", Base::BigInt},
    BaseName{"bit", Base::Bit},
    BaseName{"boolean", Base::Bit},
    BaseName{"decimal", Base::Decimal},
    BaseName{"dec", Base::Decimal},
    BaseName{"numeric", Base::Numeric},
    BaseName{"money", Base::Money},
    BaseName{"smallmoney", Base::SmallMoney},
    BaseName{"float", Base::Float},
    BaseName{"double", Base::Float},
    BaseName{"real", Base::Real},
    BaseName{"char", Base::Char},
    BaseName{"character", Base::Char},
    BaseName{"varchar", Base::VarChar},
    BaseName{"nchar", Base::NChar},
    BaseName{"nvarchar", Base::NVarChar},
    BaseName{"text", Base::Text},
    BaseName{"ntext", Base::NText},
    BaseName{"datetime", Base::DateTime},
    BaseName{"smalldatetime", Base::SmallDateTime},
    BaseName{"binary", Base::Binary},
    BaseName{"varbinary", Base::VarBinary},
    BaseName{"image", Base::Image},
    BaseName{"blob", Base::Image},
    BaseName{"uniqueidentifier", Base::UniqueIdentifier},
};

// The one spelling ToString writes for each base, whatever synonym Parse read.
std::string_view CanonicalName(Base base) {
    switch (base) {
        case Base::TinyInt:
            return "tinyint";
        case Base::SmallInt:
            return "smallint";
        case Base::Int:
            return "int";
        case Base::BigInt:
            return "bigint";
        case Base::Bit:
            return "bit";
        case Base::Decimal:
            return "decimal";
        case Base::Numeric:
            return "numeric";
        case Base::Money:
            return "money";
        case Base::SmallMoney:
            return "smallmoney";
        case Base::Float:
            return "float";
        case Base::Real:
            return "real";
        case Base::Char:
            return "char";
        case Base::VarChar:
            return "varchar";
        case Base::NChar:
            return "nchar";
        case Base::NVarChar:
            return "nvarchar";
        case Base::Text:
            return "text";
        case Base::NText:
            return "ntext";
        case Base::DateTime:
            return "datetime";
        case Base::SmallDateTime:
            return "smalldatetime";
        case Base::Binary:
            return "binary";
        case Base::VarBinary:
            return "varbinary";
        case Base::Image:
            return "image";
        case Base::UniqueIdentifier:
            return "uniqueidentifier";
    }
    // Reached only for a value outside the enumerators.
    return "int";
}

// Bases whose parenthesised size is a length, with -1 meaning max; text, ntext and image take
// none.
bool TakesLength(Base b) {
    return b == Base::Char || b == Base::VarChar || b == Base::NChar || b == Base::NVarChar ||
           b == Base::Binary || b == Base::VarBinary;
}

// A small cursor over the declaration text.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    bool AtEnd() {
        SkipBlanks();
        return pos_ == text_.size();
    }
    // Reads letters, digits and underscores; returns an empty view when the next character is none
    // of these, and that matches no name in kNames.
    std::string_view Word() {
        SkipBlanks();
        std::size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }
    bool Take(char c) {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // std::from_chars accepts a leading minus but not a plus; on a non-digit or a value beyond int
    // it returns nullopt and leaves the cursor just after the blanks.
    std::optional<int> Number() {
        SkipBlanks();
        int value = 0;
        auto [end, ec] = std::from_chars(text_.data() + pos_, text_.data() + text_.size(), value);
        if (ec != std::errc{}) return std::nullopt;
        pos_ = static_cast<std::size_t>(end - text_.data());
        return value;
    }
    // Position and Rewind give one-word lookahead: Parse saves the spot, reads a word, and steps
    // back if it was not the word expected.
    std::size_t Position() const { return pos_; }
    void Rewind(std::size_t pos) { pos_ = pos; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

// Returns nullopt for any declaration it cannot consume to the end, e.g. "varchar(10" or "int
// unsigned".
std::optional<SqlType> SqlType::Parse(std::string_view declaration) {
    Reader in(declaration);
    std::string_view word = in.Word();
    const BaseName* found = nullptr;
    // The first word must be a known name, so a declaration opening with a bracket yields nullopt.
    for (const BaseName& n : kNames)
        if (automation::EqualsNoCase(n.name, word)) found = &n;
    if (!found) return std::nullopt;
    SqlType type;
    type.base = found->base;
    // "double precision" is one type: the second word is swallowed, while any other word is left
    // for the trailing loop.
    if (automation::EqualsNoCase(word, "double")) {  // "double precision"
        std::size_t at = in.Position();
        if (!automation::EqualsNoCase(in.Word(), "precision")) in.Rewind(at);
    }
    // char varying becomes varchar and nchar varying becomes nvarchar, keeping the Unicode choice
    // of the first word.
    if (automation::EqualsNoCase(word, "character") || automation::EqualsNoCase(word, "char") ||
        automation::EqualsNoCase(word, "nchar")) {  // "char varying" / "character varying"
        std::size_t at = in.Position();
        if (automation::EqualsNoCase(in.Word(), "varying"))
            type.base = type.base == Base::NChar ? Base::NVarChar : Base::VarChar;
        else
            in.Rewind(at);
    }
    // Unsized decimal and numeric default to precision 18 and scale 0, so "numeric" and
    // "numeric()" both give (18,0).
    if (type.base == Base::Decimal || type.base == Base::Numeric) {
        type.precision = 18;
        type.scale = 0;
    }
    if (in.Take('(')) {
        if (in.Take(')')) {
            // "numeric()": the catalogue's template form without precision.
        } else {
            std::optional<int> first;
            std::size_t at = in.Position();
            // "max" is held as -1, the value ToString prints back as (max).
            if (automation::EqualsNoCase(in.Word(), "max")) {
                first = -1;
            } else {
                in.Rewind(at);
                first = in.Number();
            }
            if (!first) return std::nullopt;
            std::optional<int> second;
            if (in.Take(',')) {
                second = in.Number();
                if (!second) return std::nullopt;
            }
            if (!in.Take(')')) return std::nullopt;
            // Precision must be 1..38 and scale 0..precision: decimal(10,2) passes, while
            // decimal(5,6) and decimal(0) fail; a missing scale means 0.
            if (type.base == Base::Decimal || type.base == Base::Numeric) {
                if (*first < 1 || *first > 38) return std::nullopt;
                type.precision = *first;
                type.scale = second.value_or(0);
                if (type.scale < 0 || type.scale > type.precision) return std::nullopt;
            } else if (TakesLength(type.base)) {
                // A length takes one value and may not be 0 or below -1; -1 means max, whether
                // spelt max or typed as -1.
                if (second || *first == 0 || *first < -1) return std::nullopt;
                type.length = *first;
            } else if (type.base == Base::Float) {
                // float(n) needs n in 1..53 and keeps no size: float(24) becomes Real, float(25)
                // stays Float.
                if (second || *first < 1 || *first > 53) return std::nullopt;
                if (*first <= 24) type.base = Base::Real;
            } else {
                // INTEGER(11) and the like from other catalogues: the size means nothing here.
                if (second || *first < 0) return std::nullopt;
            }
        }
    }
    // Only identity clauses may follow the type; any other word, such as NOT NULL, makes the whole
    // parse fail.
    while (!in.AtEnd()) {
        std::string_view extra = in.Word();
        if (automation::EqualsNoCase(extra, "identity")) {
            type.identity = true;
            // The seed and increment are checked for shape and then dropped; only the identity
            // flag is kept.
            if (in.Take('(')) {  // identity(seed, increment)
                if (!in.Number() || !in.Take(',') || !in.Number() || !in.Take(')')) return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    return type;
}

// decimal with precision 0 prints (18,scale), varchar with length 0 prints a bare varchar, and
// length -1 prints varchar(max); float and real carry no size.
std::string SqlType::ToString() const {
    std::string text(CanonicalName(base));
    if (base == Base::Decimal || base == Base::Numeric) {
        text += "(" + std::to_string(precision > 0 ? precision : 18) + "," + std::to_string(scale) + ")";
    } else if (TakesLength(base) && length != 0) {
        text += length < 0 ? std::string("(max)") : "(" + std::to_string(length) + ")";
    }
    if (identity) text += " identity";
    return text;
}

bool SqlType::IsText() const {
    return base == Base::Char || base == Base::VarChar || base == Base::NChar || base == Base::NVarChar ||
           base == Base::Text || base == Base::NText;
}

// Bit and the money types count as numeric; character, date, binary and uniqueidentifier bases do
// not.
bool SqlType::IsNumeric() const {
    switch (base) {
        case Base::TinyInt:
        case Base::SmallInt:
        case Base::Int:
        case Base::BigInt:
        case Base::Bit:
        case Base::Decimal:
        case Base::Numeric:
        case Base::Money:
        case Base::SmallMoney:
        case Base::Float:
        case Base::Real:
            return true;
        default:
            return false;
    }
}

// Bit counts as an integer here, alongside the four sized integer types.
bool SqlType::IsInteger() const {
    return base == Base::TinyInt || base == Base::SmallInt || base == Base::Int || base == Base::BigInt ||
           base == Base::Bit;
}

bool SqlType::IsDateTime() const {
    return base == Base::DateTime || base == Base::SmallDateTime;
}

// Image counts as binary although, unlike binary and varbinary, it takes no length.
bool SqlType::IsBinary() const {
    return base == Base::Binary || base == Base::VarBinary || base == Base::Image;
}

bool SqlType::IsUnicode() const {
    return base == Base::NChar || base == Base::NVarChar || base == Base::NText;
}

}  // namespace tsql
