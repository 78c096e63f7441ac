#pragma once
#include "automation/NamedValues.h"
#include "automation/Variant.h"

namespace dozud {

// A value container saved as bytes and read back: the bytes hold a small property bag whose
// property "1" is the container. Every automation value may be saved, nested NamedValues and
// ValueList containers (and Nothing) and arrays included, down to 64 levels (the container's
// entries are level 1, what they hold level 2, ...); BytesToValues gives back a container equal to
// the saved one, in the same order. Neither follows nesting further, so both run on the stack of
// a small worker thread. Stateless; any thread.

// The container as a byte array (lower bound 0). Another kind of object inside it, or a container
// that holds itself, raises error 13 naming what cannot be saved; values nested beyond 64 levels
// raise error 5 (as BytesToValues would for their bytes).
automation::Variant ValuesToBytes(const automation::NamedValues& values);

// The container saved in `bytes`. A value that is no byte array raises error 13; bytes that
// ValuesToBytes did not write raise error 5 saying where they stop making sense.
automation::Ref<automation::NamedValues> BytesToValues(const automation::Variant& bytes);

}  // namespace dozud
