#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

// A form widget's state as the form tables of the tests write it:
// "checked" or "unchecked" for a checkable button, "read-only" for a
// read-only line edit, "hidden" for a widget hidden explicitly.
inline QString widgetState(QWidget *w)
{
    QStringList s;
    if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isCheckable())
        s << (b->isChecked() ? "checked" : "unchecked");
    if (auto *e = qobject_cast<QLineEdit *>(w); e && e->isReadOnly())
        s << "read-only";
    if (w->isHidden())
        s << "hidden";
    return s.join(u' ');
}
