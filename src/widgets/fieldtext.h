#pragma once

#include "core/textutil.h"

#include <QString>

// Numbers kept as the texts of form fields, read afresh on every use.

// A decimal number, locale-independent; 0 when the text is not a number.
inline double fieldDouble(const QString &text)
{
    return decimalNumberOf(text).value_or(0);
}

// A base-10 integer; 0 when the text is not one or lies outside 32 bits.
inline int fieldInt(const QString &text)
{
    return intNumberOf(text).value_or(0);
}

// Six significant digits, fixed or exponent notation, whichever is shorter.
inline QString fieldText(double value)
{
    return QString::number(value, 'g', 6);
}
