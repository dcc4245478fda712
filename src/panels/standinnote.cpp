/*
 * Fills a bare window with a word-wrapped note label, making a vertical layout when it has none,
 * and titles it.
 */
#include "standinnote.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

void showStandInNote(QWidget *window, const QString &title, const QString &note)
{
    window->setWindowTitle(title);
    QLayout *layout = window->layout();
    if (!layout)
        layout = new QVBoxLayout(window);
    auto *label = new QLabel(note, window);
    label->setWordWrap(true);
    layout->addWidget(label);
}
