/*
 * Hands out process-wide unique schema version numbers from one atomic counter.
 */
#include "ado/tsql/Catalog.h"

#include <atomic>

namespace tsql {

std::uint64_t Catalog::NewVersion() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace tsql
