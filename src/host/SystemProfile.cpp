/*
 * Answers one profile setting per call. The caller's descriptor is parsed for its connection
 * string, a new database connection runs a lookup on category and key, and the first row's value
 * comes back. The dispatch table exposes GetProfile to late-bound callers under three named
 * arguments.
 */
#include "host/SystemProfile.h"

#include "host/CallerDescriptor.h"
#include "host/SuiteDatabase.h"

namespace host {
namespace {

using automation::Args;
using automation::Variant;

constexpr const char* kSource = "QAVBase.SystemProfile";

}  // namespace

Variant SystemProfile::GetProfile(std::string_view descriptor, std::string_view category,
                                  std::string_view key) {
    const CallerDescriptor caller = CallerDescriptor::Parse(descriptor, kSource);
    SuiteDatabase db(caller.ConnectString, kSource);
    const auto rows = db.Query("SELECT FValue FROM t_SystemProfile WHERE FCategory = ? AND FKey = ?",
                               {Variant(category), Variant(key)});
    // When several rows match, the first one returned wins; no row gives Null.
    return rows->RowCount() == 0 ? Variant::Null() : rows->At(0, 0);
}

const automation::DispatchTable& SystemProfile::Dispatch() const {
    // The table is built once, on first use, and every instance shares it; the three arguments are
    // read as text by position.
    static const automation::DispatchTable table = [] {
        using Self = SystemProfile;
        automation::DispatchTable t;
        t.Method<Self>("GetProfile", {{"PropsString"}, {"Category"}, {"Key"}}, [](Self& self, Args& a) {
            return self.GetProfile(automation::ArgString(a, 0), automation::ArgString(a, 1),
                                   automation::ArgString(a, 2));
        });
        return t;
    }();
    return table;
}

}  // namespace host
