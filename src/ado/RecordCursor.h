#pragma once
#include <cstdint>
#include <memory>

#include "ado/ResultSet.h"

namespace ado {

// The position of an open recordset in its result: shared by the recordset, its Fields and every
// Field, so that a field reads the row the recordset stands on. Closing the recordset closes the
// cursor; fields held beyond that raise ADO's object-closed error. One thread at a time.
struct RecordCursor {
    std::shared_ptr<const ResultSet> result;
    std::int64_t position = 0;  // -1: before the first row (BOF); RowCount(): after the last (EOF)
    bool open = true;

    std::int64_t RowCount() const { return static_cast<std::int64_t>(result->RowCount()); }
    bool Bof() const { return position < 0 || RowCount() == 0; }
    bool Eof() const { return position >= RowCount() || RowCount() == 0; }

    // Raises ADO's object-closed error when closed.
    void CheckOpen(const char* source) const;
    // Raises ADO's object-closed error when closed and its no-current-record error at BOF or EOF.
    void CheckCurrent(const char* source) const;
    const automation::Variant& Value(std::size_t column) const {
        return result->At(static_cast<std::size_t>(position), column);
    }
};

}  // namespace ado
