/*
 * Paints a non-editable combo box with its current path cut from the left to fit the edit field,
 * and keeps the tool tip equal to the whole current text.
 */
#include "pathcombobox.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

PathComboBox::PathComboBox(QWidget *parent)
    : QComboBox(parent)
{
    view()->setTextElideMode(Qt::ElideLeft);
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString &text) { setToolTip(text); });
}

QString PathComboBox::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect textArea = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Elides to the width of the edit-field rectangle, so the result follows the box's present
    // width and style.
    return fontMetrics().elidedText(option.currentText, Qt::ElideLeft, textArea.width());
}

void PathComboBox::paintEvent(QPaintEvent *event)
{
    // An editable box is painted as usual, with no eliding.
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Frame and arrow first; then only the label is drawn again, with the elided text.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
