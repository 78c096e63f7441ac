/*
 * Exercises CDataSource against a fresh database per test: each test binds a data source to a
 * descriptor parsed from TempDatabase, then checks how connections are opened, how descriptor
 * reads fail when unbound, and how HasADOError classifies and reports the errors a connection
 * holds. An ado::TraceScope records the SQL texts sent while it lives, so tests can assert exactly
 * which isolation statements were issued. SetUp isolates the class registry, so the only
 * classifier found is the one HasADOErrorTest registers under kProgId in SetUp and removes in
 * TearDown, with its static counters reset between tests.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "TempDatabase.h"
#include "ado/Error.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/StatementTrace.h"
#include "automation/ComError.h"
#include "complus/Activation.h"
#include "complus/ClassRegistry.h"
#include "complus/TransactionScope.h"
#include "data/CDataSource.h"

using automation::ComError;
using automation::Variant;
using dozud::CDataSource;

namespace {

class DataSourceTest : public testing::Test {
  protected:
    void SetUp() override { testdb::IsolateClassRegistry(); }

    // An empty dbmsName keeps the backend's own DBMS name in the descriptor; any other value
    // replaces it, which is how the Oracle test gets an "Oracle" data source on a SQLite or
    // PostgreSQL database.
    CDataSource Bound(std::string_view dbmsName = {}) {
        CDataSource ds;
        ds.SetParseObject(db.Parser(dbmsName));
        return ds;
    }

    testdb::TempDatabase db;
};

// Connection() must hand out a new open connection on every call rather than a cached one, and
// this must hold for both read-only settings.
TEST_F(DataSourceTest, EveryReadOfConnectionOpensAConfiguredConnection) {
    for (const bool readOnly : {true, false}) {
        CDataSource ds = Bound();
        ds.SetbIsReadOnly(readOnly);
        // The trace starts after Bound, so it holds only the statements sent while opening the two
        // connections below.
        ado::TraceScope trace;
        const auto first = ds.Connection();
        const auto second = ds.Connection();
        EXPECT_NE(first, second);
        for (const auto& cn : {first, second}) {
            EXPECT_EQ(cn->State(), ado::adStateOpen);
            EXPECT_EQ(cn->CursorLocation(), ado::adUseClient);
            EXPECT_EQ(cn->CommandTimeout(), 0);
            EXPECT_EQ(cn->ConnectionString(), db.ConnectString());
        }
        // One isolation statement per opened connection is expected, so the trace holds exactly
        // two identical texts: READ UNCOMMITTED for a read-only source, READ COMMITTED otherwise.
        const std::string isolation = readOnly ? "SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"
                                               : "SET TRANSACTION ISOLATION LEVEL READ COMMITTED";
        EXPECT_EQ(trace.SentTexts(), (std::vector<std::string>{isolation, isolation}));
    }
}

TEST_F(DataSourceTest, IsReadOnlyDefaultsToReadCommitted) {
    CDataSource ds = Bound();
    ado::TraceScope trace;
    ds.Connection();
    EXPECT_EQ(trace.SentTexts(), std::vector<std::string>{"SET TRANSACTION ISOLATION LEVEL READ COMMITTED"});
}

// SQLite cannot read another session's uncommitted rows: a read-only connection, like any other,
// reads the last committed state.
TEST_F(DataSourceTest, OnSqliteEveryConnectionReadsCommittedRowsOnly) {
    db.Declare("CREATE TABLE T_Probe (FID int NOT NULL)");
    db.Run("INSERT INTO T_Probe (FID) VALUES (1)");
    // Each call opens its own data source and connection and reads the count through the recordset
    // field named "N".
    auto count = [&](bool readOnly) {
        CDataSource ds = Bound();
        ds.SetbIsReadOnly(readOnly);
        const auto rs = ds.Connection()->Execute("SELECT COUNT(*) AS N FROM T_Probe");
        return rs->Fields()->Item(Variant("N"))->Value().ToInt32();
    };

    // written tells the main thread that the uncommitted insert is in place; checked tells the
    // writer that both counts were taken, so its transaction stays open during the reads.
    std::promise<void> written, checked;
    std::thread writer([&] {
        // The insert stays inside this scope's transaction until SetComplete runs after checked is
        // set, so the two counts are taken while row 2 is still uncommitted.
        complus::TransactionScope scope;
        CDataSource ds = Bound();
        ds.Connection()->Execute("INSERT INTO T_Probe (FID) VALUES (2)");
        written.set_value();
        checked.get_future().wait();
        scope.SetComplete();
    });
    written.get_future().wait();
    const int readOnlyCount = count(true);
    const int committedCount = count(false);
    checked.set_value();
    writer.join();

    EXPECT_EQ(readOnlyCount, 1);
    EXPECT_EQ(committedCount, 1);
    // After join the writer's transaction has ended with SetComplete, so even a read-only
    // connection now counts both rows.
    EXPECT_EQ(count(true), 2);
}

// IsOracle must answer true only for the exact name "Oracle": the loop shows that other casings,
// suffixed names and other products answer false.
TEST_F(DataSourceTest, DescriptorValuesAndOracleTest) {
    CDataSource ds = Bound("Oracle");
    EXPECT_EQ(ds.ConnectString(), db.ConnectString());
    EXPECT_EQ(ds.DBMSName(), "Oracle");
    EXPECT_TRUE(ds.IsOracle());
    for (const char* name : {"ORACLE", "oracle", "Oracle8", "Microsoft SQL Server", "SQLite"}) {
        EXPECT_FALSE(Bound(name).IsOracle()) << name;
    }
}

TEST_F(DataSourceTest, UnboundDataSourceFailsOnEveryDescriptorRead) {
    CDataSource ds;
    for (const auto& read : std::vector<std::function<void()>>{
             [&] { ds.ConnectString(); }, [&] { ds.DBMSName(); }, [&] { ds.IsOracle(); },
             [&] { ds.Connection(); }, [&] { ds.GetBindType(3); }, [&] { ds.DBMSVersion(); }}) {
        // A read that returns counts as a failure, and a ComError with any number other than
        // errObjectNotSet fails the expectation.
        try {
            read();
            ADD_FAILURE() << "an unbound data source answered";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), automation::errObjectNotSet);
        }
    }
}

// The parser is shared with the data source, so reparsing it after SetParseObject changes what the
// next Connection call reads; the second half relies on this.
TEST_F(DataSourceTest, ConnectionPassesOpenAndStatementFailuresOn) {
    CDataSource ds;
    auto parser = std::make_shared<dozud::CParse>();
    parser->ParseString("ConnectString=Provider=NoSuchProvider;DBMS Name=X");
    ds.SetParseObject(parser);
    try {
        ds.Connection();
        ADD_FAILURE() << "opened a connection on an unknown provider";
    } catch (const ComError& e) {
        // The failure to open on an unknown provider must reach the caller with its own number
        // rather than being wrapped.
        EXPECT_EQ(e.Number(), 3706);
    }

    parser->ParseString("DBMS Name=X");
    EXPECT_THROW(ds.Connection(), ComError);  // the descriptor lacks ConnectString: error 5
}

// --- HasADOError ---

// A classifier that counts informational messages (SQL state "01000") as no error.
class Classifier final : public automation::Object {
  public:
    // Counts the instances made by the registered factory, so a test can prove that no classifier
    // is made for an empty error list.
    static inline std::atomic<int> created{0};
    static inline std::vector<std::int32_t> asked;  // numbers of the errors it was asked about
    // When set, every IsError call throws, to check that a classifier's own failure reaches
    // HasADOError's caller.
    static inline bool failing = false;

    std::string_view TypeName() const override { return "CheckADOError"; }
    // The table exposes the single method IsError with one named parameter, oError; it is built on
    // the first call and shared by all instances.
    const automation::DispatchTable& Dispatch() const override {
        static const automation::DispatchTable table =
            automation::DispatchTable().Method<Classifier>("IsError", {{"oError"}}, &IsError);
        return table;
    }

  private:
    // Records each asked error's number and answers true for any SQL state other than "01000"; an
    // argument that is not an ado::Error gives a type mismatch.
    static Variant IsError(Classifier&, automation::Args& args) {
        if (failing) throw ComError(0x800A0000 | 1000, "CheckADOError", "classifier broke");
        const auto error = args.at(0).As<ado::Error>();
        if (!error) throw ComError(automation::DISP_E_TYPEMISMATCH, "CheckADOError", "not an ADO error");
        asked.push_back(error->Number());
        return Variant(error->SQLState() != "01000");
    }
};

class HasADOErrorTest : public DataSourceTest {
  protected:
    void SetUp() override {
        DataSourceTest::SetUp();
        // These statics outlive each test, so they are reset before the classifier is registered
        // again.
        Classifier::created = 0;
        Classifier::asked.clear();
        Classifier::failing = false;
        complus::RegisterLocalClass(std::string(kProgId), {}, [] {
            ++Classifier::created;
            return std::make_shared<Classifier>();
        });
        cn = ado::Connection::New();
        cn->Open(db.ConnectString());
    }
    void TearDown() override { complus::UnregisterLocalClass(kProgId); }

    static constexpr std::string_view kProgId = "RIRerurAzeruz.CheckADOError";
    // kMessage carries SQL state "01000", so the classifier treats it as no error; kFailure and
    // kSecond are real errors from two sources.
    static inline const ado::ErrorInfo kMessage{0, "Provider A", "Changed database context", 5701, "01000"};
    static inline const ado::ErrorInfo kFailure{-2147217900, "Provider A", "Invalid object name 'T_X'.", 208,
                                                "42S02"};
    static inline const ado::ErrorInfo kSecond{-2147217873, "Provider B", "Violation of key", 2627, "23000"};
    // Builds the report block expected for one error: five "Name:value" lines, each ending in
    // CRLF, in the order Number, Source, Description, NativeError, SQLState.
    static std::string Lines(const ado::ErrorInfo& e) {
        return "Number:" + std::to_string(e.Number) + "\r\nSource:" + e.Source +
               "\r\nDescription:" + e.Description + "\r\nNativeError:" + std::to_string(e.NativeError) +
               "\r\nSQLState:" + e.SQLState + "\r\n";
    }

    // This initializer uses db, which belongs to the base class and therefore already exists.
    CDataSource ds = Bound();
    automation::Ref<ado::Connection> cn;
};

// With an empty error list HasADOError answers false without making a classifier, even when
// raising is requested.
TEST_F(HasADOErrorTest, EmptyListIsNoErrorAndMakesNoClassifier) {
    EXPECT_FALSE(ds.HasADOError(cn, true));
    EXPECT_EQ(Classifier::created, 0);
}

// The raised number is that of kFailure, the first error the classifier accepts, not kMessage; the
// source is empty and the description joins every error's block in list order, including the
// informational one and the unclassified kSecond.
TEST_F(HasADOErrorTest, RaisesTheFirstErrorWithAReportOfEveryError) {
    cn->Errors()->Replace({kMessage, kFailure, kSecond});
    try {
        ds.HasADOError(cn, true);
        ADD_FAILURE() << "nothing raised";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), kFailure.Number);
        EXPECT_EQ(e.Source(), "");
        EXPECT_EQ(e.Description(), Lines(kMessage) + Lines(kFailure) + Lines(kSecond));
    }
    EXPECT_EQ(Classifier::created, 1);
    // Classification stops at the first error; later ones are only listed.
    EXPECT_EQ(Classifier::asked, (std::vector<std::int32_t>{kMessage.Number, kFailure.Number}));
}

// With raise false, a real error gives true instead of a throw.
TEST_F(HasADOErrorTest, WithoutRaiseAnswersTrueOnly) {
    cn->Errors()->Replace({kFailure});
    EXPECT_TRUE(ds.HasADOError(cn, false));
}

// A list of informational messages only answers false, yet each message is still put to the
// classifier.
TEST_F(HasADOErrorTest, MessagesOnlyAreNoError) {
    cn->Errors()->Replace({kMessage, kMessage});
    EXPECT_FALSE(ds.HasADOError(cn, true));
    EXPECT_EQ(Classifier::asked.size(), 2u);
}

// The error list here comes from a real failing statement; only the first three lines of the
// report are compared, since the remaining fields come from the provider.
TEST_F(HasADOErrorTest, ProviderFailureOfAStatementIsReported) {
    EXPECT_THROW(cn->Execute("SELECT FID FROM T_NoSuchTable"), ComError);
    ASSERT_GT(cn->Errors()->Count(), 0);
    const auto first = cn->Errors()->Item(Variant(0));
    try {
        ds.HasADOError(cn, true);
        ADD_FAILURE() << "nothing raised";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), first->Number());
        EXPECT_EQ(e.Description().rfind("Number:" + std::to_string(first->Number()) +
                                            "\r\nSource:" + first->Source() +
                                            "\r\nDescription:" + first->Description() + "\r\n",
                                        0),
                  0u)
            << e.Description();
    }
}

// When the classifier cannot be created, HasADOError still answers true without raising; with
// raise it throws CO_E_CLASSSTRING, and the report starts with a block holding only Number and the
// creation failure's Description, followed by every ADO error's block.
TEST_F(HasADOErrorTest, ClassifierThatCannotBeMadeIsTheErrorRaised) {
    complus::UnregisterLocalClass(kProgId);
    // Captures the description that creating the unregistered class gives, so the expected report
    // can contain it verbatim.
    std::string creationFailure;
    try {
        complus::CreateObject(kProgId);
    } catch (const ComError& e) {
        creationFailure = e.Description();
    }
    ASSERT_FALSE(creationFailure.empty());

    cn->Errors()->Replace({kMessage, kFailure});
    EXPECT_TRUE(ds.HasADOError(cn, false));
    try {
        ds.HasADOError(cn, true);
        ADD_FAILURE() << "nothing raised";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), automation::CO_E_CLASSSTRING);
        EXPECT_EQ(e.Description(), "Number:" + std::to_string(automation::CO_E_CLASSSTRING) +
                                       "\r\nDescription:" + creationFailure + "\r\n" + Lines(kMessage) +
                                       Lines(kFailure));
    }
}

// The classifier's own exception passes on unchanged even when raise is false.
TEST_F(HasADOErrorTest, ClassifierFailurePassesOn) {
    Classifier::failing = true;
    cn->Errors()->Replace({kFailure});
    try {
        ds.HasADOError(cn, false);
        ADD_FAILURE() << "nothing raised";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Description(), "classifier broke");
    }
}

}  // namespace
