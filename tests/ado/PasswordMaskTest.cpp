// The one masking of passwords in texts that quote connection strings or descriptors.
#include <gtest/gtest.h>

#include "ScratchDatabase.h"
#include "ado/PasswordMask.h"
#include "automation/ComError.h"

namespace {

TEST(PasswordMask, HidesEveryPasswordValueWhole) {
    struct Case {
        const char* text;
        const char* masked;
    } cases[] = {
        {"Provider=PostgreSQL;Host=h;Password=s3cret;User ID=u",
         "Provider=PostgreSQL;Host=h;Password=***;User ID=u"},
        {"pwd=s3cret", "pwd=***"},
        {" PassWord  =  s3cret ;x=1", " PassWord  =***;x=1"},
        {"Password={s3;cret};x=1", "Password=***;x=1"},
        {"Password=\"s3;cret\";x=1", "Password=***;x=1"},
        {"Password='s3;cret'", "Password=***"},
        // An enclosure that never closes hides the rest of the text.
        {"Password={s3;cret", "Password=***"},
        {"Password=\"s3;cret", "Password=***"},
        // Text after the enclosure is hidden as far as the next ";".
        {"Password=\"s3\"cret;x=1", "Password=***;x=1"},
        // A connection string inside a descriptor, braced or not.
        {"ConnectString={Provider=SQLite;Data Source=/a.db;Pwd=s3cret};UserName=bob;UserID=1",
         "ConnectString={Provider=SQLite;Data Source=/a.db;Pwd=***;UserName=bob;UserID=1"},
        {"ConnectString={Provider=P;Password=\"s3;cret\"};UserName=bob",
         "ConnectString={Provider=P;Password=***;UserName=bob"},
        // Other spellings that name a password.
        {"Jet OLEDB:Database Password=s3cret;", "Jet OLEDB:Database Password=***;"},
        {"host=h passwd=s3cret", "host=h passwd=***"},
        {"Password=;User=u", "Password=***;User=u"},
        // Nothing to hide.
        {"Provider=SQLite;Data Source=/tmp/password.db", "Provider=SQLite;Data Source=/tmp/password.db"},
        {"UserName=passwordless", "UserName=passwordless"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ado::MaskPasswords(c.text), c.masked) << c.text;
        EXPECT_EQ(ado::MaskPasswords(c.masked), c.masked) << "masking twice changed " << c.masked;
    }
}

// A stored connection string that a backend's message quotes (PostgreSQL names the duplicate
// value in its detail) reaches the caller without its password; the row is not written twice.
TEST(PasswordMask, ProviderMessagesQuotingAStoredConnectionStringAreMasked) {
    testsupport::ScratchDatabase db;
    db.Declare(
        "CREATE TABLE T_Source (FID int NOT NULL, FConnect nvarchar(200) NOT NULL, PRIMARY KEY (FConnect))");
    const std::string insert =
        "insert into T_Source (FID, FConnect) values (1, 'Provider=P;Password=s3cret;Host=h')";
    db.Run(insert);
    try {
        db.Run(insert);
        ADD_FAILURE() << "a duplicate key was written";
    } catch (const automation::ComError& e) {
        EXPECT_EQ(e.Description().find("s3cret"), std::string::npos) << e.Description();
        if (db.IsPostgres()) {
            EXPECT_NE(e.Description().find("Password=***"), std::string::npos) << e.Description();
        }
    }
    EXPECT_EQ(db.Value("select count(*) from T_Source").ToInt32(), 1);
}

}  // namespace
