/*
 * Checks that each WriteLog call makes one t_Log row, with the user resolved through the
 * descriptor and no part of the connection string stored. When the log object is made through the
 * object context, its row joins the caller's transaction and goes away on abort. Rows are read
 * back through the fixture's direct Rows query, outside the data-access layer.
 */
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "complus/ObjectContext.h"
#include "complus/TransactionScope.h"
#include "host/LogServer.h"

namespace {

using automation::Variant;
using LogServerTest = host_test::SuiteDatabaseTest;

TEST_F(LogServerTest, WritesOneRowWithTheCallersUserAndNothingOfTheConnectionString) {
    // A connection string that carries a password, as a server database's would.
    const std::string descriptor = "ConnectString={" + ConnectString() +
                                   ";Password=s3cret-pw};UserName=clerk;UserID=2;LANGUAGE=CHS;"
                                   "MachineName=pc-07;IP=10.1.2.3";
    auto log = std::make_shared<host::LogServer>();
    automation::Args args{Variant(descriptor), Variant("C00207"),
                          Variant(5),          Variant("新建卡片自定义项目:供应商"),
                          Variant("pc-07"),    Variant("10.1.2.3")};
    // The late-bound call with the component's six arguments: descriptor, function ID, kind,
    // description, machine name and IP.
    EXPECT_TRUE(log->Invoke("WriteLog", automation::InvokeKind::Method, args).ToBool());

    const auto rows = Rows(
        "SELECT FUserID, FUserName, FFunctionID, FKind, FDescription, FMachineName, FIP, FDate FROM t_Log");
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<std::string> expected{"2",     "clerk",   "C00207", "5", "新建卡片自定义项目:供应商",
                                            "pc-07", "10.1.2.3"};
    EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 7), expected);
    // Only the shape of the date is checked, since its value depends on the clock.
    EXPECT_EQ(rows[0][7].size(), 19u) << rows[0][7];  // "YYYY-MM-DD HH:MM:SS"
    // No column, the date included, may carry the password or the data source.
    for (const auto& value : rows[0]) {
        EXPECT_EQ(value.find("s3cret"), std::string::npos) << value;
        EXPECT_EQ(value.find("Data Source"), std::string::npos) << value;
    }
}

// As the component makes it: through the object context, inside the caller's transaction.
TEST_F(LogServerTest, AnEntryBelongsToTheCallersTransaction) {
    const auto writeLog = [&](complus::TransactionScope& scope, const char* text) {
        // Made through the scope's context, so the write enlists in that transaction instead of
        // committing on its own.
        const automation::ObjectRef log = scope.Context().CreateInstance("QAVBase.LogServer");
        return log->Call("WriteLog", {Variant(AdminDescriptor()), Variant("C00207"), Variant(5), Variant(text),
                                      Variant(""), Variant("")});
    };
    {
        complus::TransactionScope scope;
        EXPECT_TRUE(writeLog(scope, "rolled back").ToBool());
        // The abort must undo the first entry; only the committed one and its user are left.
        scope.SetAbort();
    }
    {
        complus::TransactionScope scope;
        EXPECT_TRUE(writeLog(scope, "committed").ToBool());
        scope.SetComplete();
    }
    EXPECT_EQ(Rows("SELECT FDescription, FUserName FROM t_Log"),
              (std::vector<std::vector<std::string>>{{"committed", "admin"}}));
}

// A name that is not in the user table is still logged, with user ID 0 and the name as the
// descriptor gives it.
TEST_F(LogServerTest, AnUnknownUserIsLoggedAsTheDescriptorNamesIt) {
    host::LogServer log;
    EXPECT_TRUE(log.WriteLog(Descriptor("UserName=visitor"), "C00207", 5, "text", "", ""));
    EXPECT_EQ(Rows("SELECT FUserID, FUserName FROM t_Log"),
              (std::vector<std::vector<std::string>>{{"0", "visitor"}}));
}

}  // namespace
