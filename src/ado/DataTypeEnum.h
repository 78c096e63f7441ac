/*
 * ADO's data type codes as an unscoped enum over int, so each name converts directly to its
 * number. The numbers are neither contiguous nor ordered by name; for example, adTinyInt is 16
 * while adSmallInt is 2.
 */
#pragma once

namespace ado {

// ADO's DataTypeEnum, with ADO's numbers.
enum DataTypeEnum : int {
    adEmpty = 0,
    adTinyInt = 16,
    adSmallInt = 2,
    adInteger = 3,
    adBigInt = 20,
    adUnsignedTinyInt = 17,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDecimal = 14,
    adNumeric = 131,
    adBoolean = 11,
    adError = 10,
    adVariant = 12,
    adGUID = 72,
    adDate = 7,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adBSTR = 8,
    adChar = 129,
    adVarChar = 200,
    adLongVarChar = 201,
    adWChar = 130,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adBinary = 128,
    adVarBinary = 204,
    adLongVarBinary = 205,
    adVarNumeric = 139,
};

}  // namespace ado
