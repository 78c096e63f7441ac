/*
 * Keeps the error source per thread: each thread reads only what it set itself, starting from an
 * empty string.
 */
#include "frame/ErrorSource.h"

namespace dozud {

namespace {
std::string& ThreadErrorSource() {
    thread_local std::string source;
    return source;
}
}  // namespace

const std::string& CurrentErrorSource() { return ThreadErrorSource(); }

void SetErrorSource(std::string_view source) { ThreadErrorSource().assign(source); }

}  // namespace dozud
