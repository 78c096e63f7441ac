/*
 * Checks the numeral writers for callers of each language. NumCh spells an int32 from 0 to 99999
 * place by place. NumChAux names one digit or place value given in any numeric form, text
 * included. Both read only the caller's language from a data source built from a LANGUAGE
 * descriptor. Failures come as ComError -1, whose source names the routine and whose description
 * is in the caller's language.
 */
#include <gtest/gtest.h>

#include "CallerDataSource.h"
#include "RaisedBy.h"
#include "automation/ComError.h"
#include "ledger/ChineseNumerals.h"

namespace {

using automation::ComError;
using automation::Variant;
using dozud::NumCh;
using dozud::NumChAux;
using ledgertest::CallerDataSource;

// A data source whose descriptor names only the caller's language: the numerals read nothing else.
dozud::CDataSource LanguageDataSource(const std::string& language) {
    return CallerDataSource("LANGUAGE=" + language);
}

struct NumeralCase {
    std::int32_t number;
    const char* text;
};

class NumChCases : public testing::TestWithParam<NumeralCase> {};

TEST_P(NumChCases, WritesThePlacesFromTheTenThousands) {
    const auto ds = LanguageDataSource("CHS");
    EXPECT_EQ(NumCh(GetParam().number, ds), GetParam().text) << GetParam().number;
}

// Below the highest place each place keeps its digit, and a zero writes no place word. So 10005 is
// one, ten-thousand, then a zero each for thousands, hundreds and tens, then five. A one in the
// tens place is dropped only when tens lead, which is why 10 and 110 differ. 0 gives empty text.
INSTANTIATE_TEST_SUITE_P(Numbers, NumChCases,
                         testing::Values(NumeralCase{0, ""}, NumeralCase{7, "七"}, NumeralCase{15, "十五"},
                                         NumeralCase{11, "十一"}, NumeralCase{21, "二十一"},
                                         NumeralCase{10, "十零"}, NumeralCase{100, "一百零零"},
                                         NumeralCase{105, "一百零五"}, NumeralCase{110, "一百一十零"},
                                         NumeralCase{10005, "一万零零零五"},
                                         NumeralCase{20304, "二万零三百零四"},
                                         NumeralCase{10010, "一万零零一十零"},
                                         NumeralCase{99999, "九万九千九百九十九"}));

TEST(ChineseNumerals, EveryNumeralIsTranslatedForTheCaller) {
    EXPECT_EQ(NumCh(12000, LanguageDataSource("CHT")), "一萬二千零零零");
    // Each digit and place word is looked up for the language and joined without blanks.
    EXPECT_EQ(NumCh(21, LanguageDataSource("EN")), "twotenone");
    EXPECT_EQ(NumChAux(Variant(10000), LanguageDataSource("EN")), "ten thousand");
}

TEST(ChineseNumerals, NamesDigitsAndPlaceWordsOfAnyNumericForm) {
    const auto ds = LanguageDataSource("CHS");
    EXPECT_EQ(NumChAux(Variant(std::int16_t{9}), ds), "九");
    EXPECT_EQ(NumChAux(Variant(1000.0), ds), "千");
    EXPECT_EQ(NumChAux(Variant("100"), ds), "百");
}


TEST(ChineseNumerals, NumbersOutsideTheRangeRaiseMinusOneTranslated) {
    const auto ds = LanguageDataSource("EN");
    // Both are just outside the range: 100000 is one past 99999, and -1 is below zero.
    for (const std::int32_t n : {100000, -1}) {
        const auto e = testsupport::RaisedBy([&] { NumCh(n, ds); });
        EXPECT_EQ(e.Number(), -1) << n;
        EXPECT_EQ(e.Source(), "Publics.NumCh");
        EXPECT_EQ(e.Description(), "The number is outside the range that can be converted");
    }
}

TEST(ChineseNumerals, ValuesWithoutANameRaiseMinusOneTranslated) {
    const auto ds = LanguageDataSource("CHT");
    // Only a single digit or a power of ten has a name. 11 and 20 are neither, 0.5 is not whole,
    // and text or Null names no number.
    for (const Variant& value : {Variant(11), Variant(0.5), Variant(20), Variant("x"), Variant::Null()}) {
        const auto e = testsupport::RaisedBy([&] { NumChAux(value, ds); });
        EXPECT_EQ(e.Number(), -1) << "type " << value.Type();
        EXPECT_EQ(e.Source(), "Publics.NumChAux");
        EXPECT_EQ(e.Description(), "參數錯誤");
    }
}

}  // namespace
