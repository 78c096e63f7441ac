#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "ado/Connection.h"
#include "ado/ResultSet.h"
#include "automation/Variant.h"

namespace host {

// A host service's connection to the suite's database, opened on the caller's connection string
// through the data-access layer: inside a runtime transaction it enlists like every connection, so
// what a service reads and writes belongs to its caller's transaction. Statements are T-SQL with
// `?` marks for the values. Errors of the data-access layer pass through. One thread at a time.
class SuiteDatabase {
public:
    SuiteDatabase(std::string_view connectString, std::string source);

    std::shared_ptr<const ado::ResultSet> Query(std::string_view text,
                                                std::initializer_list<automation::Variant> values = {});
    // Answers the rows that the statement changed.
    std::int64_t Execute(std::string_view text, std::initializer_list<automation::Variant> values = {});

private:
    std::string source_;
    automation::Ref<ado::Connection> connection_;
};

}  // namespace host
