#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace automation {

using HRESULT = std::int32_t;

// Statuses of the automation layer (values as OLE Automation defines them).
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
inline constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000B);
inline constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);

// Standard run-time error numbers the component raises.
inline constexpr std::int32_t errInvalidProcedureCall = 5;
inline constexpr std::int32_t errOverflow = 6;
inline constexpr std::int32_t errSubscriptOutOfRange = 9;
inline constexpr std::int32_t errTypeMismatch = 13;
inline constexpr std::int32_t errObjectNotSet = 91;
inline constexpr std::int32_t errObjectDoesNotSupport = 438;
inline constexpr std::int32_t errKeyAlreadyExists = 457;

// The status a number travels as: 1..65535 become 0x800A0000 + number, any other number is
// already a status and stays as it is.
constexpr HRESULT StatusOf(std::int32_t number) {
    return (number >= 1 && number <= 65535) ? static_cast<HRESULT>(0x800A0000u + static_cast<std::uint32_t>(number))
                                            : number;
}

// The description that a standard number or status carries when none is given; empty when the
// number is not a standard one.
std::string_view StandardDescription(std::int32_t number);

// The one error type of every layer: number, source, description, help file and help context.
// Raised as a C++ exception; turned into a status plus error information at the late-bound
// boundary. A description left empty is filled from StandardDescription.
class ComError : public std::exception {
public:
    explicit ComError(std::int32_t number, std::string source = {}, std::string description = {},
                      std::string helpFile = {}, std::int32_t helpContext = 0);

    std::int32_t Number() const { return number_; }
    HRESULT Status() const { return StatusOf(number_); }
    const std::string& Source() const { return source_; }
    const std::string& Description() const { return description_; }
    const std::string& HelpFile() const { return helpFile_; }
    std::int32_t HelpContext() const { return helpContext_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::int32_t number_;
    std::string source_, description_, helpFile_;
    std::int32_t helpContext_;
    std::string what_;
};

}  // namespace automation
