/*
 * Checks how an error number becomes a status value, which fields a ComError keeps and which
 * standard descriptions it fills in, and that an ErrorRecordGuard leaves the pending error record
 * as it found it.
 */
#include <gtest/gtest.h>

#include "automation/ComError.h"
#include "automation/ErrorRecord.h"

using namespace automation;

// In these cases 5, 13 and 65535 gain 0x800A0000 (13 gives 0x800A000D), while 0, -1, a value
// already in status form and 65536 keep their own bit pattern.
TEST(ComError, StatusMapping) {
    struct Case {
        std::int32_t number;
        std::uint32_t status;
    } cases[] = {{5, 0x800A0005u},       {13, 0x800A000Du},         {65535, 0x800AFFFFu},
                 {-1, 0xFFFFFFFFu},      {static_cast<std::int32_t>(0x80044040), 0x80044040u}, {65536, 0x00010000u},
                 {0, 0u}};
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<std::uint32_t>(StatusOf(c.number)), c.status) << c.number;
        EXPECT_EQ(static_cast<std::uint32_t>(ComError(c.number).Status()), c.status);
    }
}

TEST(ComError, CarriesAllFiveFieldsAndFillsStandardDescriptions) {
    ComError e(5, "Src", "", "help.chm", 42);
    EXPECT_EQ(e.Number(), 5);
    EXPECT_EQ(e.Source(), "Src");
    EXPECT_EQ(e.Description(), "Invalid procedure call or argument");
    EXPECT_EQ(e.HelpFile(), "help.chm");
    EXPECT_EQ(e.HelpContext(), 42);
    EXPECT_EQ(ComError(457).Description(), "This key is already associated with an element of this collection");
    EXPECT_EQ(ComError(13).Description(), "Type mismatch");
    EXPECT_EQ(ComError(static_cast<std::int32_t>(0x80044040), "x", "").Description(), "");
    EXPECT_EQ(ComError(static_cast<std::int32_t>(0x80044040), "x", "own").Description(), "own");
}

TEST(ErrorRecord, GuardLeavesPendingErrorAsFound) {
    ErrorRecord::Current().Set(ComError(91, "Outer", "pending"));
    {
        // The inner Set and Clear happen inside the guard's scope, so the checks after it show
        // that error 91 from outside survives them.
        ErrorRecordGuard guard;
        ErrorRecord::Current().Set(ComError(5, "Inner", "swallowed"));
        ErrorRecord::Current().Clear();
    }
    EXPECT_EQ(ErrorRecord::Current().Number, 91);
    EXPECT_EQ(ErrorRecord::Current().Source, "Outer");
    EXPECT_EQ(ErrorRecord::Current().Description, "pending");
    ErrorRecord::Current().Clear();
}
