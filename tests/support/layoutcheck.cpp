/*
 * Finds the controls a user sees in a window and checks their geometry. controls walks the visible
 * widget tree and stops at each widget it counts as one control. faults takes that list and, for
 * each control, compares its rectangle in window coordinates with the window frame and with
 * visiblePart, and its size with needed. It then tests every pair for overlap and names each
 * culprit through nameOf. screenFault checks a shown window against its screen on its own.
 */
#include "support/layoutcheck.h"

#include "widgets/dispa.h"
#include "widgets/selectdatafiles.h"
#include "widgets/vwidgets.h"
#include "widgets/xafsfileselect.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyleOptionComboBox>

#include <functional>

namespace layoutcheck {

QList<QWidget *> controls(QWidget *root)
{
    QList<QWidget *> out;
    // A label with empty text is not a control, but the walk still goes into it like any other
    // widget.
    const auto isUnit = [](QWidget *w) {
        return qobject_cast<SelectDataFiles *>(w) || qobject_cast<XafsFileSelect *>(w)
               || qobject_cast<DispA *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
               || qobject_cast<QComboBox *>(w) || qobject_cast<QSlider *>(w)
               || (qobject_cast<QLabel *>(w) && !qobject_cast<QLabel *>(w)->text().isEmpty());
    };
    // std::function lets the lambda call itself. Hidden widgets are skipped together with their
    // children, and a control's children are never listed, so a file panel counts once.
    const std::function<void(QWidget *)> walk = [&](QWidget *w) {
        for (QObject *o : w->children()) {
            auto *child = qobject_cast<QWidget *>(o);
            if (!child || !child->isVisible())
                continue;
            if (isUnit(child))
                out << child;
            else
                walk(child);
        }
    };
    walk(root);
    return out;
}

// Push buttons may be narrower than the style's usual smallest button as long
// as their caption fits.
QSize needed(QWidget *w)
{
    const QFontMetrics fm = w->fontMetrics();
    const QSize min = w->minimumSizeHint().expandedTo(w->minimumSize());
    // A file panel's height follows the row its form gives it; its parts
    // need a line of text.
    if (qobject_cast<SelectDataFiles *>(w) || qobject_cast<XafsFileSelect *>(w))
        return QSize(min.width(), fm.height() + 4);
    // Only the height is checked here: the caption's advance plus 4; any width passes.
    if (auto *v = qobject_cast<VPushButton *>(w))
        return QSize(0, fm.horizontalAdvance(v->text()) + 4);
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
        return w->sizeHint();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return QSize(fm.horizontalAdvance(b->text()) + 6, min.height());
    if (auto *l = qobject_cast<QLabel *>(w))
        return QSize(fm.horizontalAdvance(l->text()), fm.height());
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return QSize(fm.horizontalAdvance(e->text()) + 6, min.height());
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        // The field beside the arrow must hold the widest item.
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        int widest = 0;
        for (int i = 0; i < c->count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(c->itemText(i)));
        // The style's room outside the edit field is kept, and the field must hold the widest
        // item: a combo 120 wide with a field of 90 and a widest item of 100 needs 130.
        return QSize(c->width() - field.width() + widest, min.height());
    }
    return min;
}

// A scroll area's viewport or a panel too small for it cuts it.
QRect visiblePart(QWidget *w, QWidget *window)
{
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        // Each ancestor up to window trims the rectangle: a control at x 80, 50 wide, in a parent
        // 100 wide at x 0 keeps a width of 20.
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        if (p == window)
            break;
    }
    return r;
}

QString nameOf(const QWidget *w)
{
    // A set object name wins over both the label text and the class name.
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (auto *l = qobject_cast<const QLabel *>(w))
        return "label " + l->text();
    return w->metaObject()->className();
}

QStringList faults(QWidget *window, const QList<QWidget *> &all)
{
    QStringList out;
    const QRect frame = window->rect();
    QList<QRect> rects;
    for (QWidget *w : all) {
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        rects << r;
        if (!frame.contains(r) || visiblePart(w, window) != r)
            out << nameOf(w) + " is cut";
        const QSize min = needed(w);
        if (w->width() < min.width() || w->height() < min.height())
            out << nameOf(w) + QStringLiteral(" %1x%2 < %3x%4").arg(w->width()).arg(w->height())
                                   .arg(min.width()).arg(min.height());
    }
    // Each pair is compared once, so an overlap is reported a single time.
    for (qsizetype i = 0; i < all.size(); ++i)
        for (qsizetype j = i + 1; j < all.size(); ++j)
            if (rects[i].intersects(rects[j]))
                out << nameOf(all[i]) + " and " + nameOf(all[j]);
    return out;
}

QString screenFault(const QWidget *window)
{
    const QRect screen = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    // The 40 pixels leave room for a title bar: with 1040 free pixels, a window 1010 high fails
    // even when its frame fits.
    if (screen.contains(frame) && window->height() + 40 <= screen.height())
        return {};
    return QStringLiteral("%1x%2 at %3,%4 on %5x%6")
        .arg(frame.width())
        .arg(frame.height())
        .arg(frame.x())
        .arg(frame.y())
        .arg(screen.width())
        .arg(screen.height());
}

} // namespace layoutcheck
