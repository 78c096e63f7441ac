/*
 * Hands out the next number of a table's counter to a late-bound caller. The descriptor gives the
 * connection string, NumberCounters supplies the counter for that database, and Next answers the
 * number for the table, seed and increment.
 */
#include "host/TakeNumber.h"

#include "host/CallerDescriptor.h"
#include "host/NumberCounters.h"

namespace host {
namespace {

using automation::Args;
using automation::Variant;

constexpr const char* kSource = "QAVBase.TakeNumber";

}  // namespace

std::int32_t TakeNumber::GetNextNumber(std::string_view descriptor, std::string_view table, std::int32_t seed,
                                       std::int32_t increment) {
    const CallerDescriptor caller = CallerDescriptor::Parse(descriptor, kSource);
    // Nothing is held between calls; the counter is looked up again on each call by connection
    // string.
    return NumberCounters::For(caller.ConnectString, kSource)->Next(table, seed, increment);
}

const automation::DispatchTable& TakeNumber::Dispatch() const {
    static const automation::DispatchTable table = [] {
        using Self = TakeNumber;
        automation::DispatchTable t;
        // Seed and Increment default to 1 when the caller leaves them out, so a call with only the
        // descriptor and table name uses seed 1 and increment 1.
        t.Method<Self>(
            "GetNextNumber",
            {{"PropsString"},
             {"TableName", true},
             {"Seed", true, true, Variant(1)},
             {"Increment", true, true, Variant(1)}},
            [](Self& self, Args& a) {
                return Variant(self.GetNextNumber(automation::ArgString(a, 0), automation::ArgString(a, 1),
                                                  automation::ArgInt32(a, 2), automation::ArgInt32(a, 3)));
            });
        return t;
    }();
    return table;
}

}  // namespace host
