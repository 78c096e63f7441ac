/*
 * Runs parameterized statements for a host service on one connection opened at construction, each
 * statement bounded by the same 30-second timeout and tagged with the service's source. Query
 * keeps only the first result set of a batch; Execute keeps only the count of changed rows.
 */
#include "host/SuiteDatabase.h"

#include <span>

#include "automation/ComError.h"

namespace host {
namespace {

// A host service never waits longer than this for a lock.
constexpr std::int32_t kTimeoutSeconds = 30;

}  // namespace

SuiteDatabase::SuiteDatabase(std::string_view connectString, std::string source)
    : source_(std::move(source)), connection_(ado::Connection::New()) {
    // The connection opens in the constructor, so a failed open throws before any statement can
    // run.
    connection_->Open(connectString);
}

std::shared_ptr<const ado::ResultSet> SuiteDatabase::Query(
    std::string_view text, std::initializer_list<automation::Variant> values) {
    // The initializer list is passed as a span over its own storage, which lives only for this
    // call.
    ado::BatchResult result =
        connection_->Run(text, std::span<const automation::Variant>(values.begin(), values.size()),
                         kTimeoutSeconds, source_.c_str());
    // A statement that returns rows is required; a statement with no result set raises E_FAIL
    // instead of answering an empty set.
    if (result.Results.empty())
        throw automation::ComError(automation::E_FAIL, source_,
                                   "The statement returned no result set: " + std::string(text));
    return result.Results.front();
}

std::int64_t SuiteDatabase::Execute(std::string_view text,
                                    std::initializer_list<automation::Variant> values) {
    return connection_
        ->Run(text, std::span<const automation::Variant>(values.begin(), values.size()), kTimeoutSeconds,
              source_.c_str())
        .RecordsAffected;
}

}  // namespace host
