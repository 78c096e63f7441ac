/*
 * Tests how CDataSource reports provider properties and the list of supported procedures. A probe
 * provider wraps SQLite but answers Properties from lists the test stores per database file.
 * ProbeProvider opens the real SQLite provider on the same Data Source and wraps it in
 * ProbeSession, which forwards every other call, so queries still run against a real file. Each
 * test makes a TempDatabase on the probe provider, stores its property list, optionally fills
 * t_SupportedProc, and points a CDataSource at the database's parser. Statement traces show that
 * the procedure list is loaded once and then kept.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include "TempDatabase.h"
#include "ado/ProviderRegistry.h"
#include "ado/StatementTrace.h"
#include "automation/ComError.h"
#include "data/CDataSource.h"

using automation::ComError;
using automation::Variant;
using dozud::CDataSource;

namespace {

using PropertyList = std::vector<std::pair<std::string, Variant>>;
// The exact text the trace tests expect when the procedure list is loaded.
constexpr std::string_view kLoadProcedures = "SELECT FProcName FROM t_SupportedProc";

// What the probe provider reports for each database file.
class ReportedProperties {
  public:
    // A process-wide store keyed by data source, which sessions read from any thread.
    static void Set(const std::string& dataSource, PropertyList list) {
        const std::lock_guard lock(mutex_);
        lists_[dataSource] = std::move(list);
    }
    // operator[] makes an unknown data source answer an empty list, and also inserts one.
    static PropertyList For(const std::string& dataSource) {
        const std::lock_guard lock(mutex_);
        return lists_[dataSource];
    }

  private:
    // Inline statics, so the store needs no definition elsewhere and is shared by all tests.
    static inline std::mutex mutex_;
    static inline std::map<std::string, PropertyList> lists_;
};

// A SQLite session that reports the provider properties a test chose.
class ProbeSession final : public ado::Session {
  public:
    // inner_ is the SQLite session doing the real work, and dataSource_ is the key into
    // ReportedProperties.
    ProbeSession(std::unique_ptr<ado::Session> inner, std::string dataSource)
        : inner_(std::move(inner)), dataSource_(std::move(dataSource)) {}

    std::string_view ErrorSource() const override { return inner_->ErrorSource(); }
    tsql::Dialect Dialect() const override { return inner_->Dialect(); }
    const tsql::Catalog& Catalog() override { return inner_->Catalog(); }
    ado::BatchResult Execute(const tsql::Program& program, std::span<const Variant> values) override {
        return inner_->Execute(program, values);
    }
    ado::BatchResult CallProcedure(std::string_view name,
                                   std::vector<ado::ProcedureParameter>& parameters) override {
        return inner_->CallProcedure(name, parameters);
    }
    Variant LastIdentity() override { return inner_->LastIdentity(); }
    void Begin() override { inner_->Begin(); }
    void Commit() override { inner_->Commit(); }
    void Rollback() noexcept override { inner_->Rollback(); }
    bool InTransaction() const override { return inner_->InTransaction(); }
    void SetCommandTimeout(std::int32_t seconds) override { inner_->SetCommandTimeout(seconds); }
    bool Reset() noexcept override { return inner_->Reset(); }
    // The only member with behaviour of its own: it reports the list stored for this file, read on
    // each request.
    PropertyList Properties() override { return ReportedProperties::For(dataSource_); }

  private:
    std::unique_ptr<ado::Session> inner_;
    std::string dataSource_;
};

class ProbeProvider final : public ado::Provider {
  public:
    std::string_view Name() const override { return "CapsProbe"; }
    // Takes the Data Source from the probe connection string, rebuilds a SQLite connection string
    // on the same file, and opens that through the registry. The probe session and the real one
    // therefore share one database.
    std::unique_ptr<ado::Session> Open(const ado::ConnectionString& connectString) override {
        const std::string dataSource = connectString.Value("Data Source");
        const auto sqlite = ado::ConnectionString::Parse("Provider=SQLite;Data Source=" + dataSource);
        return std::make_unique<ProbeSession>(ado::ProviderRegistry::For(sqlite)->Open(sqlite), dataSource);
    }
};

// The report used by most tests. ReportsWhatTheProviderReports expects each of these values back,
// except the DBMS Name.
const PropertyList kFullReport{
    {"DBMS Name", Variant("ProbeDB")},
    {"DBMS Version", Variant("07.01")},
    {"Multiple Results", Variant(std::int32_t{1})},
    {"Like Escape Clause", Variant("Y")},
    {"Integrity Enhancement Facility", Variant(true)},
    {"Numeric Functions", Variant(std::int32_t{0x7F})},
    {"String Functions", Variant(std::int32_t{0x1F})},
    {"System Functions", Variant(std::int32_t{3})},
    {"Time/Date Functions", Variant(std::int32_t{0x3FF})},
};

// The full report without one property, or with another value for it.
PropertyList Without(std::string_view name) {
    PropertyList list;
    std::copy_if(kFullReport.begin(), kFullReport.end(), std::back_inserter(list),
                 [&](const auto& p) { return p.first != name; });
    return list;
}
// The replacement is appended last rather than kept in its original place.
PropertyList With(std::string_view name, Variant value) {
    PropertyList list = Without(name);
    list.emplace_back(std::string(name), std::move(value));
    return list;
}

class CapabilitiesTest : public testing::Test {
  protected:
    // The provider is registered once for the whole suite, while the class registry is isolated
    // again before each test.
    static void SetUpTestSuite() { ado::ProviderRegistry::Register(std::make_shared<ProbeProvider>()); }
    void SetUp() override { testdb::IsolateClassRegistry(); }

    // A probe database reporting `properties`, with t_SupportedProc listing two procedures.
    std::unique_ptr<testdb::TempDatabase> Database(PropertyList properties, bool withProcedures = true) {
        // The property list is stored before any CDataSource can read it. The list is keyed by the
        // same Data Source that ProbeProvider::Open will receive.
        auto db = std::make_unique<testdb::TempDatabase>("CapsProbe");
        ReportedProperties::Set(DataSource(*db), std::move(properties));
        if (withProcedures) CreateProcedures(*db);
        return db;
    }
    // Creates t_SupportedProc with exactly two names, which the procedure tests look up.
    static void CreateProcedures(const testdb::TempDatabase& db) {
        db.Declare("CREATE TABLE t_SupportedProc (FProcName varchar(80) NOT NULL)");
        db.Run("INSERT INTO t_SupportedProc (FProcName) VALUES ('sp_TakeNumber')");
        db.Run("INSERT INTO t_SupportedProc (FProcName) VALUES ('sp_RenumberTree')");
    }
    // Extracted from the connect string, so it matches the Data Source value that Open receives.
    static std::string DataSource(const testdb::TempDatabase& db) {
        return ado::ConnectionString::Parse(db.ConnectString()).Value("Data Source");
    }
    // Each call makes a separate CDataSource on the same parser. The trace tests use this to show
    // that loading is shared beyond one object.
    static CDataSource On(const testdb::TempDatabase& db) {
        CDataSource ds;
        ds.SetParseObject(db.Parser());
        return ds;
    }
};

TEST_F(CapabilitiesTest, ReportsWhatTheProviderReports) {
    const auto db = Database(kFullReport);
    const CDataSource ds = On(*db);
    EXPECT_EQ(ds.DBMSVersion(), "07.01");
    EXPECT_TRUE(ds.MultipleResults());
    EXPECT_TRUE(ds.LikeEscapeClause());
    EXPECT_TRUE(ds.IEF());
    EXPECT_EQ(ds.NumericFunctions(), 0x7F);
    EXPECT_EQ(ds.StringFunctions(), 0x1F);
    EXPECT_EQ(ds.SystemFunctions(), 3);
    EXPECT_EQ(ds.DateTimeFunctions(), 0x3FF);
    EXPECT_EQ(ds.DBMSName(), "SQLite");  // the descriptor's name, not the provider's
}

struct EscapeCase {
    const char* label;
    PropertyList report;
    bool likeEscapeClause;
};

class LikeEscapeClauses : public CapabilitiesTest, public testing::WithParamInterface<EscapeCase> {};

// Only the exact value "Y" gives true. An absent property, Null, "N" and lower-case "y" all give
// false.
TEST_P(LikeEscapeClauses, TrueOnlyForAnUpperCaseY) {
    const auto db = Database(GetParam().report);
    EXPECT_EQ(On(*db).LikeEscapeClause(), GetParam().likeEscapeClause);
}

// The label names each generated test, for example LikeEscapeClauses/absent.
INSTANTIATE_TEST_SUITE_P(Defaults, LikeEscapeClauses,
                         testing::Values(EscapeCase{"absent", Without("Like Escape Clause"), false},
                                         EscapeCase{"Null", With("Like Escape Clause", Variant::Null()),
                                                    false},
                                         EscapeCase{"N", With("Like Escape Clause", Variant("N")), false},
                                         EscapeCase{"Y", With("Like Escape Clause", Variant("Y")), true},
                                         EscapeCase{"y", With("Like Escape Clause", Variant("y")), false}),
                         [](const auto& info) { return std::string(info.param.label); });

// A property that the provider lacks or reports as Null gets its default, never the value of the
// property read before it.
TEST_F(CapabilitiesTest, AbsentOrNullPropertiesTakeTheirDefaults) {
    // Runs once with the other properties missing and once with four of them reported as Null.
    // Each pass checks the same defaults: an empty version, false flags and zero function masks.
    for (const bool asNull : {false, true}) {
        // Only the escape clause is reported with a value; the others are Null or missing.
        PropertyList report{{"Like Escape Clause", Variant("Y")}};
        if (asNull) {
            for (const char* name :
                 {"DBMS Name", "DBMS Version", "Multiple Results", "Integrity Enhancement Facility"})
                report.emplace_back(name, Variant::Null());
        }
        const auto db = Database(report);
        const CDataSource ds = On(*db);
        EXPECT_EQ(ds.DBMSVersion(), "") << asNull;
        EXPECT_FALSE(ds.MultipleResults()) << asNull;
        EXPECT_TRUE(ds.LikeEscapeClause()) << asNull;
        EXPECT_FALSE(ds.IEF()) << asNull;
        EXPECT_EQ(ds.NumericFunctions(), 0) << asNull;
        EXPECT_EQ(ds.StringFunctions(), 0) << asNull;
        EXPECT_EQ(ds.SystemFunctions(), 0) << asNull;
        EXPECT_EQ(ds.DateTimeFunctions(), 0) << asNull;
        // The procedure list still loads when most properties take their defaults.
        EXPECT_TRUE(ds.ProcSupported("sp_TakeNumber")) << asNull;
    }
}

// A missing DBMS Version yields an empty string, not the DBMS Name's value.
TEST_F(CapabilitiesTest, AbsentVersionDoesNotTakeTheName) {
    const auto db = Database(Without("DBMS Version"));
    EXPECT_EQ(On(*db).DBMSVersion(), "");
}

TEST_F(CapabilitiesTest, SupportedProceduresAreTheTablesNames) {
    const auto db = Database(kFullReport);
    const CDataSource ds = On(*db);
    EXPECT_TRUE(ds.ProcSupported("sp_TakeNumber"));
    EXPECT_TRUE(ds.ProcSupported("sp_RenumberTree"));
    EXPECT_TRUE(ds.ProcSupported("SP_TAKENUMBER"));  // the container compares keys without regard to case
    EXPECT_FALSE(ds.ProcSupported("sp_Other"));
    EXPECT_FALSE(ds.ProcSupported(""));
}

// Two CDataSource objects on one database send the load statement once. The later DELETE is sent,
// yet no reload follows, and the removed name is still reported.
TEST_F(CapabilitiesTest, LoadsOncePerProcessAndProduct) {
    const auto db = Database(kFullReport);
    ado::TraceScope trace(ado::TraceScope::Reach::Process);
    EXPECT_TRUE(On(*db).ProcSupported("sp_TakeNumber"));
    EXPECT_EQ(On(*db).DBMSVersion(), "07.01");

    // Later changes in the database are not seen: the cache is kept.
    db->Run("DELETE FROM t_SupportedProc");
    EXPECT_TRUE(On(*db).ProcSupported("sp_TakeNumber"));
    EXPECT_EQ(trace.SentTexts(),
              (std::vector<std::string>{std::string(kLoadProcedures), "DELETE FROM t_SupportedProc"}));
}

// Eight threads spin on go so that their first requests start together. Each records 1 for the
// expected answers, 0 for a wrong one, and 2 if a ComError was raised. All must answer 1, and the
// trace must hold a single load.
TEST_F(CapabilitiesTest, ConcurrentFirstRequestsWaitForOneLoad) {
    const auto db = Database(kFullReport);
    ado::TraceScope trace(ado::TraceScope::Reach::Process);
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    std::vector<int> answers(kThreads, -1);
    std::atomic<bool> go{false};
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            const CDataSource ds = On(*db);
            while (!go) std::this_thread::yield();
            try {
                answers[i] = ds.ProcSupported("sp_RenumberTree") && ds.LikeEscapeClause() ? 1 : 0;
            } catch (const ComError&) {
                answers[i] = 2;
            }
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(answers, std::vector<int>(kThreads, 1));
    EXPECT_EQ(trace.SentTexts(), std::vector<std::string>{std::string(kLoadProcedures)});
}

// Without t_SupportedProc the load fails. Property reads then answer their defaults, while
// ProcSupported raises the table's error.
TEST_F(CapabilitiesTest, FailedLoadAnswersEmptyOrRaisesAndIsRetried) {
    const auto db = Database(kFullReport, /*withProcedures=*/false);
    const CDataSource ds = On(*db);
    EXPECT_EQ(ds.DBMSVersion(), "");
    EXPECT_FALSE(ds.LikeEscapeClause());
    EXPECT_EQ(ds.NumericFunctions(), 0);
    EXPECT_THROW(ds.ProcSupported("sp_TakeNumber"), ComError);  // the missing table's error

    // Once the table exists, the next request retries the load, and the properties now come back
    // as well.
    CreateProcedures(*db);
    EXPECT_TRUE(ds.ProcSupported("sp_TakeNumber"));
    EXPECT_EQ(ds.DBMSVersion(), "07.01");
}

// The provider named in the connect string is not registered. IEF answers its default without
// raising, and only ProcSupported raises, with number 3706.
TEST_F(CapabilitiesTest, ConnectFailureIsRaisedByProcSupportedOnly) {
    CDataSource ds;
    auto parser = std::make_shared<dozud::CParse>();
    parser->ParseString("ConnectString=Provider=NoSuchProvider;DBMS Name=Nowhere;DBMS Version=1");
    ds.SetParseObject(parser);
    EXPECT_FALSE(ds.IEF());
    try {
        ds.ProcSupported("sp_TakeNumber");
        ADD_FAILURE() << "nothing raised";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), 3706);
    }
}

// Uses the real SQLite provider, checking only that it reports a version, an escape clause and the
// table's procedures.
TEST_F(CapabilitiesTest, RealSqliteProviderReportsItself) {
    testdb::TempDatabase db;
    CreateProcedures(db);
    const CDataSource ds = On(db);
    EXPECT_FALSE(ds.DBMSVersion().empty());
    EXPECT_TRUE(ds.LikeEscapeClause());
    EXPECT_TRUE(ds.ProcSupported("sp_TakeNumber"));
}

}  // namespace
