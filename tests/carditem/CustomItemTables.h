#pragma once
// What the maintenance tests read back from the custom item tables: rows as text, the declared
// shape of a value column, and a snapshot of every table that a maintenance call may write, for
// checking that a failed call left the database as it was. Read through the data-access layer,
// so the same checks hold on both backends.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ScratchDatabase.h"
#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "ado/StatementTrace.h"
#include "automation/NamedValues.h"

namespace carditemtest {

// A property container as the clients fill it.
inline automation::Ref<automation::NamedValues> Props(
    std::initializer_list<std::pair<std::string_view, automation::Variant>> entries) {
    auto props = automation::NamedValues::New();
    for (const auto& [key, value] : entries) props->SetValue(key, value);
    return props;
}

// The rows of a query, each as its values in text joined by "|" ("NULL" for Null).
inline std::vector<std::string> Rows(const testsupport::ScratchDatabase& db, std::string_view tsql) {
    auto rs = ado::Recordset::New();
    rs->Open(automation::Variant(tsql), automation::Variant(db.Open()));
    std::vector<std::string> rows;
    const auto& fields = rs->Fields();
    for (; !rs->Eof(); rs->MoveNext()) {
        std::string row;
        for (std::int32_t i = 0; i < fields->Count(); ++i) {
            const automation::Variant& value = fields->Item(automation::Variant(i))->Value();
            if (i > 0) row += '|';
            row += value.IsNull() ? std::string("NULL") : value.ToString();
        }
        rows.push_back(std::move(row));
    }
    rs->Close();
    return rows;
}

// The names of a table's columns in order.
inline std::vector<std::string> ColumnNames(const testsupport::ScratchDatabase& db, std::string_view table) {
    auto rs = ado::Recordset::New();
    rs->Open(automation::Variant("select * from " + std::string(table) + " where 1=2"),
             automation::Variant(db.Open()));
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < rs->Fields()->Count(); ++i)
        names.push_back(rs->Fields()->Item(automation::Variant(i))->Name());
    rs->Close();
    return names;
}

// A column's type as the data-access layer reports it: the ADO type, then the defined size of a
// text ("200(40)") or the precision and scale of a number ("131(18,2)").
inline std::string ColumnShape(const testsupport::ScratchDatabase& db, std::string_view table,
                               std::string_view column) {
    auto rs = ado::Recordset::New();
    rs->Open(
        automation::Variant("select " + std::string(column) + " from " + std::string(table) + " where 1=2"),
        automation::Variant(db.Open()));
    const auto field = rs->Fields()->Item(automation::Variant(std::int32_t{0}));
    std::string shape = std::to_string(static_cast<int>(field->Type()));
    if (field->Type() == ado::adVarChar) shape += "(" + std::to_string(field->DefinedSize()) + ")";
    if (field->Type() == ado::adNumeric)
        shape += "(" + std::to_string(field->Precision()) + "," + std::to_string(field->NumericScale()) + ")";
    rs->Close();
    return shape;
}

// Every row of the tables that the maintenance methods write (definitions, formula rows, value
// tables with their columns, the operation log), one block per table.
inline std::vector<std::string> ItemTablesSnapshot(const testsupport::ScratchDatabase& db) {
    std::vector<std::string> snapshot;
    for (const char* query :
         {"select * from T_FaCardItemDefine order by FID", "select * from T_FaDeviceItemDefine order by FID",
          "select * from T_Fadeprformulaitems order by FName, FType",
          "select * from T_FaCardItem order by FAlterID", "select * from T_FaBalCardItem order by FBalID",
          "select * from T_FaDeviceItem order by FID", "select * from T_FaGroupItem order by FID",
          "select FID, FFunctionID, FKind, FDescription from t_Log order by FID"}) {
        snapshot.emplace_back(query);
        for (auto& row : Rows(db, query)) snapshot.push_back(std::move(row));
    }
    for (const char* table : {"T_FaCardItem", "T_FaBalCardItem", "T_FaDeviceItem"})
        for (const std::string& column : ColumnNames(db, table))
            snapshot.push_back(std::string(table) + "." + column + " " + ColumnShape(db, table, column));
    return snapshot;
}

// The statements that a trace saw, as sent, in order, with their parameter values in text after
// " <- " ("select ... = ? <- Supplier"), so that a test holds texts and values together.
inline std::vector<std::string> SentWithValues(const ado::TraceScope& trace) {
    std::vector<std::string> sent;
    for (const ado::TracedStatement& statement : trace.Statements()) {
        std::string line = statement.Sent;
        for (std::size_t i = 0; i < statement.Parameters.size(); ++i)
            line += (i == 0 ? " <- " : ", ") + statement.Parameters[i].ToString();
        sent.push_back(std::move(line));
    }
    return sent;
}

// The statements the component sent, without those of the platform around it (the access check
// with the caller's rights, the isolation level of each connection, the log server's insert).
inline std::vector<std::string> ComponentStatements(const ado::TraceScope& trace) {
    std::vector<std::string> texts;
    for (auto& text : trace.SentTexts()) {
        const bool platform =
            text.starts_with("SET TRANSACTION ") || text.find("FROM t_User ") != std::string::npos ||
            text.find("FROM t_UserRight ") != std::string::npos || text.starts_with("INSERT INTO t_Log ");
        if (!platform) texts.push_back(std::move(text));
    }
    return texts;
}

// Whether `expected` occur in `sent` in this order (other statements may come between them).
inline ::testing::AssertionResult SentInOrder(const std::vector<std::string>& sent,
                                              const std::vector<std::string>& expected) {
    auto at = sent.begin();
    for (const std::string& statement : expected) {
        at = std::find(at, sent.end(), statement);
        if (at == sent.end()) {
            auto failure = ::testing::AssertionFailure()
                           << "not sent (in this order): " << statement << "\nsent:";
            for (const std::string& s : sent) failure << "\n  " << s;
            return failure;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace carditemtest
