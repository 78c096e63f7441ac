#pragma once
#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace server {

// The administrator's page: the files of one folder served read-only over GET. "/" is the
// folder's index.html; any other path names a regular file inside the folder. A path with a
// "." or ".." segment, a segment that begins with a dot, a backslash or a NUL, a directory, and a
// file that resolves (through a link) outside the folder are not found: nothing is listed and
// nothing outside the folder is read. Every file answers with its content type, a
// Content-Security-Policy that allows only the server's own scripts, styles and API (no inline
// script), X-Content-Type-Options: nosniff, and no caching by shared caches. Read only after
// construction; any thread.
class StaticFiles {
  public:
    explicit StaticFiles(std::filesystem::path root);

    // The folder the server takes its page from: $CARDITEM_WEB_ROOT when set, else "web" beside
    // the running program.
    static std::filesystem::path DefaultRoot();

    // The file a request path names, when it is one that may be served.
    std::optional<std::filesystem::path> Resolve(const std::string& requestPath) const;

    // Answers a GET for `requestPath`: the file, or status 404 with an empty body (for the
    // server's error handler to fill).
    void Serve(const std::string& requestPath, httplib::Response& response) const;

    static const char* ContentSecurityPolicy();

  private:
    std::filesystem::path root_;  // canonical; empty when the folder does not exist
};

}  // namespace server
