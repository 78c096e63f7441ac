/*
 * Tests CDataSource's lookups in the t_DataTypeInfo catalogue: GetTypeName builds a column
 * declaration from a type's name template, GetActualType clamps the scale and reports the stored
 * type, size and binding, and GetBindType returns the binding alone. Each fixture creates the
 * table from kRows and binds a data source whose descriptor version is unique to that database.
 * Statement traces show that the full catalogue is read once per DBMS name and version and shared
 * between data sources, that type 72 is reread on every request, that a failed load is retried,
 * and that concurrent first requests wait for a single load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "TempDatabase.h"
#include "ado/StatementTrace.h"
#include "automation/ComError.h"
#include "data/CDataSource.h"

using automation::ComError;
using dozud::CDataSource;

namespace {

// The trace counts compare against these exact texts, including the CRLF and leading space of the
// type-72 query.
constexpr std::string_view kLoadAll = "select * from t_DataTypeInfo";
constexpr std::string_view kLoad72 = "select * from t_DataTypeInfo\r\n Where FDataType=72";

// A made-up catalogue: FDataType, FTypeName, FActualType, FActualSize, FBindType, FMaxPrecision,
// FMinScale, FMaxScale.
constexpr std::string_view kRows[] = {
    "14, 'decimal', 131, NULL, 131, 38, 0, 38",
    "200, 'varchar', 200, NULL, 200, 8000, NULL, NULL",
    "139, 'numeric() identity', 131, NULL, 131, 38, 0, 38",
    "135, 'datetime', 135, 8, 7, NULL, NULL, NULL",
    "6, 'money', 6, 8, 6, 19, 2, 4",
    "5, 'float(', 5, NULL, 5, 53, 6, 4",
    "72, 'uniqueidentifier', 72, 16, 72, NULL, NULL, NULL",
    "129, 'char(%) for bit data', 129, NULL, 129, 254, NULL, NULL",
};

// Each kRows entry becomes one INSERT in array order, so type 129 is the row stored last.
void CreateCatalogue(const testdb::TempDatabase& db) {
    db.Declare(
        "CREATE TABLE t_DataTypeInfo (FDataType int NOT NULL PRIMARY KEY, FTypeName varchar(50) NOT NULL, "
        "FActualType int NOT NULL, FActualSize int NULL, FBindType int NOT NULL, FMaxPrecision int NULL, "
        "FMinScale int NULL, FMaxScale int NULL)");
    for (std::string_view row : kRows) {
        db.Run(
            "INSERT INTO t_DataTypeInfo (FDataType, FTypeName, FActualType, FActualSize, FBindType, "
            "FMaxPrecision, FMinScale, FMaxScale) VALUES (" +
            std::string(row) + ")");
    }
}

class TypeCatalogueTest : public testing::Test {
  protected:
    void SetUp() override {
        testdb::IsolateClassRegistry();
        CreateCatalogue(db);
        // The descriptor's DBMS Version is unique to db, so this data source starts without any
        // catalogue loaded by another test.
        ds.SetParseObject(db.Parser());
    }
    static long Count(const std::vector<std::string>& texts, std::string_view text) {
        return std::count(texts.begin(), texts.end(), std::string(text));
    }

    testdb::TempDatabase db;
    CDataSource ds;
};

// The input type, precision and scale, the expected declaration, then the expected out values
// after the call.
struct NameCase {
    std::int32_t type;
    std::int32_t precision, scale;
    std::string text;  // the declaration
    std::int32_t precisionAfter, scaleAfter, actualType, actualSize, bindType;
};

class TypeNames : public TypeCatalogueTest, public testing::WithParamInterface<NameCase> {};

TEST_P(TypeNames, FillPrecisionAndScaleIntoTheDeclaration) {
    const NameCase& c = GetParam();
    // The out arguments start at -1 so that one the call leaves untouched shows up.
    std::int32_t precision = c.precision, scale = c.scale, actualType = -1, actualSize = -1, bindType = -1;
    EXPECT_EQ(ds.GetTypeName(c.type, precision, scale, actualType, actualSize, bindType), c.text);
    EXPECT_EQ(precision, c.precisionAfter);
    EXPECT_EQ(scale, c.scaleAfter);
    EXPECT_EQ(actualType, c.actualType);
    EXPECT_EQ(actualSize, c.actualSize);
    EXPECT_EQ(bindType, c.bindType);
}

// How the templates fill: 'decimal' gets "(18,2)" appended; 'numeric() identity' gets "18,0"
// inside its parentheses; in 'char(%) for bit data' the % becomes the precision; 'float(' gets
// "20,6)" because its minimum scale 6 wins over maximum 4. Types with an FActualSize, such as
// datetime and uniqueidentifier, keep their bare name, zero precision and scale, and report the
// stored size; the others report the precision as their size.
INSTANTIATE_TEST_SUITE_P(Catalogue, TypeNames,
                         testing::Values(NameCase{14, 18, 2, "decimal(18,2)", 18, 2, 131, 18, 131},
                                         NameCase{200, 50, 0, "varchar(50)", 50, 0, 200, 50, 200},
                                         NameCase{139, 18, 0, "numeric(18,0) identity", 18, 0, 131, 18, 131},
                                         NameCase{135, 12, 3, "datetime", 0, 0, 135, 8, 7},
                                         NameCase{72, 5, 1, "uniqueidentifier", 0, 0, 72, 16, 72},
                                         NameCase{6, 10, 6, "money(10,4)", 10, 4, 6, 8, 6},
                                         NameCase{6, 10, 0, "money(10,2)", 10, 2, 6, 8, 6},
                                         NameCase{5, 20, 5, "float(20,6)", 20, 6, 5, 20, 5},
                                         NameCase{129, 10, 0, "char(10) for bit data", 10, 0, 129, 10, 129}));

// Precision 8001 exceeds varchar's FMaxPrecision of 8000, so GetTypeName returns an empty name,
// GetActualType returns 0, and no out argument changes.
TEST_F(TypeCatalogueTest, PrecisionAboveTheMaximumChangesNothing) {
    std::int32_t precision = 8001, scale = 3, actualType = -1, actualSize = -1, bindType = -1;
    EXPECT_EQ(ds.GetTypeName(200, precision, scale, actualType, actualSize, bindType), "");
    EXPECT_EQ(ds.GetActualType(200, 8001, scale, actualSize, bindType), 0);
    EXPECT_EQ(precision, 8001);
    EXPECT_EQ(scale, 3);
    EXPECT_EQ(actualType, -1);
    EXPECT_EQ(actualSize, -1);
    EXPECT_EQ(bindType, -1);
    // At the maximum itself the type answers.
    EXPECT_EQ(ds.GetActualType(200, 8000, scale, actualSize, bindType), 200);
}

struct ActualCase {
    std::int32_t type, precision, scale;
    std::int32_t result, scaleAfter, actualSize, bindType;
};

class ActualTypes : public TypeCatalogueTest, public testing::WithParamInterface<ActualCase> {};

TEST_P(ActualTypes, ClampTheScaleAndReportSizeAndBinding) {
    const ActualCase& c = GetParam();
    std::int32_t scale = c.scale, actualSize = -1, bindType = -1;
    EXPECT_EQ(ds.GetActualType(c.type, c.precision, scale, actualSize, bindType), c.result);
    EXPECT_EQ(scale, c.scaleAfter);
    EXPECT_EQ(actualSize, c.actualSize);
    EXPECT_EQ(bindType, c.bindType);
}

// The last row shows that the result is the row's FActualType, 131 for type 14, not the requested
// type.
INSTANTIATE_TEST_SUITE_P(Catalogue, ActualTypes,
                         testing::Values(ActualCase{6, 10, 6, 6, 4, 8, 6},   // above FMaxScale
                                         ActualCase{6, 10, 0, 6, 2, 8, 6},   // below FMinScale
                                         ActualCase{6, 10, 3, 6, 3, 8, 6},   // inside the bounds
                                         ActualCase{5, 20, 5, 5, 6, 20, 5},  // crossed bounds: minimum wins
                                         ActualCase{200, 50, 7, 200, 7, 50, 200},  // no scale bounds
                                         ActualCase{135, 99, 2, 135, 2, 8,
                                                    7},  // no precision bound, fixed size
                                         ActualCase{14, 18, 2, 131, 2, 18, 131}));

// GetBindType answers FBindType, 7 for datetime, not the type number; a type missing from the
// catalogue throws E_INVALIDARG.
TEST_F(TypeCatalogueTest, BindTypeAndUnknownType) {
    EXPECT_EQ(ds.GetBindType(135), 7);
    std::int32_t scale = 0, size = 0, bind = 0;
    try {
        ds.GetActualType(3, 10, scale, size, bind);
        ADD_FAILURE() << "type 3 is not in the catalogue";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), automation::E_INVALIDARG);
    }
}

// The first call loads the whole table, each type-72 call sends its own query, and the second data
// source is answered from the shared catalogue: three statements in all.
TEST_F(TypeCatalogueTest, LoadsOncePerProcessButRereadsType72) {
    ado::TraceScope trace;
    EXPECT_EQ(ds.GetBindType(200), 200);
    EXPECT_EQ(ds.GetBindType(72), 72);
    EXPECT_EQ(ds.GetBindType(72), 72);

    // Another data source of the same product and version shares the loaded catalogue.
    CDataSource other;
    other.SetParseObject(db.Parser());
    EXPECT_EQ(other.GetBindType(14), 131);

    const auto sent = trace.SentTexts();
    EXPECT_EQ(Count(sent, kLoadAll), 1);
    EXPECT_EQ(Count(sent, kLoad72), 2);
    EXPECT_EQ(sent.size(), 3u);

    // Changes in the table reach type 72 only.
    db.Run("UPDATE t_DataTypeInfo SET FBindType = 99 WHERE FDataType = 72 OR FDataType = 200");
    EXPECT_EQ(ds.GetBindType(72), 99);
    EXPECT_EQ(ds.GetBindType(200), 200);
}

// A different DBMS name loads its own catalogue after the update and so sees 98, while ds keeps
// the 200 it loaded before.
TEST_F(TypeCatalogueTest, AnotherProductVersionHasItsOwnCatalogue) {
    EXPECT_EQ(ds.GetBindType(200), 200);
    db.Run("UPDATE t_DataTypeInfo SET FBindType = 98 WHERE FDataType = 200");
    CDataSource other;
    other.SetParseObject(db.Parser("Another DBMS"));
    EXPECT_EQ(other.GetBindType(200), 98);
    EXPECT_EQ(ds.GetBindType(200), 200);
}

// The empty database has its own version; the failed load is not kept, so once the table exists
// the next request loads it exactly once.
TEST_F(TypeCatalogueTest, FailedLoadPassesOnAndTheNextRequestLoadsAgain) {
    testdb::TempDatabase empty;
    CDataSource early;
    early.SetParseObject(empty.Parser());
    EXPECT_THROW(early.GetBindType(200), ComError);  // no t_DataTypeInfo yet

    CreateCatalogue(empty);
    ado::TraceScope trace;
    EXPECT_EQ(early.GetBindType(200), 200);
    EXPECT_EQ(Count(trace.SentTexts(), kLoadAll), 1);
}

// Requests that arrive while the first load runs wait for it: none of them sees a catalogue that
// lacks a row, and the table is read once.
TEST_F(TypeCatalogueTest, ConcurrentFirstRequestsShareOneLoad) {
    // Process reach records statements sent from every thread, not only the one that made the
    // trace.
    ado::TraceScope trace(ado::TraceScope::Reach::Process);
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    std::vector<std::int32_t> answers(kThreads, -1);
    // Each thread binds its data source first and then spins until go is set, so the first
    // requests overlap.
    std::atomic<bool> go{false};
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            CDataSource mine;
            mine.SetParseObject(db.Parser());
            while (!go) std::this_thread::yield();
            try {
                // Type 129 is inserted last, so a request answered from a partly loaded catalogue
                // would miss it.
                answers[i] = mine.GetBindType(129);  // the row stored last
            } catch (const ComError&) {
                // A failure is recorded as 0 so that it shows in the comparison below instead of
                // ending the thread.
                answers[i] = 0;
            }
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(answers, std::vector<std::int32_t>(kThreads, 129));
    EXPECT_EQ(Count(trace.SentTexts(), kLoadAll), 1);
}

}  // namespace
