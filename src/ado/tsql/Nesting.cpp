#include "ado/tsql/Nesting.h"

#include <pthread.h>

#include <cstdint>
#include <limits>

#include "ado/tsql/LimitError.h"

namespace tsql {
namespace {

struct Stack {
    std::uintptr_t bottom = 0, top = 0;  // both 0 when the system does not say
};

// The addresses of the calling thread's stack.
const Stack& ThreadStack() {
    thread_local const Stack stack = [] {
        Stack s;
        pthread_attr_t attr;
        void* address = nullptr;
        std::size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return s;
        if (pthread_attr_getstack(&attr, &address, &size) == 0) {
            s.bottom = reinterpret_cast<std::uintptr_t>(address);
            s.top = s.bottom + size;
        }
        pthread_attr_destroy(&attr);
        return s;
    }();
    return stack;
}

// The bytes of stack left below the caller's frame; as good as unlimited when the frame is not on
// the thread's stack as the system gives it (a stack of the caller's own making). The frame
// address, not a local's: a sanitizer may keep locals on a stack of its own.
std::size_t StackLeft() {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    const Stack& stack = ThreadStack();
    if (here <= stack.bottom || here > stack.top) return std::numeric_limits<std::size_t>::max();
    return here - stack.bottom;
}

}  // namespace

void Nesting::Check(int depth, std::size_t offset) const {
    if (depth > limit_)
        throw LimitError(LimitError::Limit::Nesting, static_cast<std::size_t>(limit_), offset, text_);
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
