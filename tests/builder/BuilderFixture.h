#pragma once
// A fresh database per test (on the run's backend) with what the command builder reads: the data type catalogue
// (t_DataTypeInfo), the capability table, the system profile that says who numbers new rows, and
// two item tables, one keyed by the number service and one numbered by the database. The suite's
// number and profile services are the real ones, registered as local classes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RaisedBy.h"
#include "TempDatabase.h"
#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "ado/StatementTrace.h"
#include "automation/ComError.h"
#include "automation/NamedValues.h"
#include "builder/CommandBuilder.h"
#include "complus/ClassRegistry.h"
#include "data/CDataSource.h"
#include "host/SqliteNumberCounters.h"
#include "host/SystemProfile.h"
#include "host/TakeNumber.h"

namespace buildertest {

using automation::ComError;
using automation::Variant;

using testsupport::RaisedBy;

inline Variant Int(std::int32_t v) {
    return Variant(v);
}

class BuilderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testdb::IsolateClassRegistry();
        complus::RegisterLocalClass(
            std::string(host::TakeNumber::kProgID),
            {complus::TransactionAttribute::NotSupported, complus::ThreadingModel::Both},
            [] { return std::make_shared<host::TakeNumber>(); });
        complus::RegisterLocalClass(std::string(host::SystemProfile::kProgID),
                                    {complus::TransactionAttribute::None, complus::ThreadingModel::Both},
                                    [] { return std::make_shared<host::SystemProfile>(); });
        Sql("CREATE TABLE t_DataTypeInfo (FDataType int NOT NULL PRIMARY KEY, FTypeName varchar(80) NOT "
            "NULL, "
            "FActualType int NOT NULL, FActualSize int NULL, FBindType int NOT NULL, FMaxPrecision int NULL, "
            "FMinScale int NULL, FMaxScale int NULL)");
        // ADO type numbers: 2 adSmallInt, 3 adInteger, 5 adDouble, 7 adDate, 11 adBoolean, 14 adDecimal,
        // 20 adBigInt, 131 adNumeric, 200 adVarChar, 204 adVarBinary.
        Sql("INSERT INTO t_DataTypeInfo (FDataType, FTypeName, FActualType, FActualSize, FBindType, "
            "FMaxPrecision, "
            "FMinScale, FMaxScale) VALUES "
            "(2, 'smallint', 2, 2, 2, NULL, NULL, NULL), (3, 'int', 3, 4, 3, NULL, NULL, NULL), "
            "(5, 'float', 5, 8, 5, NULL, NULL, NULL), (7, 'datetime', 135, 16, 135, NULL, NULL, NULL), "
            "(11, 'bit', 11, 2, 11, NULL, NULL, NULL), (14, 'decimal', 131, NULL, 131, 38, 0, 38), "
            "(20, 'bigint', 20, 8, 20, NULL, NULL, NULL), (131, 'numeric', 131, NULL, 131, 38, 0, 38), "
            "(200, 'varchar', 200, NULL, 200, 8000, NULL, NULL), (204, 'varbinary', 204, NULL, 204, 8000, "
            "NULL, NULL)");
        Sql("CREATE TABLE t_SupportedProc (FProcName varchar(80) NOT NULL)");
        Sql("CREATE TABLE t_SystemProfile (FCategory varchar(30) NOT NULL, FKey varchar(30) NOT NULL, "
            "FValue varchar(255) NULL, FDescription varchar(255) NULL)");
        Sql("INSERT INTO t_SystemProfile (FCategory, FKey, FValue) VALUES ('Base', 'AutoNumbers', '0')");
        Sql("CREATE TABLE T_Item (FID int NOT NULL PRIMARY KEY, FShowName varchar(80) NULL, FType int NULL, "
            "FSize int NULL, FAmount decimal(18,2) NULL, FNote varchar(255) NULL)");
        // Numbered by the database.
        Sql("CREATE TABLE T_Auto (FID Integer PRIMARY KEY AUTOINCREMENT, FShowName varchar(80) NULL, "
            "FType int NULL, FNote varchar(255) NOT NULL DEFAULT 'n')");
        SeedItems();
        dataSource = std::make_shared<dozud::CDataSource>();
        dataSource->SetParseObject(db.Parser());
    }

    void TearDown() override {
        complus::UnregisterLocalClass(host::TakeNumber::kProgID);
        complus::UnregisterLocalClass(host::SystemProfile::kProgID);
        ForgetNumbers();
    }

    // The item tables as every test starts: T_Item holds FID 1 ('Old', type 0, size 10) and FID 2
    // ('Other', type 5); T_Auto is empty; the number service has handed out nothing; the number
    // service numbers new rows.
    void SeedItems() {
        Sql("DELETE FROM T_Item");
        Sql(db.IsPostgres() ? "TRUNCATE T_Auto RESTART IDENTITY" : "DELETE FROM T_Auto; DELETE FROM sqlite_sequence");
        Sql("INSERT INTO T_Item (FID, FShowName, FType, FSize) VALUES (1, 'Old', 0, 10)");
        Sql("INSERT INTO T_Item (FID, FShowName, FType, FSize) VALUES (2, 'Other', 5, 20)");
        SetAutoNumbers(false);
        ForgetNumbers();
    }

    // Removes the number service's counters of the database.
    void ForgetNumbers() {
        if (db.IsPostgres())
            Sql("DROP TABLE IF EXISTS t_NumberCounter");
        else
            std::filesystem::remove(host::SqliteNumberCounters::CountersFileOf(db.Path()));
    }

    // Runs the backend's own SQL directly, outside the data-access layer: the fixture's tables
    // (declared as ScratchDatabase::Declare takes them) and rows.
    void Sql(const std::string& sql) const { db.Declare(sql); }

    // Whether the system profile says that the database numbers new rows.
    void SetAutoNumbers(bool on) {
        Sql(std::string("UPDATE t_SystemProfile SET FValue = '") + (on ? "1" : "0") +
            "' WHERE FCategory = 'Base' AND FKey = 'AutoNumbers'");
    }

    // A builder on `table` with the item columns described: FShowName (varchar 80), FType and FSize
    // (int), FAmount (decimal), FNote (varchar 255); none required.
    std::unique_ptr<dozud::CommandBuilder> ItemBuilder(const std::string& table,
                                                       const automation::Ref<automation::NamedValues>& values,
                                                       const Variant& connection = Variant::Missing()) {
        auto builder = std::make_unique<dozud::CommandBuilder>();
        builder->InitClassDataEnv(dataSource);
        builder->Create(table, values, connection);
        builder->DescribField("FShowName", 200, 80, false);
        builder->DescribField("FType", 3, 0, false);
        if (table == "T_Item") {
            builder->DescribField("FSize", 3, 0, false);
            builder->DescribField("FAmount", 14, 0, false);
        }
        builder->DescribField("FNote", 200, 255, false);
        return builder;
    }

    // The rows of a query on a connection of its own, each value as ADO gives it.
    std::vector<std::vector<Variant>> Rows(const std::string& sql) const {
        const auto cn = ado::Connection::New();
        cn->Open(db.ConnectString());
        const auto rs = cn->Execute(sql);
        std::vector<std::vector<Variant>> rows;
        for (; !rs->Eof(); rs->MoveNext()) {
            std::vector<Variant> row;
            for (std::int32_t i = 0; i < rs->Fields()->Count(); ++i)
                row.push_back(rs->Fields()->Item(Variant(i))->Value());
            rows.push_back(std::move(row));
        }
        cn->Close();
        return rows;
    }
    Variant Scalar(const std::string& sql) const { return Rows(sql).at(0).at(0); }

    testdb::TempDatabase db;
    std::shared_ptr<dozud::CDataSource> dataSource;
};

// The statements of a trace that name `table`, as sent, with their parameter values: what the
// builder sent, without the services' own statements and the connection set-up.
struct Sent {
    std::string text;
    std::vector<Variant> parameters;
    friend bool operator==(const Sent&, const Sent&) = default;
};

inline std::vector<Sent> SentOn(const ado::TraceScope& trace, const std::string& table) {
    std::vector<Sent> sent;
    for (const auto& s : trace.Statements())
        if (s.Sent.find(table) != std::string::npos) sent.push_back({s.Sent, s.Parameters});
    return sent;
}

inline std::ostream& operator<<(std::ostream& out, const Sent& s) {
    out << '"' << s.text << "\" [";
    for (const auto& p : s.parameters) out << ' ' << (p.IsNull() ? std::string("NULL") : p.ToString());
    return out << " ]";
}

}  // namespace buildertest
