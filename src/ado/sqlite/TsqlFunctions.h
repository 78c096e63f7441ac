#pragma once

struct sqlite3;

namespace ado::sqlite {

// Registers on a SQLite connection the functions that the T-SQL front end's SQLite rendering
// calls and SQLite lacks, each with the server's meaning:
//   charindex(find, text[, start])  1-based character position, 0 when absent; case ignored
//   reverse(text)                   the characters in reverse order
//   len(text)                       characters without the trailing blanks
//   datalength(value[, 2])          bytes: of a blob, of UTF-8 text (with 2: of UTF-16 text),
//                                   4 or 8 for an integer, 8 for a real
//   tsql_substring(text, start, n)  the server's SUBSTRING (start before 1 shortens the result,
//                                   a negative length is an error); bytes of a blob
//   tsql_datetime(value)            the stored datetime form (tsql/StoredDateTime.h) of a date
//                                   text, or of a number of days since 1900-01-01
//   tsql_divide(a, b)               integer division of integers, else real; zero divisor: error
//   tsql_modulo(a, b)               remainder (of reals too, sign of a); zero divisor: error
//   tsql_add(a, b)                  || of two texts, + of numbers (text converted)
//   tsql_xor(a, b)                  a ^ b of whole numbers (the operands converted as | converts)
//   tsql_like(value, pattern[, escape])  LIKE with %, _, [abc], [a-z], [^abc], case ignored
//   tsql_object_number(name)        the stable id of a table name (SYSOBJECTS.id, OBJECT_ID)
// Every function gives Null for a Null argument. Errors carry the server's message texts.
// Call once on every new connection, before the front end's SQL runs on it.
void RegisterTsqlFunctions(sqlite3* db);

}  // namespace ado::sqlite
