#pragma once
#include <gtest/gtest.h>

#include "automation/ComError.h"

namespace testsupport {

// The ComError that `body` raises; fails the test when it raises none.
template <class F>
automation::ComError RaisedBy(F&& body) {
    try {
        body();
    } catch (const automation::ComError& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return automation::ComError(0);
}

}  // namespace testsupport
