// Object-in-use, account group and detail account questions, and the caller's identity.
#include <gtest/gtest.h>

#include <string>

#include "CallerDataSource.h"
#include "ComponentCalls.h"
#include "ado/AdoError.h"
#include "ado/StoredProcedures.h"
#include "automation/ComError.h"
#include "frame/ErrorNumbers.h"
#include "host/SuiteProcedures.h"
#include "ledger/LedgerLookups.h"

namespace {

using automation::ComError;
using automation::Variant;
using ledgertest::CallerDataSource;

class LedgerLookupsTest : public carditemtest::DemoCompanyTest {
  protected:
    // A descriptor whose product version no other test uses: the capability cache, kept per
    // product and version for the life of the process, is then loaded from this database.
    std::string DsnOfOwnVersion() const {
        // The value runs from just past "DBMS Version=" to the next ";". It is replaced with
        // "lookups-" plus the database's ID.
        std::string dsn = Dsn();
        const std::string key = "DBMS Version=";
        const auto start = dsn.find(key) + key.size();
        dsn.replace(start, dsn.find(';', start) - start, "lookups-" + db->Id());
        return dsn;
    }
};

// An object type, an object ID, and whether the procedure should report the object as in use.
struct UsageCase {
    int objectType;
    int objectId;
    bool inUse;
};

// Each case is asked separately, so a failure names its type and ID.
TEST_F(LedgerLookupsTest, ObjectInUseIsTheProceduresAnswerForBothIdentifiersInOrder) {
    const auto ds = CallerDataSource(Dsn());
    // Demo: account 4 has a sub-account, account 1 none; change mode 2 was used by changes, mode 9
    // too, mode 4 by none and has no sub-modes; item class 6 has items, accounting item 301 is in
    // no combination, 302 is.
    for (const UsageCase& c :
         {UsageCase{4, 4, true}, UsageCase{4, 1, false}, UsageCase{5, 2, true}, UsageCase{5, 4, false},
          UsageCase{2, 6, true}, UsageCase{3, 301, false}, UsageCase{3, 302, true}})
        EXPECT_EQ(dozud::IsObjectInUse(ds, c.objectType, c.objectId), c.inUse)
            << c.objectType << "/" << c.objectId;
}

TEST_F(LedgerLookupsTest, AnyNonzeroAnswerOfTheProcedureMeansInUse) {
    // A procedure that answers its second argument.
    if (db->IsPostgres()) {
        // On Postgres, a real function replaces the procedure. Elsewhere, an in-process handler is
        // registered, and it returns argument 1, the zero-based second argument, ObjectID.
        db->Native(
            "CREATE OR REPLACE FUNCTION sp_ObjectInUsed(ObjectType integer, ObjectID integer) RETURNS "
            "integer "
            "LANGUAGE sql AS 'SELECT ObjectID'");
    } else {
        ado::StoredProcedureRegistry::Register("sp_ObjectInUsed", [](ado::ProcedureCall& call) {
            call.SetReturnValue(Variant(call.Argument(1).Value.ToInt32()));
        });
    }
    // The destructor runs at scope exit and re-registers the suite's procedures, so later tests
    // get the usual answers again.
    struct Restore {
        ~Restore() { host::RegisterSuiteProcedures(); }
    } restore;
    const auto ds = CallerDataSource(Dsn());
    // 0 means not in use, while 1, 2 and -1 all mean in use: any nonzero answer counts.
    EXPECT_FALSE(dozud::IsObjectInUse(ds, 9, 0));
    EXPECT_TRUE(dozud::IsObjectInUse(ds, 9, 1));
    EXPECT_TRUE(dozud::IsObjectInUse(ds, 9, 2));
    EXPECT_TRUE(dozud::IsObjectInUse(ds, 9, -1));
}

TEST_F(LedgerLookupsTest, ObjectInUseNeedsTheProcedureListedAsSupported) {
    // The version-specific descriptor makes the capability cache reload, so it sees the removed
    // row. The error then has an empty source and a fixed description.
    db->Run("DELETE FROM t_SupportedProc WHERE FProcName = 'sp_ObjectInUsed'");
    try {
        dozud::IsObjectInUse(CallerDataSource(DsnOfOwnVersion()), 4, 4);
        FAIL() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), dozud::errObjectNotFound);
        EXPECT_EQ(e.Source(), "");
        EXPECT_EQ(e.Description(), "sp_ObjectInUsed Not Found");
    }
}

