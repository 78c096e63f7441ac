// The host services read the caller's descriptor with the component's own reader: a descriptor
// that readers could take apart differently is refused before a service touches a database.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "automation/ComError.h"
#include "host/CallerDescriptor.h"
#include "host/LogServer.h"
#include "host/SecurityInfo.h"
#include "host/TakeNumber.h"

namespace {

using CallerDescriptorTest = host_test::SuiteDatabaseTest;

constexpr std::int32_t kCreate = 0x20000;

TEST_F(CallerDescriptorTest, ServicesRefuseAmbiguousDescriptorsAndChangeNothing) {
    // The suite's database with a password, and a second database in which the clerk would be
    // somebody else.
    const std::string suite = "{" + ConnectString() + ";Password=s3cret}";
    const std::string other = "{Provider=SQLite;Data Source=" + (folder_ / "other.db").string() + "}";
    const std::string cases[] = {
        // A second ConnectString after an empty pair, the reading of which once differed between
        // the component and the services.
        "ConnectString=" + suite + ";UserName=clerk;UserID=2;;ConnectString=" + other,
        "ConnectString=" + suite + ";UserName=clerk;UserID=2;;UserID=1",
        "ConnectString=" + suite + ";UserName=clerk;UserID=2;=x;UserName=admin;UserID=1",
        "ConnectString=" + suite + " ;UserID=2;UserName=clerk;junk",
        "ConnectString=" + suite + " admin;UserName=clerk;UserID=2",
        "ConnectString=" + suite + ";UserName=\"admin\";UserID=1",
        "ConnectString=" + suite + ";UserName=clerk;UserID=\t2",
        "ConnectString=" + suite + ";UserName=clerk;UserID=2;userid=1",
        "ConnectString={ " + ConnectString() + ";Password=s3cret };UserName=admin;UserID=1",
    };
    const std::string logRows = Scalar("SELECT COUNT(*) FROM t_Log");
    host::SecurityInfo security;
    host::LogServer log;
    host::TakeNumber numbers;
    for (const std::string& descriptor : cases) {
        SCOPED_TRACE(descriptor);
        const auto refused = [&](auto&& call) {
            try {
                call();
                ADD_FAILURE() << "the descriptor was taken";
            } catch (const automation::ComError& e) {
                EXPECT_EQ(e.Number(), automation::E_INVALIDARG);
                EXPECT_EQ(e.Description().find("s3cret"), std::string::npos) << e.Description();
            }
        };
        refused([&] { security.AccessCheck(descriptor, 30, 2, kCreate, false, "the caller"); });
        refused([&] { security.IsAdministrator(descriptor); });
        refused([&] { log.WriteLog(descriptor, "C00207", 5, "text", "pc", "10.0.0.1"); });
        refused([&] { numbers.GetNextNumber(descriptor, "T_FaCardItemDefine", 1, 1); });
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM t_Log"), logRows);
    EXPECT_EQ(numbers.GetNextNumber(AdminDescriptor(), "T_FaCardItemDefine", 1, 1), 15)
        << "a number was taken";
    EXPECT_FALSE(std::filesystem::exists(folder_ / "other.db"));
}

TEST(CallerDescriptor, TheUserNumberConvertsAsTheComponentConvertsIt) {
    struct Case {
        const char* userID;
        std::optional<std::int32_t> number;
    } cases[] = {
        {"16", 16},   {" 16 ", 16}, {"+16", 16}, {"-3", -3},          {"16.5", 16},
        {"17.5", 18}, {"abc", {}},  {"", {}},    {"99999999999", {}}, {"2147483647", 2147483647},
    };
    for (const Case& c : cases) {
        const auto caller =
            host::CallerDescriptor::Parse("ConnectString=x;UserID=" + std::string(c.userID), "test");
        EXPECT_EQ(caller.NumericUserID(), c.number) << "'" << c.userID << "'";
    }
}

}  // namespace
