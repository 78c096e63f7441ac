#pragma once
#include <cstdint>
#include <string>

namespace dozud {

class CDataSource;

// Small questions that ledger code asks about the database and the caller: whether an object is
// still in use (the database's procedure sp_ObjectInUsed decides), whether an account group
// exists, whether an account is a detail account, and who the calling user is (the suite's
// security service "QAVBase.SecurityInfo" answers, created in the current object context and given
// the descriptor of `ds`). Each opens what it needs afresh on `ds`; errors of the database and of
// the service pass to the caller unchanged. Free functions for the calling thread.

// Whether sp_ObjectInUsed answers nonzero for the object identified by `a` and `b` (passed on in
// this order; their meaning is the procedure's). A database whose t_SupportedProc does not list the
// procedure raises 0x80044041 "sp_ObjectInUsed Not Found" with no source.
bool IsObjectInUse(const CDataSource& ds, std::int32_t a, std::int32_t b);

// Whether t_AcctGroup holds the group.
bool AcctGroupExists(const CDataSource& ds, std::int32_t groupId);

// Whether the account's FDetail is set; an account that t_Account lacks fails with ADO's
// no-current-record error.
bool IsDetailAccount(const CDataSource& ds, std::int32_t accountId);

// The service's IsAdministrator as a 32-bit number (true is -1), GetCurrentUserID and
// GetCurrentUser.
std::int32_t IsAdministratorUser(const CDataSource& ds);
std::int32_t CurrentUserID(const CDataSource& ds);
std::string CurrentUserName(const CDataSource& ds);

}  // namespace dozud
