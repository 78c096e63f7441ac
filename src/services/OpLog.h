#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace dozud {

class CDataSource;

// Writes one entry to the suite's operation log: creates "QAVBase.LogServer" inside the calling
// object's context (so that it shares a running transaction) and calls its "WriteLog" with the
// caller's whole descriptor, the code, the kind, the text, and the machine name and IP address
// read from the descriptor. True when the log server reported success; false on any failure
// (service missing, descriptor unreadable, log server error): logging never fails an operation.
// Leaves the thread's error record as it found it. Calling thread only; keeps no state.
bool WriteOpLog(const CDataSource& dataSource, std::string_view code, std::int32_t kind,
                std::string_view text);

// The value of `key` in a descriptor, read the simple way the log reads it: the text after the
// first "key=" (key without regard to case) that begins a pair (at the start of the descriptor or
// after a ";", blanks between allowed) up to the next ";" or the end, untrimmed and without
// regard to braces. Empty when the descriptor is empty or holds no such pair. Cannot fail.
std::string GetPropsItem(std::string_view key, std::string_view props);

}  // namespace dozud
