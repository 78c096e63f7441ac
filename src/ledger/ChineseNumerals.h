#pragma once
#include <cstdint>
#include <string>

#include "automation/Variant.h"

namespace dozud {

class CDataSource;

// Whole numbers written in Chinese numerals, every numeral translated into the language of the
// data source's descriptor. Stateless free functions; any thread (the text loader they use is
// per thread).

// The name of a digit (0..9) or a place word (10, 100, 1000, 10000), translated. Any other value
// raises -1 with source "Publics.NumChAux" and the translated "参数错误".
std::string NumChAux(const automation::Variant& value, const CDataSource& ds);

// `n` (0..99999) in Chinese numerals, place by place from the ten thousands: a nonzero digit with
// its place word (a leading 1 of the tens is written 十 alone), each zero place below the leading
// digit as 零, trailing zeros included (10 gives 十零); 0 gives "". Outside the range raises -1 with
// source "Publics.NumCh" and the translated "数字超出转换范围".
std::string NumCh(std::int32_t n, const CDataSource& ds);

}  // namespace dozud
