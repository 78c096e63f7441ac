/*
 * Writes small whole numbers as Chinese numerals, each numeral passed through the text translation
 * for the data source's language. NumChAux maps one digit or place value to its numeral. NumCh
 * walks the places from the ten thousands down and asks NumChAux for every digit, place word and
 * zero it writes.
 */
#include "ledger/ChineseNumerals.h"

#include <array>
#include <utility>

#include "automation/ComError.h"
#include "data/CDataSource.h"
#include "frame/CParse.h"
#include "services/Texts.h"

namespace dozud {

using automation::ComError;

namespace {

constexpr std::array<std::pair<std::int32_t, const char*>, 14> kNumerals{{
    {0, "零"},
    {1, "一"},
    {2, "二"},
    {3, "三"},
    {4, "四"},
    {5, "五"},
    {6, "六"},
    {7, "七"},
    {8, "八"},
    {9, "九"},
    {10, "十"},
    {100, "百"},
    {1000, "千"},
    {10000, "万"},
}};

std::string Language(const CDataSource& ds) {
    return ds.Parse().LanguageID();
}

}  // namespace

std::string NumChAux(const automation::Variant& value, const CDataSource& ds) {
    const std::string language = Language(ds);
    // -1 matches no numeral, so a value that does not convert ends in the parameter error.
    double number = -1;
    try {
        number = value.ToDouble();
    } catch (const ComError&) {
        // Not a number at all (Null, a text of letters, an object): no numeral either.
    }
    // The comparison is exact on the double: 2.5 or 10.0001 match nothing and raise.
    for (const auto& [numeral, text] : kNumerals)
        if (number == numeral) return LocalText(text, language);
    throw ComError(-1, "Publics.NumChAux", LocalText("参数错误", language));
}

std::string NumCh(std::int32_t n, const CDataSource& ds) {
    if (n < 0 || n > 99999) throw ComError(-1, "Publics.NumCh", LocalText("数字超出转换范围", Language(ds)));
    std::string text;
    for (std::int32_t place : {10000, 1000, 100, 10, 1}) {
        // For example, 1205 gives 一千 at the thousands and 二百 at the hundreds. The zero tens give 零
        // because text is no longer empty, and the units give 五: 一千二百零五.
        const std::int32_t digit = n / place;
        if (digit != 0) {
            // Ten to nineteen start with the place word alone: 十五, not 一十五.
            if (place != 10 || !text.empty() || digit != 1) text += NumChAux(automation::Variant(digit), ds);
            if (place > 1) text += NumChAux(automation::Variant(place), ds);
            // n keeps only the lower places, so each later division yields a single digit.
            n %= place;
        } else if (!text.empty()) {
            text += NumChAux(automation::Variant(0), ds);
        }
    }
    return text;
}

}  // namespace dozud
