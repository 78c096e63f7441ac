#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "automation/NamedValues.h"
#include "automation/Variant.h"

namespace ado {
class Connection;
}
namespace complus {
class SharedPropertyGroup;
}

namespace dozud {

class CParse;

// The source of the errors that the data source raises itself.
inline constexpr std::string_view kDataSourceSource = "DozUdCardItem.CDataSource";

// The component's door to the database for one call: bound to the call's descriptor parser, it
// opens a new, configured ADO connection on every request (the caller owns it), answers
// questions about the database product, turns a connection's ADO errors into one report, and
// answers from the process-wide caches of the database's data type catalogue and capabilities
// (shared property groups named after the product and version, loaded once per process).
//
// Owned by the public object of the call, which shares the parser with it. One call on one thread
// uses it; the caches behind it are safe for any thread.
class CDataSource {
  public:
    // --- bound descriptor and connections ---

    // The descriptor of the call; set right after creation, before any other use.
    const std::shared_ptr<CParse>& ParseObject() const { return parseObject_; }
    void SetParseObject(std::shared_ptr<CParse> parseObject) { parseObject_ = std::move(parseObject); }
    // The bound parser; error 91 when ParseObject has not been set.
    const CParse& Parse() const;

    // True when the call only reads: its connections read uncommitted data (as far as the
    // backend can: SQLite readers never see another session's uncommitted writes, they read the
    // last committed state either way). False: they read committed data.
    void SetbIsReadOnly(bool NewValue) { bIsReadOnly_ = NewValue; }

    // A new open connection on ConnectString, with the isolation level of bIsReadOnly, client-side
    // cursors and no command time-out. Every read opens another one. ADO failures pass unchanged.
    automation::Ref<ado::Connection> Connection() const;

    std::string ConnectString() const;  // the descriptor's "ConnectString"
    std::string DBMSName() const;       // the descriptor's "DBMS Name"
    // True when DBMSName is "Oracle" exactly (case counts).
    bool IsOracle() const;

    // Reports the errors that ADO holds for `cn`: true when the classifier
    // "RIRerurAzeruz.CheckADOError" counts one of them as an error (the classifier is created
    // only for a non-empty list; a classifier that cannot be created counts as an error itself).
    // With `bRaiseError`, raises the first such error's number with a report of every error of
    // the list (and the creation failure, if any) as description and no source.
    bool HasADOError(const automation::Ref<ado::Connection>& cn, bool bRaiseError) const;

    // --- capabilities of the database product (cache group <name><version>"DataSource") ---

    std::string DBMSVersion() const;
    bool MultipleResults() const;
    bool LikeEscapeClause() const;
    bool IEF() const;
    std::int32_t NumericFunctions() const;
    std::int32_t StringFunctions() const;
    std::int32_t SystemFunctions() const;
    std::int32_t DateTimeFunctions() const;
    // Whether t_SupportedProc lists the procedure. A failed load is raised.
    bool ProcSupported(std::string_view ProcName) const;

    // --- data type catalogue (cache group <name><version>"DataTypeInfo") ---

    // Reads the rows of t_DataTypeInfo (all of them for 0, else the one of that type) into the
    // group's properties at the position of each row's FDataType, as row dictionaries.
    void LoadDataTypeInfo(const automation::Ref<complus::SharedPropertyGroup>& spmGroup,
                          std::int32_t lDataTypeID) const;
    // The declaration text of a type with precision and scale filled in, or "" when Precision is
    // above the type's maximum (then no argument changes). Clamps nScale to the type's bounds, and
    // sets ActualType, ActualSize and BindType; for a type without precision, Precision and nScale
    // become 0.
    std::string GetTypeName(std::int32_t lDataTypeID, std::int32_t& Precision, std::int32_t& nScale,
                            std::int32_t& ActualType, std::int32_t& ActualSize, std::int32_t& BindType) const;
    // The type number to use for a type, or 0 when Precision is above the type's maximum (then no
    // argument changes). Clamps nScale and sets ActualSize (the type's fixed size, else Precision)
    // and BindType.
    std::int32_t GetActualType(std::int32_t lDataTypeID, std::int32_t Precision, std::int32_t& nScale,
                               std::int32_t& ActualSize, std::int32_t& BindType) const;
    std::int32_t GetBindType(std::int32_t lDataTypeID) const;

  private:
    // The catalogue row of a type, loading the catalogue on the process's first request.
    automation::Ref<automation::NamedValues> GetTypeCache(std::int32_t lDataTypeID) const;
    // A capability from the cache, loading it when it is not loaded yet; Empty after a failed
    // load that is not raised.
    automation::Variant GetCapability(std::string_view name, bool raise) const;
    bool LoadCapabilities(bool raise) const;

    std::shared_ptr<CParse> parseObject_;
    bool bIsReadOnly_ = false;
};

}  // namespace dozud
