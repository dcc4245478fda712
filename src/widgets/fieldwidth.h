#pragma once

#include <QString>

class QLineEdit;

// The widest text `fieldText` writes: a sign, six significant digits behind
// leading zeros (an exponent form is no wider).
inline const QString widestFieldText = QStringLiteral("-0.000123457");

// Keeps a field wide enough to show `widest` whole, however its layout is
// squeezed: results cut at the left read as other numbers.
void keepRoomFor(QLineEdit *field, const QString &widest = widestFieldText);
