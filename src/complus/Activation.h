#pragma once
#include <cstddef>
#include <memory>
#include <string_view>

#include "automation/Object.h"
#include "complus/Transaction.h"

namespace complus {

// Creates an object of the class registered under `progId` (compared without regard to case; a
// braced class id is accepted too) outside every context: a class that requires a transaction
// begins its own in each call. Local classes are found first, then the registration file, whose
// in-process server is loaded on first use. An object of a class with a transaction attribute
// comes back wrapped by the interceptor (reach its members through Invoke); any other comes back
// as its server made it.
// Raises CO_E_CLASSSTRING ("Invalid class string") naming the ProgID when no class answers to it,
// REGDB_E_CLASSNOTREG naming the library and the loader's message when the library does not
// load, and the server's own error when it cannot make the object.
automation::ObjectRef CreateObject(std::string_view progId);

// Creates the class inside the object context of the call running on this thread, so that the new
// object shares its transaction (ObjectContext::CreateInstance); outside every call there is no
// context to share and the object is created plainly (CreateObject). Errors as CreateObject.
automation::ObjectRef CreateInCurrentContext(std::string_view progId);

// Unloads the in-process servers that say, through DllCanUnloadNow, that they can be unloaded
// now; retained servers stay. Answers how many were unloaded.
std::size_t FreeUnusedLibraries();

namespace detail {
// Activation with the transaction of the creating context (null for plain creation).
automation::ObjectRef Activate(std::string_view progId, std::shared_ptr<Transaction> creatorTransaction);
}  // namespace detail

}  // namespace complus
