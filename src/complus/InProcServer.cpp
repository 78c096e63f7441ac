/*
 * Implements the export bodies of an in-process server over its class table. GetClassObject finds
 * the first class that answers to a name and hands out a factory that remembers the class's
 * position in the table. Every object that factory makes passes through Make, which keeps a weak
 * reference to it; CanUnloadNow counts the references still alive. Register and Unregister write
 * the table to the registration file, stamped with or matched by the library path. Every export
 * runs inside Guard, so a raised error becomes a status with the calling thread's error record
 * set.
 */
#include "complus/InProcServer.h"

#include <string_view>

#include "automation/ErrorRecord.h"
#include "automation/NoCase.h"
#include "complus/RegistrationFile.h"

namespace complus {
namespace {

// Runs an export body, turning a raised error into a status plus the thread's error record.
template <class Body>
automation::HRESULT Guard(Body&& body) {
    try {
        return body();
    } catch (const automation::ComError& e) {
        automation::ErrorRecord::Current().Set(e);
        return e.Status();
    } catch (const std::exception& e) {
        const automation::ComError error(automation::E_FAIL, "complus.InProcServer", e.what());
        automation::ErrorRecord::Current().Set(error);
        return error.Status();
    }
}

}  // namespace

// Holds the server by reference and the class by its index in classes_; the index stays valid
// because classes are added only before the first export.
class InProcServer::Factory : public ClassFactory {
public:
    Factory(InProcServer& server, std::size_t index) : server_(server), index_(index) {}
    automation::ObjectRef CreateInstance() override { return server_.Make(server_.classes_[index_]); }

private:
    InProcServer& server_;
    std::size_t index_;
};

InProcServer& InProcServer::Add(ClassEntry entry, Create create) {
    classes_.push_back({std::move(entry), std::move(create)});
    return *this;
}

// Rejects a null object with E_FAIL naming the ProgID, so made_ only ever holds references to real
// objects.
automation::ObjectRef InProcServer::Make(const Class& cls) {
    automation::ObjectRef object = cls.create();
    if (!object)
        throw automation::ComError(automation::E_FAIL, "complus.InProcServer",
                                   "The factory of \"" + cls.entry.progId + "\" made no object");
    // The lock guards made_ only; the create call above runs unlocked.
    const std::lock_guard lock(mutex_);
    // Expired references are pruned on each make, so made_ does not keep growing with objects
    // already released.
    std::erase_if(made_, [](const auto& w) { return w.expired(); });
    made_.push_back(object);
    return object;
}

automation::HRESULT InProcServer::GetClassObject(const char* classIdOrProgId,
                                                 std::shared_ptr<ClassFactory>* factory) {
    return Guard([&] {
        // A null name is searched as the empty string.
        const std::string_view name = classIdOrProgId != nullptr ? classIdOrProgId : "";
        // The first class in Add order that answers wins; its index i goes into the factory.
        for (std::size_t i = 0; i < classes_.size(); ++i) {
            if (Answers(classes_[i].entry, name)) {
                *factory = std::make_shared<Factory>(*this, i);
                return automation::S_OK;
            }
        }
        // Raised inside Guard, so the caller receives CLASS_E_CLASSNOTAVAILABLE as a status.
        throw automation::ComError(CLASS_E_CLASSNOTAVAILABLE, "complus.InProcServer",
                                   "The server has no class \"" + std::string(name) + "\"");
    });
}

std::size_t InProcServer::LiveObjects() {
    const std::lock_guard lock(mutex_);
    std::erase_if(made_, [](const auto& w) { return w.expired(); });
    return made_.size();
}

automation::HRESULT InProcServer::CanUnloadNow() {
    // S_FALSE while retained or while any made object is alive, S_OK otherwise: a non-retained
    // server whose two objects have both been released answers S_OK.
    return retained_ || LiveObjects() > 0 ? S_FALSE : automation::S_OK;
}

automation::HRESULT InProcServer::Register(const char* libraryPath) const {
    return Guard([&] {
        std::vector<ClassEntry> entries;
        for (const auto& cls : classes_) {
            entries.push_back(cls.entry);
            // Each entry is stamped with the library path as given; a null path records an empty
            // library.
            entries.back().library = libraryPath != nullptr ? libraryPath : "";
        }
        // All classes go in one Register call, so every replacement by ProgID or class id happens
        // under one lock and one rewrite.
        RegistrationFile().Register(entries);
        return automation::S_OK;
    });
}

automation::HRESULT InProcServer::Unregister(const char* libraryPath) const {
    return Guard([&] {
        const std::string library = libraryPath != nullptr ? libraryPath : "";
        RegistrationFile().Unregister([&](const ClassEntry& registered) {
            // Only entries registered for this same library path and whose ProgID matches one of
            // this server's classes are removed; the same ProgID registered by another library
            // stays.
            if (registered.library != library) return false;
            for (const auto& cls : classes_)
                if (automation::EqualsNoCase(cls.entry.progId, registered.progId)) return true;
            return false;
        });
        return automation::S_OK;
    });
}

}  // namespace complus
