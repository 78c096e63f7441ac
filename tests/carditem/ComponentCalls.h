#pragma once
// Calls on the component as a client makes them: late-bound, by ProgID through the registration
// file, with a connection descriptor naming a test database; and a fixture with a fresh demo
// company per test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "ScratchDatabase.h"
#include "automation/ComError.h"
#include "automation/Object.h"
#include "complus/Activation.h"
#include "host/DatabaseSetup.h"

namespace carditemtest {

inline constexpr std::string_view kInfo = "DOZUDCardItem.CardItemInfo";
inline constexpr std::string_view kUpdate = "DOZUDCardItem.CardItemUpdate";

// The descriptor the suite's clients send: the database's connection string, its DBMS, the
// caller's language and user (the demo has "admin", 1, an administrator, and "clerk", 2, who may
// read custom items only).
inline std::string Descriptor(const testsupport::ScratchDatabase& db, std::string_view language = "CHS",
                              std::string_view user = "admin", int userId = 1) {
    const std::string dbms =
        db.IsPostgres() ? "DBMS Name=PostgreSQL;DBMS Version=15" : "DBMS Name=SQLite;DBMS Version=3";
    return "ConnectString={" + db.ConnectString() + "};" + dbms + ";LANGUAGE=" + std::string(language) +
           ";UserName=" + std::string(user) + ";UserID=" + std::to_string(userId);
}

// A late-bound call on a new object of the class; by-reference parameters come back in `args`.
// The runtime gives a class that requires a transaction one of its own for the call.
inline automation::Variant Call(std::string_view progId, std::string_view method, automation::Args& args) {
    const automation::ObjectRef object = complus::CreateObject(progId);
    return object->Invoke(method, automation::InvokeKind::Method, args);
}
inline automation::Variant Call(std::string_view progId, std::string_view method, automation::Args&& args) {
    return Call(progId, method, args);
}

// The error a call raises; fails the test when it raises none.
inline automation::ComError CallFails(std::string_view progId, std::string_view method, automation::Args args) {
    try {
        Call(progId, method, args);
    } catch (const automation::ComError& e) {
        return e;
    }
    ADD_FAILURE() << method << " raised nothing";
    return automation::ComError(0);
}

// A fresh suite database with the demo company for each test, on the run's backend.
class DemoCompanyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db = std::make_unique<testsupport::ScratchDatabase>();
        host::CreateSuiteDatabase(db->ConnectString(), /*demo=*/true);
    }
    void TearDown() override { db.reset(); }

    std::string Dsn(std::string_view language = "CHS", std::string_view user = "admin", int userId = 1) const {
        return Descriptor(*db, language, user, userId);
    }

    std::unique_ptr<testsupport::ScratchDatabase> db;
};

}  // namespace carditemtest
