// The base currency's format and an asset card's purchase value, on the demo company (base
// currency with two decimals, fixed assets from period 1 of 2024) with balances and changes that
// each test adds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

#include "ComponentCalls.h"
#include "RaisedBy.h"
#include "ado/StatementTrace.h"
#include "automation/ComError.h"
#include "automation/NamedValues.h"
#include "data/CDataSource.h"
#include "frame/CParse.h"
#include "ledger/PurchaseValue.h"

namespace {

using automation::Variant;
using testsupport::RaisedBy;

// Returns a data source bound through a CParse object filled from the descriptor. It serves both
// the fixture and the unreachable source below.
dozud::CDataSource BoundTo(const std::string& descriptor) {
    auto parser = std::make_shared<dozud::CParse>();
    parser->ParseString(descriptor);
    dozud::CDataSource ds;
    ds.SetParseObject(parser);
    return ds;
}

class PurchaseValueTest : public carditemtest::DemoCompanyTest {
  protected:
    void SetUp() override {
        DemoCompanyTest::SetUp();
        ds = BoundTo(Dsn());
    }

    void SetScale(const std::string& scale) const {
        // Row 1 of t_Currency is the base currency. The scale text goes in as written, which lets
        // tests store NULL and -1.
        db->Run("update t_Currency set FScale=" + scale + " where FCurrencyID=1");
    }
    // A balance of an asset in a period; `date` is a quoted text or NULL.
    void Balance(int balID, int assetID, int year, int period, const std::string& date,
                 const std::string& numP, const std::string& numAlter) const {
        // numP, numAlter and date are written into the statement as given, so callers pass quoted
        // text or NULL themselves.
        db->Run(
            "insert into T_FABalance (FBalID, FAssetID, FYear, FPeriod, FDate, FNumP, FNumAlter) values (" +
            std::to_string(balID) + "," + std::to_string(assetID) + "," + std::to_string(year) + "," +
            std::to_string(period) + "," + date + "," + numP + "," + numAlter + ")");
    }
    void Purchase(int balID, int type, const std::string& amountP, const std::string& amount) const {
        db->Run("insert into t_FABalPurchase (FBalID, FType, FPurAmountP, FPurAmount) values (" +
                std::to_string(balID) + "," + std::to_string(type) + "," + amountP + "," + amount + ")");
    }
    void Change(int alterID, int assetID, const std::string& date, int year, int period) const {
        // Unlike in Balance, the change's date is quoted here.
        db->Run("insert into t_FAAlter (FAlterID, FAssetID, FDate, FYear, FPeriod) values (" +
                std::to_string(alterID) + "," + std::to_string(assetID) + ",'" + date + "'," +
                std::to_string(year) + "," + std::to_string(period) + ")");
    }

