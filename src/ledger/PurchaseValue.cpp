/*
 * Reads the base currency's scale from t_currency and turns it into a count of decimals or a
 * display format for amounts. It also works out an asset card's purchase amount and the period of
 * an asset change from the fixed-assets tables. Every query runs on a recordset opened against
 * ds.Connection(). GetPurchaseAmount combines PreviousPeriod and GetCurrencyScale into one SQL
 * statement. AmountFormat keeps the first GetAmountFormat result of each thread.
 */
#include "ledger/PurchaseValue.h"

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "automation/ChangeType.h"
#include "automation/ComError.h"
#include "automation/NamedValues.h"
#include "automation/Utility.h"
#include "carditem/MaintenanceCommands.h"
#include "data/CDataSource.h"
#include "frame/ErrorSource.h"
#include "ledger/ProfileAndPeriods.h"

namespace dozud {

using automation::ComError;
using automation::Variant;

namespace {

// Both readers use this query: GetCurrencyScale reads its column by the name FSCALE,
// GetAmountFormat by index 0.
constexpr const char* kCurrencyScaleQuery = "Select FScale from t_currency where FCurrencyID=1";

// A forward-only recordset of a statement on a new connection of `ds`.
automation::Ref<ado::Recordset> OpenForwardOnly(const CDataSource& ds, const std::string& statement) {
    auto rs = ado::Recordset::New();
    rs->Open(Variant(statement), Variant(ds.Connection()), ado::adOpenForwardOnly);
    return rs;
}

// The number of decimals that a format shows for a scale read from t_currency.
std::int32_t FormatDecimals(const Variant& scale) {
    // Unlike GetCurrencyScale, a Null scale is an error here rather than 0, because the count
    // sizes a run of zeros.
    if (scale.IsNull())
        throw ComError(automation::errTypeMismatch, CurrentErrorSource(),
                       "Type mismatch: the base currency (t_currency FCurrencyID 1) has no FScale");
    const std::int32_t decimals = scale.ToInt32();
    // A negative count cast to size_t would ask assign for an enormous string, so it is refused
    // first.
    if (decimals < 0)
        throw ComError(automation::errInvalidProcedureCall, CurrentErrorSource(),
                       "Invalid procedure call: the base currency's FScale is " + std::to_string(decimals));
    return decimals;
}

}  // namespace

std::int32_t GetCurrencyScale(const CDataSource& ds) {
    const auto rs = OpenForwardOnly(ds, kCurrencyScaleQuery);
    // No base currency row means 0 decimals.
    if (rs->Eof()) return 0;
    const Variant scale =
        automation::Utility::IfNull(rs->Fields()->Item(Variant("FSCALE"))->Value(), Variant(std::int32_t{0}));
    rs->Close();
    return scale.ToInt32();
}

std::string GetAmountFormat(const CDataSource& ds) {
    const auto rs = OpenForwardOnly(ds, kCurrencyScaleQuery);
    std::string digits;
    if (!rs->Eof()) {
        digits.assign(
            static_cast<std::size_t>(FormatDecimals(rs->Fields()->Item(Variant(std::int32_t{0}))->Value())),
            '0');
        rs->Close();
    }
    // Scale 2 gives "00" and so "##,##0.00"; scale 0 or no row leaves digits empty and gives
    // "##,###".
    return digits.empty() ? "##,###" : "##,##0." + digits;
}

std::string AmountFormat(const CDataSource& ds) {
    thread_local std::string format;
    // GetAmountFormat never returns an empty text, so only the thread's first successful call
    // reads the database; if that call throws, format stays empty and the next call tries again.
    if (format.empty()) format = GetAmountFormat(ds);
    return format;
}

Variant GetPurchaseAmount(const CDataSource& ds, const automation::NamedValues& card) {
    const Variant zero(std::int32_t{0});
    const Variant ownAmount = card.ValueOrDefault("FPurAmountP", zero);
    // Missing FNew or FPurAmountP count as 0. A new card with a positive own amount returns
    // without any database access.
    if (card.ValueOrDefault("FNew", zero).ToDouble() != 0 && ownAmount.ToDouble() > 0) return ownAmount;

    std::int32_t year = 0;
    std::int32_t period = 0;
    PreviousPeriod(ds, card.Value("FYear").ToInt32(), card.Value("FPeriod").ToInt32(), year, period);
    // The asset's ID is written into the statement: only a whole number may go there.
    const std::int32_t assetID = WholeNumber(card.Value("FAssetID"), "FAssetID");

    // The period key is year*12+period, computed in 64 bits so that it cannot overflow, e.g. 2023
    // period 12 gives 24288. Amounts 1000+0 with FNumP 4 and FnumAlter 1 scale to 1000*5/4 = 1250.
    // With FNumP 0 the divisor is FNumAlter, so the factor is 1.
    const std::string statement =
        "Select round((isnull(a.FPurAmountP,0)+isnull(a.FPurAmount,0))*(b.FNumP+b.FnumAlter )/(case when "
        "b.FNumP<>0 then b.FNump else b.FNumAlter end)," +
        std::to_string(GetCurrencyScale(ds)) +
        ") as FASum From t_FABalPurchase a , t_FABalance b Where a.FBalID=b.FBalID and B.FAssetID=" +
        std::to_string(assetID) +
        " And b.FYear*12+b.FPeriod =" + std::to_string(std::int64_t{year} * 12 + period) + " And a.FType=1";
    auto rs = ado::Recordset::New();
    rs->Open(Variant(statement), Variant(ds.Connection()));
    // No balance row of type 1 in that period gives the integer 0.
    if (rs->Eof()) return zero;
    Variant amount = rs->Fields()->Item(Variant("FASum"))->Value();
    rs->Close();
    return amount;
}

void GetAlterPeriod(const CDataSource& ds, std::int32_t assetID, std::int32_t year, std::int32_t period,
                    std::int32_t& alterYear, std::int32_t& alterPeriod) {
    const std::string asset = std::to_string(assetID);
    // assetID, year and period are integers, so only digits and a sign go into the statement.
    const auto balance = OpenForwardOnly(ds, "Select Fdate from T_FABalance where FAssetid=" + asset +
                                                 " And Fyear=" + std::to_string(year) +
                                                 " and FPeriod=" + std::to_string(period));
    // A balance without a date has no change dated on it.
    if (!balance->Eof()) {
        const Variant balanceDate = balance->Fields()->Item(Variant("FDate"))->Value();
        balance->Close();
        if (!balanceDate.IsNull()) {
            // The date as the system writes it: its day, and its time when it has one.
            const std::string date =
                automation::ChangeType(automation::ChangeType(balanceDate, automation::VT_DATE),
                                       automation::VT_BSTR)
                    .Get<std::string>();
            // Fdate is compared with the date's text form, so a change matches only when the
            // database reads that text as the same value.
            const auto change =
                OpenForwardOnly(ds, "Select Fyear,FPeriod from t_Faalter where Fassetid=" + asset +
                                        " And Fdate='" + date + "'");
            // When several changes share the date, the first row returned decides.
            if (!change->Eof()) {
                const auto& fields = change->Fields();
                alterYear = fields->Item(Variant("FYEAR"))->Value().ToInt32();
                alterPeriod = fields->Item(Variant("FPERIOD"))->Value().ToInt32();
                change->Close();
                return;
            }
        }
    }
    // This fallback covers a missing balance, a Null balance date and an unmatched date alike.
    alterYear = year;
    alterPeriod = period;
}

}  // namespace dozud
