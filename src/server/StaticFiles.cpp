/*
 * Maps a request path onto a file under one canonical root folder and answers it with fixed
 * security headers. The constructor canonicalizes the root once and leaves it empty when that
 * fails, after which Resolve refuses everything. Resolve checks each slash-separated segment,
 * joins it on and canonicalizes the result, so links are followed. It accepts the result only when
 * it lies strictly below the root and is a regular file. Serve reads only what Resolve accepts and
 * turns any refusal or unopenable file into a bare 404.
 */
#include "server/StaticFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace server {

namespace fs = std::filesystem;

namespace {

// Compares the extension exactly and case-sensitively, so "page.HTML" matches no entry and gets
// the octet-stream type.
const char* ContentType(const fs::path& file) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
    };
    const std::string extension = file.extension().string();
    for (const auto& [suffix, type] : kTypes)
        if (extension == suffix) return type;
    return "application/octet-stream";
}

// The empty check catches what "//" or a trailing slash produces; the first-character check covers
// ".", ".." and every dot-file at once.
bool IsSafeSegment(const std::string& segment) {
    return !segment.empty() && segment.front() != '.' && segment.find('\\') == std::string::npos &&
           segment.find('\0') == std::string::npos;
}

// Compares element by element: true only when all of root is a prefix of file and file has at
// least one element more, so the root itself is not inside; "/srv/webx/a" is not inside "/srv/web"
// because "webx" differs from "web" as an element.
bool IsInside(const fs::path& file, const fs::path& root) {
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return rootEnd == root.end() && fileAt != file.end();
}

}  // namespace

StaticFiles::StaticFiles(fs::path root) {
    std::error_code error;
    // Canonicalizing here gives IsInside the same absolute form that Resolve produces for the
    // file.
    root_ = fs::canonical(root, error);
    if (error || !fs::is_directory(root_)) root_.clear();
}

fs::path StaticFiles::DefaultRoot() {
    // A variable set to the empty string counts as unset.
    if (const char* variable = std::getenv("CARDITEM_WEB_ROOT"); variable && *variable) return variable;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, the relative "web" is taken against the working directory.
    return error ? fs::path("web") : program.parent_path() / "web";
}

std::optional<fs::path> StaticFiles::Resolve(const std::string& requestPath) const {
    // An empty root_ from a failed constructor refuses every request here.
    if (root_.empty() || requestPath.empty() || requestPath.front() != '/') return std::nullopt;
    fs::path file = root_;
    if (requestPath == "/") {
        file /= "index.html";
    } else {
        std::size_t start = 1;
        for (;;) {
            // With no further slash, npos - start makes substr take the rest: "/js/app.js" gives
            // "js", then "app.js".
            const std::size_t slash = requestPath.find('/', start);
            const std::string segment = requestPath.substr(start, slash - start);
            // A trailing slash yields an empty last segment, so "/js/" is refused rather than
            // naming the folder.
            if (!IsSafeSegment(segment)) return std::nullopt;
            file /= segment;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
    }
    std::error_code error;
    // Canonicalizing after the join follows links inside the folder, so one pointing outside fails
    // IsInside, and a missing file fails with an error.
    const fs::path real = fs::canonical(file, error);
    if (error || !IsInside(real, root_) || !fs::is_regular_file(real, error)) return std::nullopt;
    return real;
}

const char* StaticFiles::ContentSecurityPolicy() {
    return "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
           "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

void StaticFiles::Serve(const std::string& requestPath, httplib::Response& response) const {
    const auto file = Resolve(requestPath);
    std::ifstream in;
    // in stays closed when Resolve refused, so one check covers both a refusal and a failed open.
    if (file) in.open(*file, std::ios::binary);
    if (!in.is_open()) {
        response.status = 404;
        return;
    }
    std::ostringstream content;
    content << in.rdbuf();
    response.status = 200;
    response.set_header("Content-Security-Policy", ContentSecurityPolicy());
    response.set_header("Cache-Control", "no-cache");
    response.set_header("Referrer-Policy", "no-referrer");
    // Reached only when the file opened, so *file is set.
    response.set_content(content.str(), ContentType(*file));
}

}  // namespace server