    dozud::CDataSource ds;
};

// For scale 0 the format is "##,###". For any other scale it is "##,##0." followed by one zero per
// decimal, so scale 4 gives "##,##0.0000".
TEST_F(PurchaseValueTest, CurrencyScaleAndAmountFormat) {
    struct Case {
        const char* scale;
        std::int32_t expectedScale;
        const char* format;
    };
    for (const Case& c : {Case{"2", 2, "##,##0.00"}, Case{"0", 0, "##,###"}, Case{"1", 1, "##,##0.0"},
                          Case{"4", 4, "##,##0.0000"}}) {
        SetScale(c.scale);
        EXPECT_EQ(dozud::GetCurrencyScale(ds), c.expectedScale) << c.scale;
        EXPECT_EQ(dozud::GetAmountFormat(ds), c.format) << c.scale;
    }
}

// A NULL scale reads as 0 from GetCurrencyScale, yet GetAmountFormat raises a type mismatch on it.
// A scale of -1 raises an invalid procedure call.
TEST_F(PurchaseValueTest, ScaleWithoutAValue) {
    SetScale("NULL");
    EXPECT_EQ(dozud::GetCurrencyScale(ds), 0);
    EXPECT_EQ(RaisedBy([&] { dozud::GetAmountFormat(ds); }).Number(), automation::errTypeMismatch);
    SetScale("-1");
    EXPECT_EQ(RaisedBy([&] { dozud::GetAmountFormat(ds); }).Number(), automation::errInvalidProcedureCall);
}

TEST_F(PurchaseValueTest, WithoutABaseCurrency) {
    // Without row 1, both routines answer as for scale 0, without an error.
    db->Run("delete from t_Currency where FCurrencyID=1");
    EXPECT_EQ(dozud::GetCurrencyScale(ds), 0);
    EXPECT_EQ(dozud::GetAmountFormat(ds), "##,###");
}

// Every thread reads the format once: a thread's later calls answer its first format, even after
// the scale changed and with a data source that cannot connect; a new thread reads anew.
TEST_F(PurchaseValueTest, AmountFormatIsReadOncePerThread) {
    // The descriptor names a provider that doesn't exist, so any read through this source would
    // fail.
    const dozud::CDataSource unreachable = BoundTo("ConnectString=Provider=NoSuchProvider;DBMS Name=X");
    std::string first, afterChange, unreadable, otherThread;
    // All three calls run in one thread. The first read fixes the format, and neither scale 4 nor
    // the unreachable source changes what that thread answers afterwards.
    std::thread([&] {
        first = dozud::AmountFormat(ds);
        SetScale("4");
        afterChange = dozud::AmountFormat(ds);
        unreadable = dozud::AmountFormat(unreachable);
    }).join();
    // A fresh thread reads again and sees the scale 4 stored above.
    std::thread([&] { otherThread = dozud::AmountFormat(ds); }).join();
    EXPECT_EQ(first, "##,##0.00");
    EXPECT_EQ(afterChange, "##,##0.00");
    EXPECT_EQ(unreadable, "##,##0.00");
    EXPECT_EQ(otherThread, "##,##0.0000");
}

// The cards' previous period is 2024/5 unless said otherwise. Purchases of type 2 never count.
class PurchaseAmountTest : public PurchaseValueTest {
  protected:
    // The amount is (FPurAmountP + FPurAmount) × (FNumP + FNumAlter) ÷ FNumP, or ÷ FNumAlter when
    // FNumP is 0, rounded to the currency. For asset 12 that is 900 × 3 ÷ 3 = 900, with a NULL
    // FPurAmount counted as 0. Asset 14's balance lies in 2024/12, the period before 2025/1.
    void SetUp() override {
        PurchaseValueTest::SetUp();
        Balance(101, 11, 2024, 5, "NULL", "4", "1");  // (1000 + 10) * 5 / 4
        Purchase(101, 1, "1000.00", "10.00");
        Purchase(101, 2, "500.00", "500.00");
        Balance(102, 12, 2024, 5, "NULL", "0", "3");  // no quantity: over the altered one
        Purchase(102, 1, "900.00", "NULL");
        Balance(103, 13, 2024, 5, "NULL", "3", "1");  // 100 * 4 / 3, rounded
        Purchase(103, 1, "100.00", "0");
        Balance(104, 14, 2024, 12, "NULL", "1", "0");
        Purchase(104, 1, "50.00", "0");
        Balance(105, 15, 2024, 5, "NULL", "1", "0");  // type 2 only
        Purchase(105, 2, "70.00", "0");
    }

