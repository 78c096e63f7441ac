/*
 * Keeps the C++ stored procedures in one process-wide map whose names compare without regard to
 * ASCII case, with each access under one mutex. It also gives a procedure's call object its
 * argument lookup, its return-value setting and SQL execution on the caller's session.
 */
#include "ado/StoredProcedures.h"

#include <map>
#include <mutex>

#include "ado/AdoError.h"
#include "ado/Batch.h"
#include "automation/NoCase.h"

namespace ado {
namespace {

// Transparent, so find can take a std::string_view without building a key string; "GetOrder" and
// "getorder" are the same key.
struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        return automation::LowerAscii(a) < automation::LowerAscii(b);
    }
};

struct Procedures {
    std::mutex mutex;
    std::map<std::string, StoredProcedure, NoCaseLess> byName;
};

Procedures& TheProcedures() {
    static Procedures procedures;
    return procedures;
}

}  // namespace

// Return-value parameters are skipped while counting: with parameters [return value, @a, @b],
// index 1 gives @b and index 2 raises the error.
ProcedureParameter& ProcedureCall::Argument(std::size_t index) {
    for (auto& p : parameters_) {
        if (p.Direction == adParamReturnValue) continue;
        if (index-- == 0) return p;
    }
    RaiseAdoError(adErrItemNotFound, "ADODB.Parameters");
}

// With no return-value parameter the value is dropped.
void ProcedureCall::SetReturnValue(automation::Variant value) {
    for (auto& p : parameters_) {
        if (p.Direction == adParamReturnValue) {
            p.Value = std::move(value);
            return;
        }
    }
}

BatchResult ProcedureCall::Execute(std::string_view text, std::span<const automation::Variant> values) {
    return RunBatch(session_, text, values);
}

void StoredProcedureRegistry::Register(std::string name, StoredProcedure procedure) {
    Procedures& p = TheProcedures();
    std::lock_guard lock(p.mutex);
    p.byName.insert_or_assign(std::move(name), std::move(procedure));
}

void StoredProcedureRegistry::Unregister(std::string_view name) {
    Procedures& p = TheProcedures();
    std::lock_guard lock(p.mutex);
    if (auto it = p.byName.find(name); it != p.byName.end()) p.byName.erase(it);
}

// Returns a copy of the function, so the caller runs the procedure after the lock is released.
std::optional<StoredProcedure> StoredProcedureRegistry::Find(std::string_view name) {
    Procedures& p = TheProcedures();
    std::lock_guard lock(p.mutex);
    auto it = p.byName.find(name);
    if (it == p.byName.end()) return std::nullopt;
    return it->second;
}

}  // namespace ado
