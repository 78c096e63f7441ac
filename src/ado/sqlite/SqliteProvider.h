#pragma once
#include "ado/Provider.h"

namespace ado::sqlite {

// The SQLite provider, `Provider=SQLite`. Connection string keys: `Data Source` (the database
// file, created when missing; a `file:` URI is taken as SQLite reads it) and `Busy Timeout` (the
// longest wait for a lock in milliseconds when a command has no time-out of its own; 30000 by
// default). Stateless; any thread.
class SqliteProvider final : public Provider {
  public:
    std::string_view Name() const override { return "SQLite"; }
    std::unique_ptr<Session> Open(const ConnectionString& connectString) override;
};

}  // namespace ado::sqlite
