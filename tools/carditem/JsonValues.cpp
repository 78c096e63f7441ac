/*
 * Converts between the command line's JSON and automation Variants, and formats failures as JSON
 * error objects. Input goes through ParseJson, which checks nesting depth before nlohmann parses
 * the text. FromJsonAt then walks the tree, sending objects that carry a $ marker to TypedValue
 * and building ValueList or NamedValues for other containers. Output is written by hand through
 * AppendValue, which recurses through arrays, NamedValues, ValueList and recordsets. Both
 * directions carry a depth count capped at kMaxJsonDepth, so recursion stays bounded. The Base64
 * helpers serve the $bytes form both ways.
 */
#include "JsonValues.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "ado/PasswordMask.h"
#include "automation/ChangeType.h"
#include "automation/NamedValues.h"
#include "automation/NoCase.h"
#include "automation/ValueList.h"

namespace carditem {

using namespace automation;
using Json = nlohmann::ordered_json;

namespace {

// Every input error is E_INVALIDARG with this prefix; errors while writing output use E_FAIL
// instead.
[[noreturn]] void BadJson(const std::string& what) {
    throw ComError(E_INVALIDARG, "carditem", "Invalid JSON argument: " + what);
}

// A JSON text as an error quotes it: whole when short, else its beginning.
std::string Excerpt(std::string_view text) {
    // For example, a 100-character text is shown as its first 60 characters followed by "...".
    constexpr std::size_t kShown = 60;
    return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
}

[[noreturn]] void TooDeep() {
    BadJson("arrays and objects nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
}

// Names match case-insensitively, so "i2" selects VT_I2. A name not in the table throws, and
// because BadJson never returns, nothing falls off the end of the function.
std::uint16_t VarTypeByName(const std::string& name) {
    static const std::pair<const char*, std::uint16_t> names[] = {
        {"EMPTY", VT_EMPTY},     {"NULL", VT_NULL},  {"I2", VT_I2},     {"I4", VT_I4},
        {"I8", VT_I8},           {"R4", VT_R4},      {"R8", VT_R8},     {"CY", VT_CY},
        {"DATE", VT_DATE},       {"BSTR", VT_BSTR},  {"BOOL", VT_BOOL}, {"UI1", VT_UI1},
        {"DECIMAL", VT_DECIMAL}, {"ERROR", VT_ERROR}};
    for (const auto& [n, vt] : names)
        if (EqualsNoCase(name, n)) return vt;
    BadJson("unknown $vt \"" + name + "\"");
}

Variant DateFromJson(const std::string& text) {
    // Every 'T' becomes a space, so "2024-03-31T13:45:10" reaches Date::Parse as "2024-03-31
    // 13:45:10". The error message still quotes the caller's original text.
    std::string iso = text;
    for (char& c : iso)
        if (c == 'T') c = ' ';
    auto date = Date::Parse(iso);
    if (!date) BadJson("\"" + text + "\" is not a date (YYYY-MM-DDTHH:MM:SS)");
    return Variant(*date);
}

void AppendString(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void AppendDouble(std::string& out, double v) {
    // NaN and the infinities have no JSON form, so they are written as null.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    // std::to_chars without a format writes the shortest text that reads back to the same double,
    // for example 0.1 as "0.1"; 32 bytes hold any such text.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

// Declared ahead because AppendRecordset and AppendValue call each other.
void AppendValue(std::string& out, const Variant& v, int depth);

// Containers nest `depth` levels around the value being written; one more is refused, which also
// ends a container that holds itself.
void EnterContainer(int depth) {
    // The top value has depth 0, so containers at depths 0 to 63 are written and one at depth 64
    // throws. This also stops a container that holds itself.
    if (depth >= kMaxJsonDepth)
        throw ComError(
            E_FAIL, "carditem",
            "The value nests deeper than " + std::to_string(kMaxJsonDepth) + " levels; JSON cannot show it");
}

// Writes the rows as an array of objects, each keyed by field name in field order.
void AppendRecordset(std::string& out, Object& rs, int depth) {
    EnterContainer(depth);
    out += '[';
    Args none;
    Object& fields = *rs.GetProperty("Fields").AsObject();
    const std::int32_t count = fields.GetProperty("Count").ToInt32();
    // An empty recordset has both EOF and BOF true; it is not rewound and yields []. Otherwise it
    // is rewound to the first row, and the loop below leaves it at EOF.
    if (!rs.GetProperty("EOF").ToBool() || !rs.GetProperty("BOF").ToBool()) rs.Call("MoveFirst", {});
    bool firstRow = true;
    while (!rs.GetProperty("EOF").ToBool()) {
        if (!firstRow) out += ',';
        firstRow = false;
        out += '{';
        for (std::int32_t i = 0; i < count; ++i) {
            // Fields are fetched by zero-based index, up to the Count read once above.
            Args index{Variant(i)};
            Object& field = *fields.Invoke("Item", InvokeKind::PropertyGet, index).AsObject();
            if (i) out += ',';
            AppendString(out, field.GetProperty("Name").ToString());
            out += ':';
            // Field values sit one level deeper than the array, inside their row object.
            AppendValue(out, field.GetProperty("Value"), depth + 1);
        }
        out += '}';
        rs.Call("MoveNext", {});
    }
    out += ']';
}

void AppendValue(std::string& out, const Variant& v, int depth) {
    switch (v.Type()) {
        case VT_EMPTY:
            // Empty gets a marker object so it stays distinct from null, which stands for Null.
            out += R"({"$empty":true})";
            return;
        case VT_NULL:
            out += "null";
            return;
        case VT_BOOL:
            out += v.Get<bool>() ? "true" : "false";
            return;
        case VT_I2:
        case VT_I4:
        case VT_I8:
        case VT_UI1:
        case VT_CY:
        case VT_DECIMAL:
            // These types are written as their ToString text instead of being converted to a
            // double.
            out += v.ToString();
            return;
        case VT_R4:
            AppendDouble(out, v.Get<float>());
            return;
        case VT_R8:
            AppendDouble(out, v.Get<double>());
            return;
        case VT_BSTR:
            AppendString(out, v.Get<std::string>());
            return;
        case VT_DATE: {
            // The same "YYYY-MM-DDTHH:MM:SS" shape inside $date that DateFromJson reads back.
            const auto p = v.Get<Date>().ToParts();
            char buf[32];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                          p.minute, p.second);
            out += R"({"$date":")";
            out += buf;
            out += "\"}";
            return;
        }
        case VT_ERROR:
            // scode is written as signed decimal; ErrorCodeOf accepts it back either signed or
            // unsigned.
            out += R"({"$error":)" + std::to_string(v.Get<ErrorCode>().scode) + "}";
            return;
        case VT_BYTE_ARRAY:
            out += R"({"$bytes":")" + Base64Encode(v.Get<ByteArray>().bytes) + "\"}";
            return;
        case VT_VARIANT_ARRAY: {
            EnterContainer(depth);
            out += '[';
            bool first = true;
            for (const Variant& item : v.Get<VariantArray>().items) {
                if (!first) out += ',';
                first = false;
                AppendValue(out, item, depth + 1);
            }
            out += ']';
            return;
        }
        // Objects are handled after the switch. Any type without a case here is written as null.
        case VT_DISPATCH:
            break;
        default:
            out += "null";
            return;
    }
    // NamedValues and ValueList are recognised by dynamic cast and a recordset by its type name.
    // Any other object is reduced to {"$object": type name}.
    ObjectRef obj = v.AsObject();
    if (!obj) {
        out += "null";
    } else if (auto nv = std::dynamic_pointer_cast<NamedValues>(obj)) {
        EnterContainer(depth);
        out += '{';
        bool first = true;
        for (const auto& [key, value] : nv->Entries()) {
            if (!first) out += ',';
            first = false;
            AppendString(out, key);
            out += ':';
            AppendValue(out, value, depth + 1);
        }
        out += '}';
    } else if (auto list = std::dynamic_pointer_cast<ValueList>(obj)) {
        EnterContainer(depth);
        out += '[';
        bool first = true;
        for (const Variant& item : list->Items()) {
            if (!first) out += ',';
            first = false;
            AppendValue(out, item, depth + 1);
        }
        out += ']';
    } else if (obj->TypeName() == "Recordset") {
        // AppendRecordset applies its own depth check at this same depth.
        AppendRecordset(out, *obj, depth);
    } else {
        out += R"({"$object":)";
        AppendString(out, obj->TypeName());
        out += '}';
    }
}

}  // namespace

namespace {

// The members of a typed form that its marker allows beside it.
bool IsTypedFormKey(const std::string& key) {
    // Any of these keys routes the object to TypedValue. "value" is not among them, so {"value":
    // 1} alone stays a plain object.
    return key == "$bytes" || key == "$date" || key == "$missing" || key == "$empty" || key == "$vt";
}

// A number that reads as a 32-bit value: either signed, or a status code written unsigned.
std::int32_t ErrorCodeOf(const Json& value) {
    // nlohmann counts unsigned numbers as integers too, hence the extra test. An unsigned value up
    // to 4294967295 is reinterpreted as 32 bits, so 4294967295 becomes -1. A float, or a number
    // outside both ranges, is rejected.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto n = value.get<std::int64_t>();
        if (n >= INT32_MIN && n <= INT32_MAX) return static_cast<std::int32_t>(n);
    } else if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n <= UINT32_MAX) return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
    }
    BadJson("$vt ERROR takes a 32-bit status code, not " + Excerpt(value.dump()));
}

