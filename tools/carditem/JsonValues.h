#pragma once
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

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
//
// Every malformed form in (a wrong kind of value, a number out of its type's range, a typed
// marker beside other members) is E_INVALIDARG naming it. Arrays and objects nest at most
// kMaxJsonDepth levels both ways: deeper text or values are a clean error, never a deep recursion.
inline constexpr int kMaxJsonDepth = 64;

// Parses one JSON text; E_INVALIDARG naming `what` ("Argument 2") when it is no JSON or nests
// deeper than kMaxJsonDepth, found by a scan before the parser sees it.
nlohmann::ordered_json ParseJson(std::string_view text, const std::string& what);
automation::Variant FromJson(const nlohmann::ordered_json& json);
std::string ToJson(const automation::Variant& value);
// {"error": {"number": N, "status": "0x800A0005", "source": "…", "description": "…"}}, with the
// passwords that the description quotes masked.
std::string ErrorToJson(const automation::ComError& error);
// The error object of a caught exception: a ComError as it is, anything else as E_FAIL with its
// text (if any) under `source`. Call it from a catch block with std::current_exception().
std::string FailureToJson(std::exception_ptr failure, std::string_view source);

std::string Base64Encode(const std::vector<std::uint8_t>& bytes);
// Throws ComError E_INVALIDARG on text that is not base64.
std::vector<std::uint8_t> Base64Decode(std::string_view text);

}  // namespace carditem
