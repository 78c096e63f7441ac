/*
 * Turns recordset rows into automation dictionaries and lists. RecordToValues reads every field of
 * the current row by index. RecordsToList calls it for each row and advances with MoveNext until
 * Eof, moving the caller's recordset.
 */
#include "services/RecordConversion.h"

#include <string>

#include "ado/Field.h"
#include "ado/Recordset.h"

namespace dozud {

using automation::Variant;

namespace {

// A text without its line breaks; any other value as it is.
Variant WithoutLineBreaks(const Variant& value) {
    // Values that are not text, Null among them, come back untouched.
    if (!value.IsString()) return value;
    std::string text = value.Get<std::string>();
    // Both characters are removed wherever they occur: "a\r\nb" becomes "ab".
    std::erase(text, '\n');
    std::erase(text, '\r');
    return Variant(std::move(text));
}

}  // namespace

automation::Ref<automation::NamedValues> RecordToValues(ado::Recordset& recordset, RecordValues values) {
    auto row = automation::NamedValues::New();
    // Bof and Eof together mean no rows at all; a recordset merely past its last row goes on to
    // read fields and lets ADO fail.
    if (recordset.Bof() && recordset.Eof()) return row;
    const auto& fields = recordset.Fields();
    for (std::int32_t i = 0, count = fields->Count(); i < count; ++i) {
        const auto& field = fields->Item(Variant(i));
        row->SetValue(field->Name(),
                      values == RecordValues::AsRead ? field->Value() : WithoutLineBreaks(field->Value()));
    }
    return row;
}

automation::Ref<automation::ValueList> RecordsToList(ado::Recordset& recordset, RecordValues values) {
    auto list = automation::ValueList::New();
    while (!recordset.Eof()) {
        // A recordset already at Eof gives an empty list without reading any field.
        list->Add(Variant(RecordToValues(recordset, values)));
        recordset.MoveNext();
    }
    return list;
}

}  // namespace dozud
