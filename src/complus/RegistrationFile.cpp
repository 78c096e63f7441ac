/*
 * Reads and writes the registration file, a JSON document of class entries. Reading opens the file
 * without a lock and parses it, a missing file giving no entries; each entry is checked field by
 * field and then by Validate. Every write goes through Update, which holds an exclusive flock on a
 * sibling lock file while it reads the current entries, lets the caller change them and, when told
 * to, writes them to a temporary file that is synced and renamed over the original. Register
 * replaces entries by ProgID or class id; Unregister removes entries by predicate.
 */
#include "complus/RegistrationFile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "automation/ComError.h"
#include "automation/NoCase.h"

namespace complus {
namespace {

constexpr const char* kSource = "complus.RegistrationFile";
// Written into every file; Parse does not read "version".
constexpr int kFormatVersion = 1;

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& what) {
    throw automation::ComError(automation::E_FAIL, kSource,
                               "Registration file \"" + path.string() + "\": " + what);
}

// Reads errno when called, so no other system call may run between the failure and this call;
// WriteEntries restores errno after unlink for that reason.
[[noreturn]] void FailErrno(const std::filesystem::path& path, const std::string& what) {
    Fail(path, what + ": " + std::strerror(errno));
}

// An open file descriptor, closed when it leaves scope.
class FileDescriptor {
public:
    // A negative descriptor means nothing to close, which is how a failed open or mkstemp is held.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now and reports whether the close succeeded.
    bool Close() {
        // The member is cleared before closing, so the destructor never closes the descriptor a
        // second time, even when this close fails.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

nlohmann::json ToJson(const ClassEntry& e) {
    // Optional text fields are written even when empty; reading treats an empty string the same as
    // an absent key.
    return nlohmann::json{{"ProgID", e.progId},
                          {"CLSID", e.clsid},
                          {"ThreadingModel", ToString(e.attributes.threading)},
                          {"Transaction", ToString(e.attributes.transaction)},
                          {"Library", e.library},
                          {"TypeLibrary", e.typeLibrary},
                          {"TypeLibraryVersion", e.typeLibraryVersion}};
}

std::string Text(const nlohmann::json& object, const char* key, bool required, std::size_t index,
                 const std::filesystem::path& path) {
    // A missing optional key yields an empty string, but a present key of another type fails even
    // when optional: "TypeLibraryVersion": 5 in the first entry raises 'entry 0:
    // "TypeLibraryVersion" is not a string'.
    const auto it = object.find(key);
    if (it == object.end()) {
        if (required) Fail(path, "entry " + std::to_string(index) + " has no \"" + key + "\"");
        return {};
    }
    if (!it->is_string()) Fail(path, "entry " + std::to_string(index) + ": \"" + key + "\" is not a string");
    return it->get<std::string>();
}

ClassEntry FromJson(const nlohmann::json& j, std::size_t index, const std::filesystem::path& path) {
    if (!j.is_object()) Fail(path, "entry " + std::to_string(index) + " is not an object");
    ClassEntry e;
    e.progId = Text(j, "ProgID", true, index, path);
    e.clsid = Text(j, "CLSID", true, index, path);
    e.library = Text(j, "Library", true, index, path);
    e.typeLibrary = Text(j, "TypeLibrary", false, index, path);
    e.typeLibraryVersion = Text(j, "TypeLibraryVersion", false, index, path);
    const std::string threading = Text(j, "ThreadingModel", false, index, path);
    const std::string transaction = Text(j, "Transaction", false, index, path);
    // Empty attribute strings keep ClassEntry's defaults; non-empty ones must parse.
    if (!threading.empty()) e.attributes.threading = ParseThreadingModel(threading);
    if (!transaction.empty()) e.attributes.transaction = ParseTransactionAttribute(transaction);
    // Runs after all fields are read, so it judges the complete entry.
    Validate(e);
    return e;
}

std::vector<ClassEntry> Parse(const std::string& text, const std::filesystem::path& path) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        Fail(path, std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object()) Fail(path, "the document is not an object");
    const auto classes = doc.find("classes");
    // A document without "classes" holds no classes, just like a missing file.
    if (classes == doc.end()) return {};
    if (!classes->is_array()) Fail(path, "\"classes\" is not an array");
    std::vector<ClassEntry> entries;
    entries.reserve(classes->size());
    // One bad entry fails the whole read, its message naming the entry's index.
    for (std::size_t i = 0; i < classes->size(); ++i) entries.push_back(FromJson((*classes)[i], i, path));
    return entries;
}

std::vector<ClassEntry> ReadEntries(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        // A missing file is an empty registry, not an error.
        if (errno == ENOENT) return {};
        FailErrno(path, "cannot be opened");
    }
    std::string text;
    char buffer[65536];
    // Reads 64 KiB at a time until end of file, retrying reads interrupted by a signal.
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            FailErrno(path, "cannot be read");
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return Parse(text, path);
}

// Writes the entries to a fresh temporary file beside `path` and renames it over `path`.
void WriteEntries(const std::filesystem::path& path, const std::vector<ClassEntry>& entries) {
    nlohmann::json classes = nlohmann::json::array();
    for (const auto& e : entries) classes.push_back(ToJson(e));
    const std::string text = nlohmann::json{{"version", kFormatVersion}, {"classes", classes}}.dump(2) + "\n";

    // mkstemp replaces the XXXXXX with a unique suffix in the same directory, so the later rename
    // stays on one file system and replaces the file in one step.
    std::string temp = path.string() + ".XXXXXX";
    FileDescriptor fd(::mkstemp(temp.data()));
    if (fd.Get() < 0) FailErrno(path, "cannot create a temporary file beside it");
    // mkstemp creates the file with mode 0600; 0644 leaves the replaced file readable by other
    // users.
    bool written = ::fchmod(fd.Get(), 0644) == 0;
    // write may take fewer bytes than asked, so this loops until all are out; a return of 0 or an
    // error other than EINTR stops it as a failure.
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd.Get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<std::size_t>(n);
    }
    // Syncing before the rename keeps the new name from pointing at data not yet on disk.
    written = written && ::fsync(fd.Get()) == 0;
    // The close is attempted even after a failed write, and a failing close counts as a write
    // failure.
    written = fd.Close() && written;
    // On any failure the temporary file is removed and the original stays as it was; errno is
    // saved around unlink so the message reports the first failure.
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        errno = error;
        FailErrno(path, written ? "cannot be replaced" : "cannot be written");
    }
}

