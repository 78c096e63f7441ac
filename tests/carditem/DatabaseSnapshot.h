#pragma once
// Everything a call could change in a test database, read with the backend's own SQL outside the
// data-access layer: the declaration of every table, column and index, and every row of every
// table (rows sorted, so that only content counts). Two equal snapshots mean an unchanged database.
#include <algorithm>
#include <string>
#include <vector>

#include "ScratchDatabase.h"

namespace carditemtest {

inline std::vector<std::string> DatabaseSnapshot(const testsupport::ScratchDatabase& db) {
    const auto joined = [](const std::vector<std::string>& row) {
        std::string text;
        for (const std::string& value : row) text += value + "|";
        return text;
    };
    std::vector<std::string> snapshot;
    const auto tables =
        db.IsPostgres()
            ? db.Rows(
                  "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                  "AND table_type = 'BASE TABLE' ORDER BY 1")
            : db.Rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY 1");
    const auto schema =
        db.IsPostgres()
            ? db.Rows(
                  "SELECT table_name, column_name, data_type, character_maximum_length, numeric_precision, "
                  "numeric_scale, is_nullable, column_default FROM information_schema.columns "
                  "WHERE table_schema = current_schema() ORDER BY 1, 2")
            : db.Rows("SELECT type, name, sql FROM sqlite_master ORDER BY 1, 2");
    for (const auto& row : schema) snapshot.push_back(joined(row));
    if (db.IsPostgres())
        for (const auto& row : db.Rows("SELECT indexname, indexdef FROM pg_indexes "
                                       "WHERE schemaname = current_schema() ORDER BY 1"))
            snapshot.push_back(joined(row));
    for (const auto& table : tables) {
        snapshot.push_back("table " + table.at(0));
        std::vector<std::string> rows;
        for (const auto& row : db.Rows("SELECT * FROM \"" + table.at(0) + "\"")) rows.push_back(joined(row));
        std::sort(rows.begin(), rows.end());
        snapshot.insert(snapshot.end(), rows.begin(), rows.end());
    }
    return snapshot;
}

}  // namespace carditemtest
