#pragma once
#include <memory>

#include "ado/RecordCursor.h"
#include "automation/Object.h"

namespace ado {

// ADO's Field object: one column of an open recordset; Value reads the current row. Its default
// member is Value. One thread at a time (the recordset's).
class Field final : public automation::Object {
  public:
    Field(std::shared_ptr<RecordCursor> cursor, std::size_t column)
        : cursor_(std::move(cursor)), column_(column) {}

    const std::string& Name() const;
    DataTypeEnum Type() const;
    std::int32_t DefinedSize() const;
    std::uint8_t Precision() const;
    std::uint8_t NumericScale() const;
    // The value in the current row; ADO's no-current-record error at BOF or EOF.
    const automation::Variant& Value() const;
    // The length of the current value: bytes of a text or binary value, the defined size of a
    // fixed-size type, 0 for Null.
    std::int32_t ActualSize() const;

    std::string_view TypeName() const override { return "Field"; }
    const automation::DispatchTable& Dispatch() const override;

  private:
    const ColumnInfo& Column() const;

    std::shared_ptr<RecordCursor> cursor_;
    std::size_t column_;
};

}  // namespace ado
