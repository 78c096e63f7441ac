#pragma once
#include <cstdint>
#include <string>

#include "automation/Variant.h"

namespace automation {
class NamedValues;
}

namespace dozud {

class CDataSource;

// The money values of an asset card: the base currency's decimals and the display format of
// amounts in it, the purchase amount of a card, and the period of the asset change dated on a
// balance's date.
//
// Free functions; each database access opens a new connection from the given data source, which
// belongs to the caller. Only AmountFormat keeps state: one format text per thread, read on the
// thread's first call and kept until the thread ends. Errors of ADO and of the conversions reach
// the caller.

// Decimals of the base currency (t_currency row 1): its FScale, 0 when the row or its scale is
// missing.
std::int32_t GetCurrencyScale(const CDataSource& ds);

// The display format of amounts in the base currency, read afresh: "##,##0." followed by a "0"
// per decimal ("##,##0.00" for two), or "##,###" without decimals or without a base currency.
// A scale without a value raises a type mismatch, a negative one error 5.
std::string GetAmountFormat(const CDataSource& ds);
// GetAmountFormat as the calling thread read it first; later calls on the thread read nothing,
// whatever data source they are given.
std::string AmountFormat(const CDataSource& ds);

// The purchase amount of an asset card ("FNew", "FPurAmountP", "FYear", "FPeriod", "FAssetID"):
// the card's own FPurAmountP when the card is new and that amount is above 0; otherwise the
// purchase amounts of type 1 of the asset's balance in the period before the card's, scaled by
// the balance's quantity plus altered quantity over its quantity (its altered quantity when the
// quantity is 0) and rounded to the base currency's decimals; 0 when that balance has no such
// purchase. An FAssetID that is not a whole number raises error 13 naming it.
automation::Variant GetPurchaseAmount(const CDataSource& ds, const automation::NamedValues& card);

// The period of the asset's change dated on the date of its balance in (year, period), in
// (alterYear, alterPeriod); the given year and period when the asset has no balance there, the
// balance has no date, or no change of the asset is dated on it.
void GetAlterPeriod(const CDataSource& ds, std::int32_t assetID, std::int32_t year, std::int32_t period,
                    std::int32_t& alterYear, std::int32_t& alterPeriod);

}  // namespace dozud
