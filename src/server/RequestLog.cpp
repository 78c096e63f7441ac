/*
 * Builds each log line as a JSON object by hand, quoting every free-text field through
 * nlohmann::json. Each line is written under one process-wide mutex and flushed. A per-thread Note
 * carries request state: Begin resets it when a request starts, the handlers fill in user and
 * call, and Write reads it for those fields and the elapsed time.
 */
#include "server/RequestLog.h"

#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>

namespace server {
namespace {

// One mutex shared by every RequestLog, so lines stay whole even when two logs write to the same
// stream.
std::mutex lineMutex;

std::string Quoted(const std::string& text) {
    // The replace handler swaps invalid UTF-8 for U+FFFD instead of throwing, so a malformed peer
    // or path still logs.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Milliseconds within the current second: 1712345678123 ms since the epoch gives 123.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[40];
    // strftime writes 19 characters for a four-digit year, leaving room in the 40 for ".123Z" and
    // the NUL.
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
    return text;
}

}  // namespace

RequestLog::Note& RequestLog::Current() {
    // Each serving thread gets its own Note, built on first use with start set at that moment.
    thread_local Note note;
    return note;
}

void RequestLog::Begin() {
    // Restarts the clock and clears user and call, so a keep-alive connection's next request does
    // not inherit the previous request's values.
    Current() = Note{};
}

void RequestLog::Write(const std::string& peer, const std::string& method, const std::string& path,
                       int status) const {
    const Note& note = Current();
    // Duration comes from the steady clock, so wall-clock changes do not skew it; the time field
    // uses the wall clock.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - note.start).count();
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.3f", ms);
    Line("{\"time\":\"" + UtcNow() + "\",\"peer\":" + Quoted(peer) + ",\"method\":" + Quoted(method) +
         ",\"path\":" + Quoted(path) + ",\"user\":" + Quoted(note.user) + ",\"call\":" + Quoted(note.call) +
         ",\"status\":" + std::to_string(status) + ",\"ms\":" + duration + "}");
}

void RequestLog::Event(const std::string& event, const std::string& details) const {
    // details is spliced in verbatim, so the caller must pass valid JSON members; an empty string
    // adds nothing.
    Line("{\"time\":\"" + UtcNow() + "\",\"event\":" + Quoted(event) +
         (details.empty() ? "" : "," + details) + "}");
}

void RequestLog::Line(const std::string& text) const {
    std::lock_guard lock(lineMutex);
    out_ << text << '\n' << std::flush;
}

}  // namespace server