    // A card; an Empty value leaves its key out.
    static automation::Ref<automation::NamedValues> Card(const Variant& fNew, const Variant& ownAmount,
                                                         int year, int period, const Variant& assetID) {
        // Only the keys given are set: FNew and FPurAmountP may be left out, while year, period
        // and asset ID are always present.
        auto card = automation::NamedValues::New();
        if (!fNew.IsEmpty()) card->SetValue("FNew", fNew);
        if (!ownAmount.IsEmpty()) card->SetValue("FPurAmountP", ownAmount);
        card->SetValue("FYear", Variant(std::int32_t{year}));
        card->SetValue("FPeriod", Variant(std::int32_t{period}));
        card->SetValue("FAssetID", assetID);
        return card;
    }
};

// The card's own FPurAmountP is used only when FNew is true or 1 and the amount is above 0.
// Otherwise the answer is the previous period's type-1 purchases. For 2024/1, the step back is to
// period 0, which has no balance, so the answer is 0.
TEST_F(PurchaseAmountTest, OwnAmountOfANewCardOrThePreviousBalance) {
    const Variant yes(true), no(std::int32_t{0}), none;
    struct Case {
        const char* what;
        Variant fNew, ownAmount;
        int year, period;
        Variant assetID;
        double expected;
    };
    const Case cases[] = {
        {"new card with its own amount", yes, Variant(777.5), 2024, 6, Variant(std::int32_t{11}), 777.5},
        {"new card flagged 1", Variant(std::int32_t{1}), Variant(777.5), 2024, 6, Variant(std::int32_t{11}),
         777.5},
        {"card that is not new", no, Variant(777.5), 2024, 6, Variant(std::int32_t{11}), 1262.5},
        {"card without FNew", none, Variant(777.5), 2024, 6, Variant(std::int32_t{11}), 1262.5},
        {"new card with amount 0", yes, Variant(0.0), 2024, 6, Variant(std::int32_t{11}), 1262.5},
        {"new card without an amount", yes, none, 2024, 6, Variant(std::int32_t{11}), 1262.5},
        {"new card with a negative amount", yes, Variant(-5.0), 2024, 6, Variant(std::int32_t{11}), 1262.5},
        {"asset ID as text", no, none, 2024, 6, Variant("11"), 1262.5},
        {"quantity 0", no, none, 2024, 6, Variant(std::int32_t{12}), 900},
        {"rounded to the currency", no, none, 2024, 6, Variant(std::int32_t{13}), 133.33},
        {"previous period in the year before", no, none, 2025, 1, Variant(std::int32_t{14}), 50},
        {"only purchases of type 2", no, none, 2024, 6, Variant(std::int32_t{15}), 0},
        {"no balance in the previous period", no, none, 2024, 7, Variant(std::int32_t{11}), 0},
        {"start period: nothing before it", no, none, 2024, 1, Variant(std::int32_t{11}), 0},
        {"demo asset with two units", no, none, 2024, 6, Variant(std::int32_t{4}), 96000},
    };
    for (const Case& c : cases) {
        const Variant amount =
            dozud::GetPurchaseAmount(ds, *Card(c.fNew, c.ownAmount, c.year, c.period, c.assetID));
        EXPECT_DOUBLE_EQ(amount.ToDouble(), c.expected) << c.what;
    }
    // The card's own amount comes back as the card holds it.
    EXPECT_EQ(dozud::GetPurchaseAmount(ds, *Card(yes, Variant(777.5), 2024, 6, Variant(std::int32_t{11}))),
              Variant(777.5));

    // At scale 0, 100 × 4 ÷ 3 = 133.33… rounds to 133, so the rounding follows the currency's
    // scale.
    SetScale("0");
    EXPECT_DOUBLE_EQ(
        dozud::GetPurchaseAmount(ds, *Card(no, none, 2024, 6, Variant(std::int32_t{13}))).ToDouble(), 133);
}

TEST_F(PurchaseAmountTest, TheStatementAsSent) {
    ado::TraceScope trace;
    // The previous period of 2025/1 is 2024/12, written as 2024 × 12 + 12 = 24300. The asset ID
    // goes into the statement as a number, and the 2 in round() is the demo's scale.
    dozud::GetPurchaseAmount(ds, *Card(Variant(), Variant(), 2025, 1, Variant(std::int32_t{14})));
    const auto sent = trace.SentTexts();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(
        sent.back(),
        "Select round((isnull(a.FPurAmountP,0)+isnull(a.FPurAmount,0))*(b.FNumP+b.FnumAlter )/(case when "
        "b.FNumP<>0 then b.FNump else b.FNumAlter end),2) as FASum From t_FABalPurchase a , t_FABalance b "
        "Where a.FBalID=b.FBalID and B.FAssetID=14 And b.FYear*12+b.FPeriod =24300 And a.FType=1");
}

// The period number of the largest year does not fit 32 bits: it is written as it is, and matches no
// balance.
TEST_F(PurchaseAmountTest, TheLargestYearNamesItsPeriodWithoutOverflow) {
    // The previous period is 2147483647/5, and 2147483647 × 12 + 5 = 25769803769, which needs more
    // than 32 bits.
    ado::TraceScope trace;
    const Variant amount =
        dozud::GetPurchaseAmount(ds, *Card(Variant(), Variant(), 2147483647, 6, Variant(std::int32_t{14})));
    EXPECT_EQ(amount.ToDouble(), 0);
    ASSERT_FALSE(trace.SentTexts().empty());
    EXPECT_NE(trace.SentTexts().back().find("b.FYear*12+b.FPeriod =25769803769 "), std::string::npos)
        << trace.SentTexts().back();
}

TEST_F(PurchaseAmountTest, ABalanceWithoutQuantitiesCannotBeDividedBy) {
    // Both quantities are 0, so the divisor chosen by the case expression is 0. The database's
    // error passes up with a nonzero number.
    Balance(106, 16, 2024, 5, "NULL", "0", "0");
    Purchase(106, 1, "10.00", "0");
    const auto e = RaisedBy([&] {
        dozud::GetPurchaseAmount(ds, *Card(Variant(), Variant(), 2024, 6, Variant(std::int32_t{16})));
    });
    EXPECT_NE(e.Number(), 0);
}

TEST_F(PurchaseAmountTest, AnAssetIDThatIsNoWholeNumberIsRefused) {
    // Neither value is a whole number, though the text "11" above is accepted. Each raises a type
    // mismatch whose description names FAssetID.
    for (const Variant& id : {Variant("11 or 1=1"), Variant("11.5")}) {
        const auto e =
            RaisedBy([&] { dozud::GetPurchaseAmount(ds, *Card(Variant(), Variant(), 2024, 6, id)); });
        EXPECT_EQ(e.Number(), automation::errTypeMismatch) << id.ToString();
        EXPECT_NE(e.Description().find("FAssetID"), std::string::npos) << e.Description();
    }
}

// Reading the cases, GetAlterPeriod takes the balance's FDate for the asset, year and period. It
// then looks for a change of that asset dated exactly then. It answers that change's year and
// period, or the given ones when there is no balance, no date or no change at that exact moment.
// Asset 25's change at midnight misses a 10:30 balance on the same day.
TEST_F(PurchaseValueTest, AlterPeriodOfTheChangeOnTheBalanceDate) {
    Balance(201, 21, 2024, 7, "'2024-07-31 00:00:00'", "1", "0");
    Change(101, 21, "2024-07-31 00:00:00", 2024, 8);  // recorded in a later period
    Balance(202, 22, 2024, 7, "'2024-07-31 00:00:00'", "1", "0");
    Change(102, 22, "2024-07-30 00:00:00", 2024, 9);  // the day before
    Balance(203, 23, 2024, 7, "NULL", "1", "0");
    Balance(204, 24, 2024, 7, "'2024-07-20 10:30:00'", "1", "0");
    Change(104, 24, "2024-07-20 10:30:00", 2024, 10);
    Balance(205, 25, 2024, 7, "'2024-07-20 10:30:00'", "1", "0");
    Change(105, 25, "2024-07-20 00:00:00", 2024, 11);  // the same day, another time
    struct Case {
        const char* what;
        std::int32_t assetID, year, period;
        std::int32_t alterYear, alterPeriod;
    };
    const Case cases[] = {
        {"change on the balance date", 21, 2024, 7, 2024, 8},
        {"no balance in the period", 21, 2024, 6, 2024, 6},
        {"no change on the balance date", 22, 2024, 7, 2024, 7},
        {"balance without a date", 23, 2024, 7, 2024, 7},
        {"balance date with a time", 24, 2024, 7, 2024, 10},
        {"change at another time of the day", 25, 2024, 7, 2024, 7},
        {"demo: change on the balance's last day", 3, 2024, 5, 2024, 5},
    };
    ado::TraceScope trace;
    for (const Case& c : cases) {
        std::int32_t year = -9;
        std::int32_t period = -9;
        dozud::GetAlterPeriod(ds, c.assetID, c.year, c.period, year, period);
        EXPECT_EQ(std::make_pair(year, period), std::make_pair(c.alterYear, c.alterPeriod)) << c.what;
    }
    // The balance's date goes into the second statement as the system writes it.
    const auto sent = trace.SentTexts();
    // A date with a time is written in full, as in '2024-07-20 10:30:00'. A date at midnight is
    // written as the day alone, as in '2024-07-31'.
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        "Select Fdate from T_FABalance where FAssetid=24 And Fyear=2024 and FPeriod=7"),
              sent.end());
    EXPECT_NE(
        std::find(sent.begin(), sent.end(),
                  "Select Fyear,FPeriod from t_Faalter where Fassetid=24 And Fdate='2024-07-20 10:30:00'"),
        sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        "Select Fyear,FPeriod from t_Faalter where Fassetid=21 And Fdate='2024-07-31'"),
              sent.end());
}

}  // namespace
