// The capability cache of CDataSource: what the data provider reports about the database product,
// and the stored procedures that t_SupportedProc lists, kept per product and version in the
// shared property group <DBMS Name><DBMS Version>"DataSource".
//
// The cache is loaded once per process and group: the first request that finds it not loaded
// ("Connected" not true) loads it while other requests wait for that load (LoadGate) and then read
// what it stored. A load that fails leaves "Connected" unset, and the next request loads again.
#include <array>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "complus/SharedPropertyGroup.h"
#include "data/CDataSource.h"
#include "data/CacheGroup.h"
#include "frame/CParse.h"

namespace dozud {

using automation::NamedValues;
using automation::Variant;

namespace {

constexpr std::string_view kGroupSuffix = "DataSource";

// Runs one step of the load with its failure ignored.
template <class Step>
void Tolerant(Step step) {
    try {
        step();
    } catch (const automation::ComError&) {
        // A provider property that cannot be read or stored never fails the load.
    }
}

bool IsTrue(const Variant& value) {
    return value.Holds<bool>() && value.Get<bool>();
}

// How a descriptive capability is stored: its provider value with the default for Null or Empty.
enum class Stored { Text, FlagAsReported, YesNo };

struct Descriptive {
    std::string_view cacheName;
    std::string_view providerName;
    Stored stored;
};

constexpr std::array kDescriptive{
    Descriptive{"DBMSName", "DBMS Name", Stored::Text},
    Descriptive{"DBMSVersion", "DBMS Version", Stored::Text},
    Descriptive{"MultipleResults", "Multiple Results", Stored::FlagAsReported},
    Descriptive{"LikeEscapeClause", "Like Escape Clause", Stored::YesNo},
    Descriptive{"IEF", "Integrity Enhancement Facility", Stored::FlagAsReported},
};

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kFunctionGroups{{
    {"NumericFunctions", "Numeric Functions"},
    {"StringFunctions", "String Functions"},
    {"SystemFunctions", "System Functions"},
    {"DateTimeFunctions", "Time/Date Functions"},
}};

Variant WithDefault(Stored stored, const Variant& reported) {
    const bool absent = reported.IsNull() || reported.IsEmpty();
    switch (stored) {
        case Stored::Text:
            return absent ? Variant(std::string()) : Variant(reported.ToString());
        case Stored::FlagAsReported:
            return absent ? Variant(false) : reported;
        case Stored::YesNo:
            return Variant(!absent && reported.IsString() && reported.Get<std::string>() == "Y");
    }
    return reported;
}

// The provider's value of a connection property; Empty when the provider lacks it.
Variant ProviderValue(ado::Connection& cn, std::string_view name) {
    Variant value;
    Tolerant([&] { value = cn.Properties()->Item(Variant(name))->Value(); });
    return value;
}

automation::Ref<complus::SharedProperty> Property(complus::SharedPropertyGroup& group,
                                                  std::string_view name) {
    bool exists = false;
    return group.CreateProperty(std::string(name), exists);
}

}  // namespace

bool CDataSource::LoadCapabilities(bool raise) const {
    try {
        const auto cn = ado::Connection::New();
        cn->Open(Parse().ConStr(), "", "");
        const CacheGroup cache = OpenCacheGroup(CacheGroupName(Parse(), kGroupSuffix));
        complus::SharedPropertyGroup& group = *cache.group;

        Tolerant([&] { cn->Properties()->Refresh(); });
        for (const Descriptive& item : kDescriptive) {
            Tolerant([&] {
                Property(group, item.cacheName)
                    ->PutValue(WithDefault(item.stored, ProviderValue(*cn, item.providerName)));
            });
        }
        for (const auto& names : kFunctionGroups) {
            Tolerant([&] {
                const auto& [cacheName, providerName] = names;
                const auto property = Property(group, cacheName);
                const Variant reported = cn->Properties()->Item(Variant(providerName))->Value();
                property->PutValue(reported);
            });
        }

        const auto procedures = NamedValues::New();
        const auto rs = ado::Recordset::New();
        rs->Open(Variant("SELECT FProcName FROM t_SupportedProc"), Variant(cn), ado::adOpenForwardOnly,
                 ado::adLockReadOnly, ado::adCmdText);
        while (!rs->Eof()) {
            procedures->SetValue(rs->Fields()->Item(Variant("FProcName"))->Value().ToString(), Variant(true));
            rs->MoveNext();
        }
        rs->Close();
        Property(group, "SupportedProc")->PutValue(Variant(procedures));
        Property(group, "ConnectString")->PutValue(Variant(Parse().ConStr()));
        Property(group, "Connected")->PutValue(Variant(true));
        cn->Close();
        return true;
    } catch (const automation::ComError&) {
        if (raise) throw;
        return false;
    }
}

Variant CDataSource::GetCapability(std::string_view name, bool raise) const {
    const CacheGroup cache = OpenCacheGroup(CacheGroupName(Parse(), kGroupSuffix));
    const auto connected = Property(*cache.group, "Connected");
    const bool loaded = IsTrue(connected->Value()) || cache.gate.LoadOnce([&] {
        return IsTrue(connected->Value()) || LoadCapabilities(raise);
    });
    if (!loaded) return {};
    return cache.group->Property(std::string(name))->Value();
}

std::string CDataSource::DBMSVersion() const {
    return GetCapability("DBMSVersion", false).ToString();
}
bool CDataSource::MultipleResults() const {
    return GetCapability("MultipleResults", false).ToBool();
}
bool CDataSource::LikeEscapeClause() const {
    return GetCapability("LikeEscapeClause", false).ToBool();
}
bool CDataSource::IEF() const {
    return GetCapability("IEF", false).ToBool();
}
std::int32_t CDataSource::NumericFunctions() const {
    return GetCapability("NumericFunctions", false).ToInt32();
}
std::int32_t CDataSource::StringFunctions() const {
    return GetCapability("StringFunctions", false).ToInt32();
}
std::int32_t CDataSource::SystemFunctions() const {
    return GetCapability("SystemFunctions", false).ToInt32();
}
std::int32_t CDataSource::DateTimeFunctions() const {
    return GetCapability("DateTimeFunctions", false).ToInt32();
}

bool CDataSource::ProcSupported(std::string_view ProcName) const {
    const auto procedures = GetCapability("SupportedProc", true).As<NamedValues>();
    return procedures && procedures->Lookup(ProcName);
}

}  // namespace dozud
