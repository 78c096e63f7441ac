#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "automation/NamedValues.h"
#include "builder/CommandBuilder.h"

namespace dozud {

class CDataSource;

// Operations on the definition rows of custom items that the maintenance methods share. `card`
// picks the kind: true for card items (T_FaCardItemDefine), false for maintenance-bill items
// (T_FaDeviceItemDefine). Stateless free functions; each opens what it needs from the call's data
// source and is used on the calling thread only.

// Whether a definition of the kind already has this display name (compared as the database
// compares texts). The name travels as a parameter of the count, so any text is safe to ask about.
// Runs on a new connection from `dataSource`; ADO failures pass unchanged.
bool ShowNameExists(const CDataSource& dataSource, std::string_view showName, bool card);

// A command builder for the definition table of the kind, created with a clone of `values` as its
// fields (the caller's container is not changed) and a new connection from `dataSource`. When
// `values` is given, the definition columns are described in this order, none required and none
// with a default: FShowName (adVarChar 80); FType, FSize, FScale, FBasic, FGather, FMulti,
// FItemClassID, FFull (adInteger); for card items also FShowName_Cht and FShowName_En
// (adVarChar 255). Only those of them present in `values` are written. The caller owns the builder.
std::unique_ptr<CommandBuilder> CreateDefineBuilder(const std::shared_ptr<CDataSource>& dataSource,
                                                    const automation::Ref<automation::NamedValues>& values,
                                                    bool card);

// The type code under "FType" of a definition's values; the container's error when it is absent,
// ChangeType's when it is not a number.
std::int32_t DefinedType(const automation::NamedValues& values);

// One of the integer options (FType … FFull) checked and converted as the definition builder
// checks it before it writes the row (CheckVariant with the option's type): Empty or Null give
// Null, or errFieldRequired when `required`; a value that is no number raises errTypeMismatch, one
// beyond 32 bits errOverflow; source kCheckVariantSource, the description naming the option. So a
// value that reaches SQL before the builder runs is refused exactly as the builder refuses it.
automation::Variant CheckedOption(std::string_view name, automation::Variant value, bool required);

// The SQL type of the value column that a definition's values ask for: ColumnTypeText of the code
// under "FType", with "FSize" and "FScale" for the types that use them. Those two become part of a
// DDL statement, so they are written only as 32-bit integers in decimal, after CheckedOption: an
// absent, Empty or Null one gives no text (the database then refuses the column), any other
// refusal is CheckedOption's.
std::string DefinedColumnType(const automation::NamedValues& values);

}  // namespace dozud
