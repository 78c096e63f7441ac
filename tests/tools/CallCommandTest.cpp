// `carditem call` and `carditem init` against a fresh demo database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <sstream>

#include "CallCommand.h"
#include "Descriptor.h"
#include "InitCommand.h"
#include "ScratchDatabase.h"

namespace {

class CallCommandTest : public testing::Test {
protected:
    // Builds one scratch database for the whole suite and runs init on it once, so every test sees
    // the same data and anything one test deletes stays deleted for the tests after it. Init must
    // answer 0, begin stdout with the creation message naming the database, and write nothing to
    // stderr.
    static void SetUpTestSuite() {
        database_ = std::make_unique<testsupport::ScratchDatabase>();
        where_.connectString = database_->ConnectString();
        where_.language = "CHS";
        std::ostringstream out, err;
        ASSERT_EQ(carditem::RunInitCommand(where_.connectString, true, out, err), 0) << err.str();
        EXPECT_EQ(out.str().find("Created the suite's database "), 0u) << out.str();
        EXPECT_NE(out.str().find(database_->Name()), std::string::npos) << out.str();
        EXPECT_EQ(err.str(), "");
    }
    static void TearDownTestSuite() { database_.reset(); }

    int Call(const std::string& user, const std::string& cls, const std::string& method,
             const std::vector<std::string>& args) {
        // Clearing both streams makes each call's output checkable on its own; otherwise a test
        // would also see the text of earlier calls.
        out_.str({});
        err_.str({});
        // A copy, so the user set here never lands in the shared options.
        auto where = where_;
        where.user = user;
        return carditem::RunCallCommand(cls, method, carditem::BuildDescriptor(where), args, out_, err_);
    }

    static inline std::unique_ptr<testsupport::ScratchDatabase> database_;
    static inline carditem::DescriptorOptions where_;
    std::ostringstream out_, err_;
};

TEST_F(CallCommandTest, DeleteRunsItsFrameForTheAdministratorAndIsDeniedToTheClerk) {
    ASSERT_EQ(Call("admin", "CardItemUpdate", "Delete", {"7"}), 0) << err_.str();
    EXPECT_EQ(out_.str(), "{\"result\":{\"$empty\":true},\"byref\":{}}\n");
    // The same call as the clerk must fail with status 0x80070005. The error names both the user
    // and the frame's full name, and nothing goes to stdout.
    EXPECT_EQ(Call("clerk", "CardItemUpdate", "Delete", {"7"}), 1);
    EXPECT_NE(err_.str().find("\"status\":\"0x80070005\""), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("clerk"), std::string::npos);
    EXPECT_NE(err_.str().find("DozUdCardItem.CardItemUpdate.Delete"), std::string::npos);
    EXPECT_TRUE(out_.str().empty());
}

TEST_F(CallCommandTest, ByReferenceParametersComeBackByName) {
    // The class may be given with its prefix, in any case. The by-reference parameter comes back
    // under its own name inside byref.
    ASSERT_EQ(Call("clerk", "DOZUDCardItem.CardItemInfo", "GetDetail", {"1", "false"}), 0) << err_.str();
    EXPECT_NE(out_.str().find("\"byref\":{\"bDeviceRep\":false}"), std::string::npos) << out_.str();
    ASSERT_EQ(Call("admin", "CardItemInfo", "GetGroupCardItems_1", {"3", "0"}), 0) << err_.str();
    EXPECT_NE(out_.str().find("\"byref\":{\"FieldId\":0}"), std::string::npos) << out_.str();
}

TEST_F(CallCommandTest, WrongCallsAnswerTheirErrors) {
    struct Case {
        std::string cls, method;
        std::vector<std::string> args;
        const char* status;
    } cases[] = {
        {"CardItemUpdate", "Nope", {"7"}, "0x80020006"},
        {"CardItemUpdate", "Delete", {}, "0x8002000E"},
        {"CardItemUpdate", "Delete", {"not json"}, "0x80070057"},
        {"No.Such.Class", "Delete", {"7"}, "0x800401F3"},
        {"CardItemInfo", "GetDetail", {"99999"}, "0x800A0005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(Call("admin", c.cls, c.method, c.args), 1);
        EXPECT_NE(err_.str().find(std::string("\"status\":\"") + c.status + "\""), std::string::npos) << err_.str();
    }
}

TEST_F(CallCommandTest, InitRefusesAnExistingDatabase) {
    std::ostringstream out, err;
    // A second init, passing false, over the database made in setup must fail with a JSON error
    // saying it already exists, and must write nothing to stdout.
    EXPECT_EQ(carditem::RunInitCommand(carditem::ConnectStringOf(where_), false, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("\"error\""), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("already"), std::string::npos) << err.str();
}

}  // namespace
