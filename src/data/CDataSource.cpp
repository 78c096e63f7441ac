/*
 * Implements the per-call database access of CDataSource. Every accessor goes through Parse, which
 * raises when no parser is bound, so SetParseObject must come before ConnectString, DBMSName,
 * IsOracle or Connection. Connection builds and configures a fresh ADO connection on each request.
 * HasADOError walks a connection's error list, asks a COM classifier which entries count as
 * errors, and collects every entry into one report with CR LF line ends.
 */
#include "data/CDataSource.h"

#include "ado/Connection.h"
#include "automation/ComError.h"
#include "complus/Activation.h"
#include "frame/CParse.h"

namespace dozud {

using automation::ComError;
using automation::Variant;

namespace {

constexpr std::string_view kClassifierProgId = "RIRerurAzeruz.CheckADOError";
constexpr std::string_view kCrLf = "\r\n";

// Labels carry their own colon and no space, so label "Number:" with value 5 adds "Number:5\r\n".
void AppendLine(std::string& report, std::string_view label, std::string_view value) {
    report += label;
    report += value;
    report += kCrLf;
}

}  // namespace

const CParse& CDataSource::Parse() const {
    if (!parseObject_) {
        throw ComError(automation::errObjectNotSet, std::string(kDataSourceSource),
                       "Object variable not set: the data source has no ParseObject");
    }
    return *parseObject_;
}

std::string CDataSource::ConnectString() const {
    return Parse().ConStr();
}

std::string CDataSource::DBMSName() const {
    return Parse().ConDBMSName();
}

bool CDataSource::IsOracle() const {
    return DBMSName() == "Oracle";
}

automation::Ref<ado::Connection> CDataSource::Connection() const {
    auto cn = ado::Connection::New();
    cn->Open(ConnectString(), "", "");
    cn->Execute(bIsReadOnly_ ? "SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"
                             : "SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
    cn->SetCursorLocation(ado::adUseClient);
    cn->SetCommandTimeout(0);
    return cn;
}

bool CDataSource::HasADOError(const automation::Ref<ado::Connection>& cn, bool bRaiseError) const {
    const auto& errors = cn->Errors();
    const std::int32_t count = errors->Count();
    // An empty list returns here, before the classifier is created, so a connection without errors
    // costs no COM activation.
    if (count == 0) return false;

    std::string report;
    bool found = false;
    std::int32_t number = 0;
    automation::ObjectRef classifier;
    try {
        classifier = complus::CreateObject(kClassifierProgId);
    } catch (const ComError& e) {
        // A classifier that cannot be made is itself the error to report.
        number = e.Number();
        AppendLine(report, "Number:", std::to_string(number));
        AppendLine(report, "Description:", e.Description());
        found = true;
    }

    for (std::int32_t i = 0; i < count; ++i) {
        const automation::Ref<ado::Error> error = errors->Item(Variant(i));
        // Only the first entry the classifier accepts sets number. Once found is true, which also
        // happens when creation failed, the classifier is never called again, so an unset
        // classifier is not used.
        if (!found && classifier->Call("IsError", {Variant(error)}).ToBool()) {
            number = error->Number();
            found = true;
        }
        AppendLine(report, "Number:", std::to_string(error->Number()));
        AppendLine(report, "Source:", error->Source());
        AppendLine(report, "Description:", error->Description());
        AppendLine(report, "NativeError:", std::to_string(error->NativeError()));
        AppendLine(report, "SQLState:", error->SQLState());
    }

    // Raised with an empty source; the report lists every entry, not only the one whose number is
    // raised.
    if (found && bRaiseError) throw ComError(number, "", report);
    return found;
}

}  // namespace dozud
