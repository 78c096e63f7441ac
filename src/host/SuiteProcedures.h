#pragma once

namespace host {

// Registers the stored procedures of the suite's database with the data-access layer, for the
// backends that have none of their own (SQLite); they run on the calling command's session, inside
// its transaction:
//
//   sp_PeriodFromDate (@Date datetime, @Year int OUTPUT, @Period int OUTPUT)
//       the accounting period (T_PeriodDate) whose days include the date's day; 0 and 0 when no
//       period does.
//   sp_ObjectInUsed (@ObjectType int, @ObjectID int) RETURN int
//       1 when the object is in use, else 0. Object types: 1 asset category (cards, balance cards
//       or sub-categories in it), 2 item class (its items, or custom items linked to it),
//       3 accounting item (sub-items, or item combinations holding it), 4 account (sub-accounts),
//       5 asset change mode (changes made with it, or sub-modes). Another type fails the call.
//
// The host library registers them when it is loaded; registering again replaces them. Any thread.
void RegisterSuiteProcedures();

}  // namespace host
