#pragma once
#include <string>
#include <string_view>

namespace dozud {

// The current error source of the calling thread: the source name that business errors carry.
// Set at the entry of most public methods, never cleared; every thread has its own (empty on a
// fresh thread).
const std::string& CurrentErrorSource();
void SetErrorSource(std::string_view source);

}  // namespace dozud
