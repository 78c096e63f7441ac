#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "complus/ClassEntry.h"

namespace complus {

// Where the classes of this installation are registered: the file named by the environment
// variable CARDITEM_REGISTRY when it is set and not empty, otherwise "carditem-registry.json" in
// the folder that holds libcomplus.so (the build's or installation's binaries).
std::filesystem::path RegistryPath();

// The registration file: a JSON document with one entry per class,
//
//   { "version": 1,
//     "classes": [ { "ProgID": "...", "CLSID": "{...}", "ThreadingModel": "Apartment",
//                    "Transaction": "Required", "Library": "/abs/lib.so",
//                    "TypeLibrary": "...", "TypeLibraryVersion": "5.0" } ] }
//
// A missing file holds no classes. Writers take an exclusive flock on "<file>.lock" for the whole
// read-modify-write and replace the file by renaming a completed temporary file over it, so that
// readers (which take no lock) always see a whole document and concurrent writers, in this or
// other processes, lose nothing. An instance only names the file: any thread may use it.
class RegistrationFile {
public:
    explicit RegistrationFile(std::filesystem::path path = RegistryPath());

    const std::filesystem::path& Path() const { return path_; }

    // Every entry, in file order. Raises E_FAIL naming the file when it cannot be read or parsed,
    // and the entry's own error when an entry is incomplete.
    std::vector<ClassEntry> Read() const;

    // The entry of a ProgID or class id (compared without regard to case), if any.
    std::optional<ClassEntry> Find(std::string_view progIdOrClassId) const;

    // Adds the entries; an entry replaces any registered one with the same ProgID or class id.
    // Every entry is validated before the file is touched.
    void Register(const std::vector<ClassEntry>& entries);

    // Removes the entries for which `which` is true; answers how many were removed. The file is
    // rewritten only when something was removed.
    std::size_t Unregister(const std::function<bool(const ClassEntry&)>& which);

private:
    // Runs `change` on the entries under the writers' lock and writes the result when it says so.
    void Update(const std::function<bool(std::vector<ClassEntry>&)>& change);

    std::filesystem::path path_;
};

}  // namespace complus
