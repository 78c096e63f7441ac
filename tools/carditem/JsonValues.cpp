#include "JsonValues.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "automation/ChangeType.h"
#include "automation/NamedValues.h"
#include "automation/NoCase.h"
#include "automation/ValueList.h"

namespace carditem {

using namespace automation;
using Json = nlohmann::ordered_json;

namespace {

[[noreturn]] void BadJson(const std::string& what) {
    throw ComError(E_INVALIDARG, "carditem", "Invalid JSON argument: " + what);
}

std::uint16_t VarTypeByName(const std::string& name) {
    static const std::pair<const char*, std::uint16_t> names[] = {
        {"EMPTY", VT_EMPTY}, {"NULL", VT_NULL}, {"I2", VT_I2},     {"I4", VT_I4},         {"I8", VT_I8},
        {"R4", VT_R4},       {"R8", VT_R8},     {"CY", VT_CY},     {"DATE", VT_DATE},     {"BSTR", VT_BSTR},
        {"BOOL", VT_BOOL},   {"UI1", VT_UI1},   {"DECIMAL", VT_DECIMAL}, {"ERROR", VT_ERROR}};
    for (const auto& [n, vt] : names)
        if (EqualsNoCase(name, n)) return vt;
    BadJson("unknown $vt \"" + name + "\"");
}

Variant DateFromJson(const std::string& text) {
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
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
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
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

void AppendValue(std::string& out, const Variant& v);

void AppendRecordset(std::string& out, Object& rs) {
    out += '[';
    Args none;
    Object& fields = *rs.GetProperty("Fields").AsObject();
    const std::int32_t count = fields.GetProperty("Count").ToInt32();
    if (!rs.GetProperty("EOF").ToBool() || !rs.GetProperty("BOF").ToBool()) rs.Call("MoveFirst", {});
    bool firstRow = true;
    while (!rs.GetProperty("EOF").ToBool()) {
        if (!firstRow) out += ',';
        firstRow = false;
        out += '{';
        for (std::int32_t i = 0; i < count; ++i) {
            Args index{Variant(i)};
            Object& field = *fields.Invoke("Item", InvokeKind::PropertyGet, index).AsObject();
            if (i) out += ',';
            AppendString(out, field.GetProperty("Name").ToString());
            out += ':';
            AppendValue(out, field.GetProperty("Value"));
        }
        out += '}';
        rs.Call("MoveNext", {});
    }
    out += ']';
}

void AppendValue(std::string& out, const Variant& v) {
    switch (v.Type()) {
        case VT_EMPTY: out += R"({"$empty":true})"; return;
        case VT_NULL: out += "null"; return;
        case VT_BOOL: out += v.Get<bool>() ? "true" : "false"; return;
        case VT_I2: case VT_I4: case VT_I8: case VT_UI1: case VT_CY: case VT_DECIMAL:
            out += v.ToString();
            return;
        case VT_R4: AppendDouble(out, v.Get<float>()); return;
        case VT_R8: AppendDouble(out, v.Get<double>()); return;
        case VT_BSTR: AppendString(out, v.Get<std::string>()); return;
        case VT_DATE: {
            const auto p = v.Get<Date>().ToParts();
            char buf[32];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                          p.second);
            out += R"({"$date":")";
            out += buf;
            out += "\"}";
            return;
        }
        case VT_ERROR:
            out += R"({"$error":)" + std::to_string(v.Get<ErrorCode>().scode) + "}";
            return;
        case VT_BYTE_ARRAY:
            out += R"({"$bytes":")" + Base64Encode(v.Get<ByteArray>().bytes) + "\"}";
            return;
        case VT_VARIANT_ARRAY: {
            out += '[';
            bool first = true;
            for (const Variant& item : v.Get<VariantArray>().items) {
                if (!first) out += ',';
                first = false;
                AppendValue(out, item);
            }
            out += ']';
            return;
        }
        case VT_DISPATCH: break;
        default: out += "null"; return;
    }
    ObjectRef obj = v.AsObject();
    if (!obj) {
        out += "null";
    } else if (auto nv = std::dynamic_pointer_cast<NamedValues>(obj)) {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : nv->Entries()) {
            if (!first) out += ',';
            first = false;
            AppendString(out, key);
            out += ':';
            AppendValue(out, value);
        }
        out += '}';
    } else if (auto list = std::dynamic_pointer_cast<ValueList>(obj)) {
        out += '[';
        bool first = true;
        for (const Variant& item : list->Items()) {
            if (!first) out += ',';
            first = false;
            AppendValue(out, item);
        }
        out += ']';
    } else if (obj->TypeName() == "Recordset") {
        AppendRecordset(out, *obj);
    } else {
        out += R"({"$object":)";
        AppendString(out, obj->TypeName());
        out += '}';
    }
}

}  // namespace

Variant FromJson(const Json& json) {
    switch (json.type()) {
        case Json::value_t::null: return Variant::Null();
        case Json::value_t::boolean: return Variant(json.get<bool>());
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: {
            if (json.is_number_unsigned() && json.get<std::uint64_t>() > INT32_MAX) return Variant(json.get<double>());
            const auto i = json.get<std::int64_t>();
            if (i >= INT32_MIN && i <= INT32_MAX) return Variant(static_cast<std::int32_t>(i));
            return Variant(json.get<double>());
        }
        case Json::value_t::number_float: return Variant(json.get<double>());
        case Json::value_t::string: return Variant(json.get<std::string>());
        case Json::value_t::array: {
            auto list = ValueList::New();
            for (const auto& item : json) list->Add(FromJson(item));
            return Variant(list);
        }
        case Json::value_t::object: {
            if (json.size() == 1 && json.contains("$bytes")) {
                if (!json["$bytes"].is_string()) BadJson("$bytes takes a base64 string");
                return Variant(ByteArray{0, Base64Decode(json["$bytes"].get<std::string>())});
            }
            if (json.size() == 1 && json.contains("$date")) {
                if (!json["$date"].is_string()) BadJson("$date takes a string");
                return DateFromJson(json["$date"].get<std::string>());
            }
            if (json.size() == 1 && json.contains("$missing")) return Variant::Missing();
            if (json.size() == 1 && json.contains("$empty")) return Variant();
            if (json.contains("$vt")) {
                if (json.size() != 2 || !json.contains("value") || !json["$vt"].is_string())
                    BadJson(R"($vt takes the form {"$vt": "I2", "value": 5})");
                const std::uint16_t vt = VarTypeByName(json["$vt"].get<std::string>());
                if (vt == VT_DATE && json["value"].is_string()) return DateFromJson(json["value"].get<std::string>());
                if (vt == VT_ERROR) return Variant(ErrorCode{json["value"].get<std::int32_t>()});
                return ChangeType(FromJson(json["value"]), vt);
            }
            auto nv = NamedValues::New();
            for (const auto& [key, value] : json.items()) nv->SetValue(key, FromJson(value));
            return Variant(nv);
        }
        default: BadJson("unsupported JSON value");
    }
}

std::string ToJson(const Variant& value) {
    std::string out;
    AppendValue(out, value);
    return out;
}

std::string ErrorToJson(const ComError& error) {
    char status[16];
    std::snprintf(status, sizeof status, "0x%08X", static_cast<std::uint32_t>(error.Status()));
    std::string out = R"({"error":{"number":)" + std::to_string(error.Number()) + R"(,"status":")" + status +
                      R"(","source":)";
    AppendString(out, error.Source());
    out += R"(,"description":)";
    AppendString(out, error.Description());
    out += "}}";
    return out;
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Base64Encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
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
        if (v < 0) BadJson("$bytes is not base64");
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
