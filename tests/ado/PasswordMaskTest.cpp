// The one masking of passwords in texts that quote connection strings or descriptors.
#include <gtest/gtest.h>

#include "ado/PasswordMask.h"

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

}  // namespace
