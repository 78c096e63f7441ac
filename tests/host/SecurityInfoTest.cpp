/*
 * Checks SecurityInfo's access check and user lookups against the demo rights table. The user is
 * resolved from the descriptor by ID, by name, or both, and the rights must cover every bit of the
 * mask for the object type. A denial returns false, or with raising asked for, throws
 * E_ACCESSDENIED whose source is the caller's. Cases run through both the typed methods and the
 * late-bound Invoke and Call.
 */
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "automation/ComError.h"
#include "host/SecurityInfo.h"

namespace {

using automation::Variant;

// Access mask bits as the component passes them; combine them with | to ask for several rights at
// once.
constexpr std::int32_t kRead = 0x200000;
constexpr std::int32_t kCreate = 0x20000;
constexpr std::int32_t kUpdate = 0x400000;
constexpr std::int32_t kDelete = 0x10000;

// One access case; its name also becomes the gtest case name through the lambda in the
// instantiation.
struct AccessCase {
    const char* name;
    const char* user;  // the descriptor's user pairs
    std::int32_t objectType;
    std::int32_t mask;
    bool allowed;
};

void PrintTo(const AccessCase& c, std::ostream* os) {
    *os << c.name;
}

class AccessCheckTest : public host_test::SuiteDatabaseTest,
                        public ::testing::WithParamInterface<AccessCase> {};
using SecurityServiceTest = host_test::SuiteDatabaseTest;

TEST_P(AccessCheckTest, DecidesByTheRightsTable) {
    const AccessCase& c = GetParam();
    host::SecurityInfo security;
    const std::string source = "DozUdCardItem.CardItemUpdate.Create";
    // The third argument is the operation, fixed at 2; a first pass without raising gives the
    // plain answer.
    EXPECT_EQ(security.AccessCheck(Descriptor(c.user), c.objectType, 2, c.mask, false, source), c.allowed);
    if (c.allowed) return;
    try {
        // A denied case is repeated with raising asked for, to check the error's number, source
        // and description.
        security.AccessCheck(Descriptor(c.user), c.objectType, 2, c.mask, true, source);
        FAIL() << "a denied access raised nothing";
    } catch (const automation::ComError& e) {
        EXPECT_EQ(e.Number(), automation::E_ACCESSDENIED);
        EXPECT_EQ(e.Source(), source);
        EXPECT_NE(e.Description().find("Access denied"), std::string::npos) << e.Description();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rights, AccessCheckTest,
    ::testing::Values(AccessCase{"AdminReads", "UserName=admin;UserID=1", 30, kRead, true},
                      AccessCase{"AdminCreates", "UserName=admin;UserID=1", 30, kCreate, true},
                      AccessCase{"AdminDeletesElsewhere", "UserName=admin;UserID=1", 99, kDelete, true},
                      AccessCase{"ClerkReads", "UserName=clerk;UserID=2", 30, kRead, true},
                      AccessCase{"ClerkByNameOnlyReads", "UserName=clerk", 30, kRead, true},
                      AccessCase{"ClerkCreates", "UserName=clerk;UserID=2", 30, kCreate, false},
                      AccessCase{"ClerkUpdates", "UserName=clerk;UserID=2", 30, kUpdate, false},
                      AccessCase{"ClerkDeletes", "UserName=clerk;UserID=2", 30, kDelete, false},
                      AccessCase{"ClerkReadsAndCreates", "UserName=clerk;UserID=2", 30, kRead | kCreate,
                                 false},
                      AccessCase{"ClerkReadsAnotherObjectType", "UserName=clerk;UserID=2", 31, kRead, false},
                      AccessCase{"UnknownUser", "UserName=mallory;UserID=77", 30, kRead, false},
                      AccessCase{"UnknownName", "UserName=mallory", 30, kRead, false},
                      AccessCase{"NoUser", "MachineName=pc-07", 30, kRead, false},
                      AccessCase{"NameOfAnotherUser", "UserName=admin;UserID=2", 30, kCreate, false},
                      AccessCase{"UserIDNotANumber", "UserName=admin;UserID=one", 30, kRead, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SecurityServiceTest, TheDenialNamesTheUserAndTheOperation) {
    host::SecurityInfo security;
    try {
        security.AccessCheck(ClerkDescriptor(), 30, 2, kCreate, true, "the caller");
        FAIL() << "the clerk may create";
    } catch (const automation::ComError& e) {
        EXPECT_NE(e.Description().find("'clerk'"), std::string::npos) << e.Description();
        // The description gives the mask in hex, the operation and the object type, each checked
        // here.
        EXPECT_NE(e.Description().find("0x20000"), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find("operation 2"), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find("object type 30"), std::string::npos) << e.Description();
    }
}

TEST_F(SecurityServiceTest, LateBoundCallWithTheComponentsArguments) {
    auto security = std::make_shared<host::SecurityInfo>();
    automation::Args args{
        Variant(AdminDescriptor()), Variant(30),   Variant(2),
        Variant(kDelete),           Variant(true), Variant("DozUdCardItem.CardItemUpdate.Delete")};
    // The admin may delete; the same arguments with the clerk must throw, with the sixth argument
    // as the error's source.
    EXPECT_TRUE(security->Invoke("AccessCheck", automation::InvokeKind::Method, args).ToBool());
    args[0] = Variant(ClerkDescriptor());
    try {
        security->Invoke("AccessCheck", automation::InvokeKind::Method, args);
        FAIL() << "the clerk may delete";
    } catch (const automation::ComError& e) {
        EXPECT_EQ(e.Source(), "DozUdCardItem.CardItemUpdate.Delete");
    }
}

TEST_F(SecurityServiceTest, UserLookups) {
    host::SecurityInfo security;
    EXPECT_TRUE(security.IsAdministrator(AdminDescriptor()));
    EXPECT_FALSE(security.IsAdministrator(ClerkDescriptor()));
    EXPECT_FALSE(security.IsAdministrator(Descriptor("UserName=mallory")));
    EXPECT_EQ(security.GetCurrentUserID(ClerkDescriptor()), 2);
    // An ID alone is looked up to its name; a name alone works through the late-bound Call as
    // well.
    EXPECT_EQ(security.GetCurrentUser(Descriptor("UserID=1")), "admin");
    EXPECT_EQ(security.Call("GetCurrentUser", {Variant(Descriptor("UserName=clerk"))}).ToString(), "clerk");
    try {
        // An unknown user has no number, so the lookup throws E_ACCESSDENIED naming the user.
        security.GetCurrentUserID(Descriptor("UserName=mallory"));
        FAIL() << "an unknown user has a number";
    } catch (const automation::ComError& e) {
        EXPECT_EQ(e.Number(), automation::E_ACCESSDENIED);
        EXPECT_NE(e.Description().find("'mallory'"), std::string::npos) << e.Description();
    }
}

TEST_F(SecurityServiceTest, ADescriptorWithoutConnectionStringIsAnError) {
    host::SecurityInfo security;
    try {
        // Without the ConnectString pair there is no database to check against, which is
        // E_INVALIDARG rather than a denial, still with the caller's source.
        security.AccessCheck("UserName=admin;UserID=1", 30, 2, kRead, true, "the caller");
        FAIL() << "a descriptor without database was taken";
    } catch (const automation::ComError& e) {
        EXPECT_EQ(e.Number(), automation::E_INVALIDARG);
        EXPECT_EQ(e.Source(), "the caller");
    }
}

}  // namespace
