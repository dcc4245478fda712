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

// `text`, a read-out of `value`, when it has at most `chars` characters; else
// `value` in exponent form with as many digits as fit. A read-out wider than
// its field is cut at the field's edge and reads as another number.
inline QString fittedReadout(const QString &text, double value, int chars)
{
    if (text.size() <= chars)
        return text;
    for (int digits = chars; digits > 0; --digits) {
        const QString exponent = QString::number(value, 'e', digits);
        if (exponent.size() <= chars)
            return exponent;
    }
    return QString::number(value, 'e', 0);
}
