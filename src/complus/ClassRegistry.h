#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "automation/NoCase.h"
#include "automation/Object.h"
#include "complus/ClassEntry.h"
#include "complus/ServerExports.h"

namespace complus {

// Registers a class whose objects are made in this process (host components, test doubles) under
// `progId`. A local class is found before the registration file is consulted, and replaces an
// earlier local class of the same ProgID (compared without regard to case). Any thread.
void RegisterLocalClass(std::string progId, ClassAttributes attributes,
                        std::function<automation::ObjectRef()> factory);
// Removes a local class; answers whether there was one.
bool UnregisterLocalClass(std::string_view progId);

// A class found by name: a local class with its factory, or a class of the registration file.
struct ResolvedClass {
    std::string progId;  // as registered
    ClassAttributes attributes;
    std::shared_ptr<ClassFactory> localFactory;  // set for a local class
    std::optional<ClassEntry> entry;             // set for a class of the registration file
};

// The classes activation can reach: the runtime's own classes (the Shared Property Manager), the
// local classes, and the registration file, which it reads again whenever the file has changed.
// Process-wide; any thread.
class ClassRegistry {
public:
    static ClassRegistry& Instance();

    void RegisterLocal(std::string progId, ClassAttributes attributes, std::shared_ptr<ClassFactory> factory);
    bool UnregisterLocal(std::string_view progId);

    // The class registered under a ProgID or a braced class id. Raises CO_E_CLASSSTRING ("Invalid
    // class string") naming the name when no class answers to it.
    ResolvedClass Resolve(std::string_view progIdOrClassId);

private:
    ClassRegistry();
    std::optional<ClassEntry> FindInFile(std::string_view progIdOrClassId);

    struct LocalClass {
        std::string progId;
        ClassAttributes attributes;
        std::shared_ptr<ClassFactory> factory;
    };
    // What identifies one version of the registration file.
    struct FileStamp {
        std::filesystem::path path;
        unsigned long long device = 0, inode = 0, size = 0;
        long long modified = 0, changed = 0;  // nanoseconds
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };

    std::mutex mutex_;
    std::unordered_map<std::string, LocalClass, automation::NoCaseHash, automation::NoCaseEqual> local_;
    std::optional<FileStamp> stamp_;
    std::vector<ClassEntry> fileEntries_;
};

}  // namespace complus
