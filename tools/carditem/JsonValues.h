#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "automation/ComError.h"
#include "automation/Variant.h"

namespace carditem {

// The command line's JSON form of automation values, both ways.
//
// In:  an integer in 32-bit range → VT_I4, other numbers → VT_R8, string → VT_BSTR, true/false →
//      VT_BOOL, null → Null, object → NamedValues (entry order kept), array → ValueList,
//      {"$bytes": "<base64>"} → byte array, {"$date": "YYYY-MM-DDTHH:MM:SS"} → VT_DATE,
//      {"$vt": "I2", "value": 5} → that type, {"$missing": true} → the argument left out.
// Out: Null → null, Empty → {"$empty": true}, NamedValues → object in entry order, ValueList →
//      array, a recordset → array of row objects in field order, no object → null, byte array →
//      {"$bytes": …}, date → {"$date": …}, numbers as numbers (decimal and currency exactly as
//      their text), booleans as true/false.
automation::Variant FromJson(const nlohmann::ordered_json& json);
std::string ToJson(const automation::Variant& value);
// {"error": {"number": N, "status": "0x800A0005", "source": "…", "description": "…"}}
std::string ErrorToJson(const automation::ComError& error);

std::string Base64Encode(const std::vector<std::uint8_t>& bytes);
// Throws ComError E_INVALIDARG on text that is not base64.
std::vector<std::uint8_t> Base64Decode(std::string_view text);

}  // namespace carditem
