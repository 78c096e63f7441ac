#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "automation/NoCase.h"

namespace dozud {

// The parsed connection descriptor of one call: pairs key=value separated by ";", a value that
// holds ";" between braces, read by the one reader of descriptors (ado::ConnectionDescriptor)
// that the host services use too. Keys compare without regard to case. Created and parsed once per call
// by the frame, then only read; owned by the public object and shared with the call's data
// source. One thread at a time.
class CParse {
  public:
    CParse() = default;
    ~CParse();
    CParse(const CParse&) = delete;
    CParse& operator=(const CParse&) = delete;

    const std::string& PropsString() const { return propsString_; }
    std::string UserName() const { return GetProperty("UserName"); }
    // "UserID" as a long; error 13 when it is not a number.
    std::int32_t UserID() const;
    std::string ConDBMSName() const { return GetProperty("DBMS Name"); }
    std::string ConDBMSVersion() const { return GetProperty("DBMS Version"); }
    std::string ConStr() const { return GetProperty("ConnectString"); }
    // The value under a key; error 5 naming the key when the descriptor lacks it.
    std::string GetProperty(std::string_view sPropName) const;
    // Reads the pairs of a descriptor, replacing any read before. A key that occurs twice fails
    // with error 457; text that readers of descriptors could take apart differently fails with
    // error 5, its passwords masked in the description; either way no pair is kept. Returns true
    // once parsing has ended.
    bool ParseString(std::string_view sToParse);
    std::string LanguageID() const { return GetProperty("LANGUAGE"); }
    // True when "AcctType" in upper case is "GY".
    bool IsIndustry() const;

  private:
    std::string propsString_;
    std::unordered_map<std::string, std::string, automation::NoCaseHash, automation::NoCaseEqual> pairs_;
};

}  // namespace dozud