Variant FromJsonAt(const Json& json, int depth);

Variant TypedValue(const Json& json, int depth) {
    // Dereferences find() without checking, so it is only called for keys already confirmed
    // present.
    const auto marker = [&](const char* key) -> const Json& { return *json.find(key); };
    if (json.contains("$vt")) {
        // Exactly two members, "$vt" with a string and "value"; any third member or a missing
        // "value" is rejected.
        if (json.size() != 2 || !json.contains("value") || !marker("$vt").is_string())
            BadJson(R"($vt takes the form {"$vt": "I2", "value": 5})");
        const std::string name = marker("$vt").get<std::string>();
        const std::uint16_t vt = VarTypeByName(name);
        const Json& value = marker("value");
        // ERROR and a string DATE are built directly. Every other value is decoded first and then
        // converted with ChangeType, whose failure becomes E_INVALIDARG quoting the value and
        // ChangeType's own description.
        if (vt == VT_ERROR) return Variant(ErrorCode{ErrorCodeOf(value)});
        if (vt == VT_DATE && value.is_string()) return DateFromJson(value.get<std::string>());
        const Variant given = FromJsonAt(value, depth);
        try {
            return ChangeType(given, vt);
        } catch (const ComError& e) {
            BadJson(Excerpt(value.dump()) + " is no " + name + " value (" + e.Description() + ")");
        }
    }
    // For the other markers the marker is the object's only member, so {"$date": "…", "x": 1} is
    // rejected.
    if (json.size() != 1) BadJson("a typed value stands alone in its object: " + Excerpt(json.dump()));
    if (json.contains("$bytes")) {
        if (!marker("$bytes").is_string()) BadJson("$bytes takes a base64 string");
        return Variant(ByteArray{0, Base64Decode(marker("$bytes").get<std::string>())});
    }
    if (json.contains("$date")) {
        if (!marker("$date").is_string()) BadJson("$date takes a string");
        return DateFromJson(marker("$date").get<std::string>());
    }
    // Whatever remains holds $missing or $empty, and either takes exactly true. $missing gives
    // Variant::Missing() and $empty gives an Empty Variant.
    const char* key = json.contains("$missing") ? "$missing" : "$empty";
    if (marker(key) != Json(true)) BadJson(std::string(key) + " takes true");
    return json.contains("$missing") ? Variant::Missing() : Variant();
}

