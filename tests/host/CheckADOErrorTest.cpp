/*
 * Checks how CheckADOError's IsError sorts a data-access error record built from a number, native
 * error and SQL state, invoked through the late-bound Call. States 42000 and 23000 count as
 * errors, while 01000, 01004 and 00000 do not. A record with number 0 is not an error even with
 * state 42000. IsError throws ComError for a string or a null argument.
 */
#include <gtest/gtest.h>

#include "ado/Error.h"
#include "automation/ComError.h"
#include "host/CheckADOError.h"

namespace {

using automation::Variant;

struct Record {
    const char* name;
    std::int32_t number;
    std::int32_t nativeError;
    const char* sqlState;
    bool isError;
};

void PrintTo(const Record& r, std::ostream* os) {
    *os << r.name;
}

class CheckADOErrorTest : public ::testing::TestWithParam<Record> {};

// Calling through Call rather than IsError directly also exercises dispatch, which must accept the
// record wrapped in a Variant.
TEST_P(CheckADOErrorTest, TellsErrorsFromMessages) {
    const Record& r = GetParam();
    auto record = std::make_shared<ado::Error>(
        ado::ErrorInfo{r.number, "Microsoft OLE DB Provider for SQLite", "text", r.nativeError, r.sqlState});
    auto classifier = std::make_shared<host::CheckADOError>();
    EXPECT_EQ(classifier->Call("IsError", {Variant(record)}).ToBool(), r.isError);
}

// Native error 50000 is an error with state 42000 and not one with 01000, so the SQL state decides
// rather than the native number.
INSTANTIATE_TEST_SUITE_P(Records, CheckADOErrorTest,
                         ::testing::Values(Record{"SyntaxError", automation::E_FAIL, 1, "42000", true},
                                           Record{"RaisedError", automation::E_FAIL, 50000, "42000", true},
                                           Record{"ConstraintViolation", automation::E_FAIL, 19, "23000",
                                                  true},
                                           Record{"RaisedMessage", automation::E_FAIL, 50000, "01000", false},
                                           Record{"Warning", automation::E_FAIL, 0, "01004", false},
                                           Record{"Success", automation::E_FAIL, 0, "00000", false},
                                           Record{"NumberZero", 0, 0, "42000", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A string holding an error state and a null Variant both throw, so only an error object is
// accepted.
TEST(CheckADOErrorArgumentTest, TakesOnlyAnErrorObject) {
    host::CheckADOError classifier;
    EXPECT_THROW(classifier.IsError(Variant("42000")), automation::ComError);
    EXPECT_THROW(classifier.IsError(Variant(nullptr)), automation::ComError);
}

}  // namespace
