#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tsql {

// A column type as T-SQL declares it: `Int`, `Varchar(80)`, `Decimal(18,2)`, `Datetime`, `Bit` ...
// A plain value; any thread.
struct SqlType {
    enum class Base {
        TinyInt,
        SmallInt,
        Int,
        BigInt,
        Bit,
        Decimal,
        Numeric,
        Money,
        SmallMoney,
        Float,
        Real,
        Char,
        VarChar,
        NChar,
        NVarChar,
        Text,
        NText,
        DateTime,
        SmallDateTime,
        Binary,
        VarBinary,
        Image,
        UniqueIdentifier,
    };
    Base base = Base::Int;
    int length = 0;     // characters or bytes of the char and binary types; 0 not given, -1 (max)
    int precision = 0;  // decimal and numeric
    int scale = 0;
    bool identity = false;

    // Parses a declaration such as "Decimal(18,2)", "varchar (80)", "int identity(1,1)" or
    // "numeric() identity" (without regard to case). Also reads the names a SQLite catalogue may
    // report for columns not declared in T-SQL: INTEGER, BOOLEAN, DOUBLE [PRECISION], BLOB.
    // Decimal and numeric without precision are (18,0); float(n) with n <= 24 is real.
    static std::optional<SqlType> Parse(std::string_view declaration);
    // The T-SQL declaration text ("decimal(18,2)", "varchar(80)", "int", "int identity").
    std::string ToString() const;
    bool IsText() const;
    bool IsNumeric() const;  // the integer types, bit, decimal, numeric, money, float, real
    bool IsInteger() const;  // tinyint, smallint, int, bigint, bit
    bool IsDateTime() const;
    bool IsBinary() const;
    bool IsUnicode() const;  // nchar, nvarchar, ntext
    friend bool operator==(const SqlType&, const SqlType&) = default;
};

}  // namespace tsql
