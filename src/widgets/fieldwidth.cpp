#include "fieldwidth.h"

#include <QLineEdit>

void keepRoomFor(QLineEdit *field, const QString &widest)
{
    // The frame and the text margins of the style on both sides.
    constexpr int margins = 10;
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(widest) + margins);
}
