#include "ado/tsql/Nesting.h"

#include <pthread.h>

#include <cstdint>
#include <limits>

#include "ado/tsql/LimitError.h"

namespace tsql {
namespace {

// The lowest address of the calling thread's stack; 0 when the system does not say.
std::uintptr_t StackBottom() {
    thread_local const std::uintptr_t bottom = [] {
        pthread_attr_t attr;
        void* address = nullptr;
        std::size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return std::uintptr_t{0};
        pthread_attr_getstack(&attr, &address, &size);
        pthread_attr_destroy(&attr);
        return reinterpret_cast<std::uintptr_t>(address);
    }();
    return bottom;
}

// The bytes of stack left below the caller's frame. The frame address, not a local's: a sanitizer
// may keep locals on a stack of its own.
std::size_t StackLeft() {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    const std::uintptr_t bottom = StackBottom();
    if (bottom == 0) return std::numeric_limits<std::size_t>::max();
    return here > bottom ? here - bottom : 0;
}

}  // namespace

void Nesting::Check(int depth, std::size_t offset) const {
    if (depth > limit_) throw LimitError(LimitError::Limit::Nesting, static_cast<std::size_t>(limit_), offset, text_);
    if (StackLeft() < kStackReserve) throw LimitError(LimitError::Limit::Stack, kStackReserve, offset, text_);
}

Nesting::Level Nesting::Enter(std::size_t offset) {
    return Level(*this, offset);
}

Nesting::Level::Level(Nesting& owner, std::size_t offset) : owner_(owner) {
    Deeper(offset);
}

void Nesting::Level::Deeper(std::size_t offset) {
    owner_.Check(owner_.depth_ + 1, offset);
    ++owner_.depth_;
    ++count_;
}

}  // namespace tsql
