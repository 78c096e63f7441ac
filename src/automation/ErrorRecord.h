#pragma once
#include <cstdint>
#include <string>

#include "automation/ComError.h"

namespace automation {

// The per-thread record of the last error, with its five fields. Routines that run with errors
// ignored capture what is pending, do their work and put it back, so that a caller's pending
// error is left as it was found.
struct ErrorRecord {
    std::int32_t Number = 0;
    std::string Source, Description, HelpFile;
    std::int32_t HelpContext = 0;

    void Clear() { *this = ErrorRecord{}; }
    void Set(const ComError& e);
    // The record on the calling thread.
    static ErrorRecord& Current();
};

// Saves the thread's error record and restores it when it leaves scope.
class ErrorRecordGuard {
public:
    ErrorRecordGuard() : saved_(ErrorRecord::Current()) {}
    ~ErrorRecordGuard() { ErrorRecord::Current() = saved_; }
    ErrorRecordGuard(const ErrorRecordGuard&) = delete;
    ErrorRecordGuard& operator=(const ErrorRecordGuard&) = delete;

private:
    ErrorRecord saved_;
};

}  // namespace automation
