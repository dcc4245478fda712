#include "fieldwidth.h"

#include <algorithm>

#include <QLineEdit>
#include <QWidget>

void keepRoomFor(QLineEdit *field, const QString &widest)
{
    // The frame and the text margins of the style on both sides.
    constexpr int margins = 10;
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(widest) + margins);
}

void keepCappedWidths(QWidget *form)
{
    for (QLineEdit *field : form->findChildren<QLineEdit *>())
        if (field->maximumWidth() < QWIDGETSIZE_MAX)
            field->setMinimumWidth(std::max(field->minimumWidth(), field->maximumWidth()));
}
