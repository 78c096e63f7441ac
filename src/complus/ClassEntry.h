#pragma once
#include <string>
#include <string_view>

namespace complus {

// How the runtime surrounds the calls of a class with a transaction. `None` means the class is not
// intercepted at all: its objects run in whatever context their caller is in.
enum class TransactionAttribute { None, NotSupported, Supported, Required, RequiresNew };

// The threading model a class declares. Recorded and reported; objects are called on one thread
// at a time whatever it says.
enum class ThreadingModel { Apartment, Free, Both, Neutral };

// The names the registration file uses ("Required", "RequiresNew", "Apartment", ...). Parsing
// compares without regard to case and raises E_INVALIDARG naming the text it does not know.
std::string_view ToString(TransactionAttribute attribute);
std::string_view ToString(ThreadingModel model);
TransactionAttribute ParseTransactionAttribute(std::string_view text);
ThreadingModel ParseThreadingModel(std::string_view text);

// How a class behaves once created: what the runtime needs besides a factory.
struct ClassAttributes {
    TransactionAttribute transaction = TransactionAttribute::None;
    ThreadingModel threading = ThreadingModel::Apartment;

    friend bool operator==(const ClassAttributes&, const ClassAttributes&) = default;
};

// One registered class, as the registration file holds it. A plain value.
struct ClassEntry {
    std::string progId;  // compared without regard to case
    std::string clsid;   // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", compared without regard to case
    ClassAttributes attributes;
    std::string library;  // absolute path of the in-process server that makes the class
    std::string typeLibrary;
    std::string typeLibraryVersion;  // "major.minor"

    friend bool operator==(const ClassEntry&, const ClassEntry&) = default;
};

// True when the entry's ProgID or class id is `progIdOrClassId` (compared without regard to case).
bool Answers(const ClassEntry& entry, std::string_view progIdOrClassId);

// True for a class id in the braced form above.
bool IsClassId(std::string_view text);

// Checks what a registered class must have: a ProgID without blanks, a class id, an absolute
// library path. Raises E_INVALIDARG naming the entry and the field at fault.
void Validate(const ClassEntry& entry);

}  // namespace complus
