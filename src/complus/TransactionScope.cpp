#include "complus/TransactionScope.h"

#include <exception>

namespace complus {

TransactionScope::TransactionScope()
    : uncaught_(std::uncaught_exceptions()), frame_(this, {}, TransactionAttribute::RequiresNew, nullptr) {}

TransactionScope::~TransactionScope() noexcept(false) {
    if (frame_.Ended()) return;
    if (std::uncaught_exceptions() > uncaught_) {
        try {
            frame_.End(true);
        } catch (...) {
            // Dropped: another exception is already on its way out (see the header).
        }
    } else {
        frame_.End(false);
    }
}

void TransactionScope::End() {
    frame_.End(false);
}

}  // namespace complus