TEST_F(LedgerLookupsTest, ProcedureErrorsReachTheCaller) {
    // The procedure knows object types 1 to 5 only.
    EXPECT_THROW(dozud::IsObjectInUse(CallerDataSource(Dsn()), 99, 1), ComError);
}

TEST_F(LedgerLookupsTest, AccountGroupExistsForItsIdOnly) {
    // A negative group ID is looked up like any other. 0 and 6 match no row.
    db->Run("INSERT INTO t_AcctGroup (FGroupID, FNumber, FName) VALUES (-3, 'N', 'Negative')");
    const auto ds = CallerDataSource(Dsn());
    for (const auto& [id, exists] : {std::pair{1, true}, std::pair{5, true}, std::pair{6, false},
                                     std::pair{0, false}, std::pair{-3, true}, std::pair{3, true}})
        EXPECT_EQ(dozud::AcctGroupExists(ds, id), exists) << id;
}

TEST_F(LedgerLookupsTest, DetailAccountIsTheAccountsFlag) {
    // Account -8 has FDetail 0, so it is not a detail account.
    db->Run(
        "INSERT INTO t_Account (FAccountID, FNumber, FName, FGroupID, FDetail) VALUES (-8, '9', 'N', 1, 0)");
    const auto ds = CallerDataSource(Dsn());
    for (const auto& [id, detail] : {std::pair{1, true}, std::pair{4, false}, std::pair{5, true},
                                     std::pair{6, false}, std::pair{-8, false}})
        EXPECT_EQ(dozud::IsDetailAccount(ds, id), detail) << id;
}

TEST_F(LedgerLookupsTest, DetailAccountOfAnUnknownAccountFails) {
    try {
        // An account with no row raises adErrNoCurrentRecord rather than answering false.
        dozud::IsDetailAccount(CallerDataSource(Dsn()), 99);
        FAIL() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), ado::adErrNoCurrentRecord);
    }
}

struct UserCase {
    const char* name;
    int id;
    std::int32_t administrator;
};

TEST_F(LedgerLookupsTest, CallerIdentityComesFromTheSecurityService) {
    // The demo's administrator and its clerk; true comes back as an automation number (-1).
    for (const UserCase& c : {UserCase{"admin", 1, -1}, UserCase{"clerk", 2, 0}}) {
        // Dsn takes the language, the user name and the user ID of the caller.
        const auto ds = CallerDataSource(Dsn("CHS", c.name, c.id));
        EXPECT_EQ(dozud::IsAdministratorUser(ds), c.administrator) << c.name;
        EXPECT_EQ(dozud::CurrentUserID(ds), c.id) << c.name;
        EXPECT_EQ(dozud::CurrentUserName(ds), c.name);
    }
}

TEST_F(LedgerLookupsTest, AnUnknownCallerIsTheServicesError) {
    const auto ds = CallerDataSource(Dsn("CHS", "nobody", 77));
    // For an unknown caller, the administrator question answers 0 while the ID and the name raise
    // E_ACCESSDENIED.
    EXPECT_EQ(dozud::IsAdministratorUser(ds), 0);
    // The unary + turns each captureless lambda into a function pointer, so both share one type in
    // the initializer list.
    for (auto ask : {+[](const dozud::CDataSource& s) { dozud::CurrentUserID(s); },
                     +[](const dozud::CDataSource& s) { dozud::CurrentUserName(s); }}) {
        try {
            ask(ds);
            ADD_FAILURE() << "no error";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), automation::E_ACCESSDENIED);
        }
    }
}

}  // namespace