Variant FromJsonAt(const Json& json, int depth) {
    switch (json.type()) {
        case Json::value_t::null:
            return Variant::Null();
        case Json::value_t::boolean:
            return Variant(json.get<bool>());
        case Json::value_t::number_integer: {
            const auto i = json.get<std::int64_t>();
            // A 32-bit integer becomes VT_I4; anything larger becomes a double, so 5000000000
            // arrives as VT_R8.
            if (i >= INT32_MIN && i <= INT32_MAX) return Variant(static_cast<std::int32_t>(i));
            return Variant(static_cast<double>(i));
        }
        case Json::value_t::number_unsigned: {
            const auto u = json.get<std::uint64_t>();
            if (u <= INT32_MAX) return Variant(static_cast<std::int32_t>(u));
            return Variant(static_cast<double>(u));
        }
        case Json::value_t::number_float: {
            const double d = json.get<double>();
            // A float that parsed to infinity or NaN is refused rather than passed on.
            if (!std::isfinite(d)) BadJson("a number out of range");
            return Variant(d);
        }
        case Json::value_t::string:
            return Variant(json.get<std::string>());
        case Json::value_t::array: {
            // Checked before recursing, so the depth of the Variant tree stays bounded as well.
            if (depth >= kMaxJsonDepth) TooDeep();
            auto list = ValueList::New();
            for (const auto& item : json) list->Add(FromJsonAt(item, depth + 1));
            return Variant(list);
        }
        case Json::value_t::object: {
            if (depth >= kMaxJsonDepth) TooDeep();
            // One marker key anywhere in the object switches it to the typed path, which then
            // enforces the form's shape.
            for (const auto& [key, value] : json.items())
                if (IsTypedFormKey(key)) return TypedValue(json, depth + 1);
            auto nv = NamedValues::New();
            for (const auto& [key, value] : json.items()) nv->SetValue(key, FromJsonAt(value, depth + 1));
            return Variant(nv);
        }
        default:
            BadJson("unsupported JSON value");
    }
}

}  // namespace

