/*
 * Entry points that make objects by ProgID or class id, all funnelled into Activate. Activate
 * resolves the class, gets an object from a local factory or a loaded server, and wraps it for
 * interception when the class has a transaction attribute.
 */
#include "complus/Activation.h"

#include "complus/ClassRegistry.h"
#include "complus/InterceptedObject.h"
#include "complus/ObjectContext.h"
#include "complus/ServerLoader.h"

namespace complus {

automation::ObjectRef CreateObject(std::string_view progId) {
    return detail::Activate(progId, nullptr);
}

automation::ObjectRef CreateInCurrentContext(std::string_view progId) {
    // Inside a call, the current context creates the object, so it inherits that context's
    // transaction.
    if (const ObjectContext* context = GetObjectContext()) return context->CreateInstance(progId);
    return CreateObject(progId);
}

std::size_t FreeUnusedLibraries() {
    return ServerLoader::Instance().FreeUnused();
}

namespace detail {

automation::ObjectRef Activate(std::string_view progId, std::shared_ptr<Transaction> creatorTransaction) {
    ResolvedClass cls = ClassRegistry::Instance().Resolve(progId);
    automation::ObjectRef object;
    if (cls.localFactory) {
        object = cls.localFactory->CreateInstance();
    } else {
        // Only classes from the registration file need the loader; the lease lives until this
        // branch ends.
        const ServerLoader::Lease lease = ServerLoader::Instance().FactoryOf(*cls.entry);
        object = lease.factory->CreateInstance();
    }
    if (!object)
        throw automation::ComError(automation::E_FAIL, "complus.Activation",
                                   "The factory of \"" + cls.progId + "\" made no object");
    // A class with attribute None comes back as made, with no wrapper and no transaction.
    if (cls.attributes.transaction == TransactionAttribute::None) return object;
    return std::make_shared<InterceptedObject>(std::move(object), std::move(cls.progId),
                                               cls.attributes.transaction, std::move(creatorTransaction));
}

}  // namespace detail
}  // namespace complus