bool SameClass(const ClassEntry& a, const ClassEntry& b) {
    // Either key matching is enough: registering a known ProgID under a new class id removes the
    // old entry.
    return automation::EqualsNoCase(a.progId, b.progId) || automation::EqualsNoCase(a.clsid, b.clsid);
}

}  // namespace

std::filesystem::path RegistryPath() {
    // A non-empty CARDITEM_REGISTRY wins outright, whether or not that file exists.
    if (const char* env = std::getenv("CARDITEM_REGISTRY"); env != nullptr && *env != '\0') return env;
    Dl_info info{};
    // dladdr of this very function finds the shared object that contains it.
    if (::dladdr(reinterpret_cast<const void*>(&RegistryPath), &info) == 0 || info.dli_fname == nullptr)
        throw automation::ComError(
            automation::E_FAIL, kSource,
            "Cannot find the folder of the runtime library to place the registration file");
    // A relative library name is made absolute against the current directory.
    return std::filesystem::absolute(info.dli_fname).parent_path() / "carditem-registry.json";
}

RegistrationFile::RegistrationFile(std::filesystem::path path) : path_(std::move(path)) {}

std::vector<ClassEntry> RegistrationFile::Read() const {
    return ReadEntries(path_);
}

std::optional<ClassEntry> RegistrationFile::Find(std::string_view progIdOrClassId) const {
    // Each call reads the whole file afresh; the first entry in file order that answers wins.
    for (auto& e : Read())
        if (Answers(e, progIdOrClassId)) return std::move(e);
    return std::nullopt;
}

void RegistrationFile::Register(const std::vector<ClassEntry>& entries) {
    // Validating all entries before taking the lock means an invalid entry leaves the file
    // untouched.
    for (const auto& e : entries) Validate(e);
    Update([&](std::vector<ClassEntry>& registered) {
        for (const auto& e : entries) {
            // Each new entry first removes every registered entry with the same ProgID or class
            // id, including ones added earlier in this batch, so within a batch the later of two
            // clashing entries wins.
            std::erase_if(registered, [&](const ClassEntry& r) { return SameClass(r, e); });
            registered.push_back(e);
        }
        return true;
    });
}

std::size_t RegistrationFile::Unregister(const std::function<bool(const ClassEntry&)>& which) {
    std::size_t removed = 0;
    Update([&](std::vector<ClassEntry>& registered) {
        removed = std::erase_if(registered, which);
        // Answering false when nothing was removed leaves the file unrewritten.
        return removed > 0;
    });
    return removed;
}

void RegistrationFile::Update(const std::function<bool(std::vector<ClassEntry>&)>& change) {
    const std::filesystem::path lockPath = path_.string() + ".lock";
    // The lock lives in a separate file that is never removed, so it stays the same file while the
    // rename replaces the data file.
    FileDescriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (lock.Get() < 0) FailErrno(path_, "cannot open the lock file \"" + lockPath.string() + "\"");
    // flock is retried when a signal interrupts it.
    while (::flock(lock.Get(), LOCK_EX) != 0)
        if (errno != EINTR) FailErrno(path_, "cannot lock \"" + lockPath.string() + "\"");
    // The lock is released when the descriptor closes.
    std::vector<ClassEntry> entries = ReadEntries(path_);
    // Reading inside the lock means the change applies to the latest entries any other writer
    // left.
    if (change(entries)) WriteEntries(path_, entries);
}

}  // namespace complus
