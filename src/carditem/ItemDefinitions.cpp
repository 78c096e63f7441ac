/*
 * Gathers the definition-row work that item creation and update both need: a parameterised count
 * of display names, a command builder over the kind's definition table, and the type code and size
 * options that become a value column's SQL type. Options reach DDL text only after CheckedOption
 * has converted them to 32-bit integers.
 */
#include "carditem/ItemDefinitions.h"

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/DataTypeEnum.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Parameters.h"
#include "ado/Recordset.h"
#include "builder/ValueChecks.h"
#include "carditem/CustomItemModel.h"
#include "carditem/MaintenanceCommands.h"
#include "data/CDataSource.h"

namespace dozud {

using automation::Variant;

namespace {

// The ADO type of the integer options of a definition, as the builder describes them.
constexpr ado::DataTypeEnum kOptionType = ado::adInteger;

// FSize or FScale of a definition as it goes into a column declaration: the checked value in
// decimal, or nothing when there is none.
std::string IntegerText(const automation::NamedValues& values, std::string_view key) {
    Variant value;
    // An absent key returns before any check, giving the same empty text as Null.
    if (!values.Lookup(key, &value)) return {};
    value = CheckedOption(key, std::move(value), /*required=*/false);
    // Only a checked integer is printed, so e.g. 18 becomes "18" and nothing else from the caller
    // enters the statement.
    return value.IsNull() ? std::string() : std::to_string(value.ToInt32());
}

}  // namespace

bool ShowNameExists(const CDataSource& dataSource, std::string_view showName, bool card) {
    const auto command = NewTextCommand(dataSource.Connection());
    command->SetCommandText(card ? "select Count(*) from T_FACardItemDefine where FShowName = ?"
                                 : "select Count(*) from T_FADeviceItemDefine  where FShowName = ?");
    AppendInput(*command, ado::adVarChar, Variant(showName));
    auto rs = ado::Recordset::New();
    rs->Open(Variant(command), Variant::Missing());
    // A Count(*) query returns one row, so the first field is read without testing Eof.
    const bool exists = rs->Fields()->Item(Variant(std::int32_t{0}))->Value().ToInt32() > 0;
    rs->Close();
    return exists;
}

std::unique_ptr<CommandBuilder> CreateDefineBuilder(const std::shared_ptr<CDataSource>& dataSource,
                                                    const automation::Ref<automation::NamedValues>& values,
                                                    bool card) {
    auto builder = std::make_unique<CommandBuilder>();
    builder->InitClassDataEnv(dataSource);
    builder->Create(card ? kCardTables.definition : kDeviceTables.definition, values);
    // Without values the builder is returned with no fields described.
    if (!values) return builder;

    builder->DescribField("FShowName", ado::adVarChar, kShowNameSize, false);
    for (const char* option :
         {"FType", "FSize", "FScale", "FBasic", "FGather", "FMulti", "FItemClassID", "FFull"})
        builder->DescribField(option, kOptionType, 0, false);
    if (card) {
        builder->DescribField("FShowName_Cht", ado::adVarChar, kShowNameLanguageSize, false);
        builder->DescribField("FShowName_En", ado::adVarChar, kShowNameLanguageSize, false);
    }
    return builder;
}

Variant CheckedOption(std::string_view name, Variant value, bool required) {
    // Checking against kOptionType, the type the builder describes the options with, keeps this
    // check and the builder's in step.
    CheckVariant(name, value, VarTypeOfDataType(kOptionType), 0, required);
    return value;
}

std::int32_t DefinedType(const automation::NamedValues& values) {
    return values.Value("FType").ToInt32();
}

std::string DefinedColumnType(const automation::NamedValues& values) {
    const std::int32_t type = DefinedType(values);
    // Only number and text read FSize and FScale; e.g. type 2 gives " Datetime" whatever FSize
    // holds, while type 1 with FSize 50 gives " Varchar(50)".
    if (type != kTypeNumber && type != kTypeText) return ColumnTypeText(type, {}, {});
    return ColumnTypeText(type, IntegerText(values, "FSize"), IntegerText(values, "FScale"));
}

}  // namespace dozud
