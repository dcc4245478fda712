#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// The widest text `fieldText` writes: a sign, six significant digits behind
// leading zeros (an exponent form is no wider).
inline const QString widestFieldText = QStringLiteral("-0.000123457");

// Keeps a field wide enough to show `widest` whole, however its layout is
// squeezed: results cut at the left read as other numbers.
void keepRoomFor(QLineEdit *field, const QString &widest = widestFieldText);

// Keeps every field of `form` that the form caps in width at that width, however
// the layout is squeezed: the form sized them for the numbers they hold.
void keepCappedWidths(QWidget *form);