Variant FromJson(const Json& json) {
    return FromJsonAt(json, 0);
}

Json ParseJson(std::string_view text, const std::string& what) {
    // Counts brackets outside strings so that excessive nesting is refused before the recursive
    // parser runs. For example, 65 '[' in a row throws at the 65th. Unbalanced text is left for
    // the parser to report.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                BadJson(what + " nests arrays and objects deeper than " + std::to_string(kMaxJsonDepth) +
                        " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    try {
        // A parse error becomes E_INVALIDARG naming `what` and quoting an excerpt of the text.
        return Json::parse(text);
    } catch (const nlohmann::json::exception&) {
        BadJson(what + " is not a JSON value: " + Excerpt(text));
    }
}

std::string ToJson(const Variant& value) {
    std::string out;
    AppendValue(out, value, 0);
    return out;
}

std::string ErrorToJson(const ComError& error) {
    char status[16];
    // Eight uppercase hex digits of the status taken as unsigned, for example -1 gives 0xFFFFFFFF.
    std::snprintf(status, sizeof status, "0x%08X", static_cast<std::uint32_t>(error.Status()));
    std::string out = R"({"error":{"number":)" + std::to_string(error.Number()) + R"(,"status":")" + status +
                      R"(","source":)";
    AppendString(out, error.Source());
    out += R"(,"description":)";
    // Only the description goes through MaskPasswords; the source is written as it is.
    AppendString(out, ado::MaskPasswords(error.Description()));
    out += "}}";
    return out;
}

std::string FailureToJson(std::exception_ptr failure, std::string_view source) {
    try {
        // Rethrows to tell the kinds apart. A ComError is kept as it is; a std::exception becomes
        // E_FAIL with its what(); anything else becomes E_FAIL with "An unknown failure".
        std::rethrow_exception(failure);
    } catch (const ComError& e) {
        return ErrorToJson(e);
    } catch (const std::exception& e) {
        return ErrorToJson(ComError(E_FAIL, std::string(source), e.what()));
    } catch (...) {
        return ErrorToJson(ComError(E_FAIL, std::string(source), "An unknown failure"));
    }
}

namespace {
// The standard base64 alphabet: index 0 to 63 maps to its character.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Base64Encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Four characters per started group of three bytes, so 4 bytes take 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Packs up to three bytes into 24 bits, treating missing bytes as zero. For example, bytes
        // 01 02 give n = 0x010200, whose groups 0, 16, 8 encode to "AQI" followed by one '='.
        const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) |
                                (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (i + 2 < bytes.size() ? std::uint32_t{bytes[i + 2]} : 0);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

std::vector<std::uint8_t> Base64Decode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    std::vector<std::uint8_t> out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        const int v = value(c);
        // Any character outside the alphabet, including whitespace or an '=' before the end, is
        // E_INVALIDARG.
        if (v < 0) BadJson("$bytes is not base64");
        // Each character adds 6 bits, and a byte is emitted whenever 8 have built up; fewer than 8
        // bits left at the end are dropped. For example, "AQI" gives 18 bits, which is two bytes,
        // 01 02.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

}  // namespace carditem
