/*
 * Places the first item as a square and the others in a row to its right. The size queries and
 * setGeometry all take the square from the first item and the row's width from besideWidth, so the
 * hints and the geometry agree on the same widths. An empty item (a hidden widget) takes neither a
 * gap nor width. setGeometry records the side it chose and emits sideChanged only when that side
 * differs from the last one.
 */
#include "squarelayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

// The smallest square that holds `s`.
QSize squareAround(QSize s)
{
    // For a 300x200 size the side is 300, so the square holds the size in both directions.
    const int side = std::max(s.width(), s.height());
    return {side, side};
}

// The width an item beside the square takes: its preferred one, within its limits.
int preferredWidth(const QLayoutItem *item)
{
    // The maximum is applied last, so it wins over the minimum: a hint of 80, a minimum of 100 and
    // a maximum of 90 give 90.
    return item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize()).width();
}

} // namespace

SquareLayout::SquareLayout(QWidget *parent)
    : QLayout(parent)
{
    // Without margins the square starts at the very top left of the room.
    setContentsMargins(0, 0, 0, 0);
}

SquareLayout::~SquareLayout()
{
    // The layout owns every item added; an item removed with takeAt belongs to the caller.
    qDeleteAll(m_items);
}

void SquareLayout::addItem(QLayoutItem *item)
{
    m_items << item;
}

void SquareLayout::addLayout(QLayout *layout)
{
    addChildLayout(layout);
    addItem(layout);
}

QLayoutItem *SquareLayout::itemAt(int index) const
{
    // QList::value gives null for an index out of range, which QLayout relies on to end its walk
    // over the items.
    return m_items.value(index);
}

QLayoutItem *SquareLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int SquareLayout::count() const
{
    return int(m_items.size());
}

int SquareLayout::gap() const
{
    // A negative spacing means none was set. The parent widget's style spacing is used then, or 0
    // without a parent widget.
    if (spacing() >= 0)
        return spacing();
    const QWidget *parent = parentWidget();
    return parent ? parent->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, parent) : 0;
}

int SquareLayout::besideWidth() const
{
    int width = 0;
    // Starts at 1 because item 0 is the square. Each shown item adds a gap before it, so two items
    // 50 wide with a gap of 6 take 112.
    for (qsizetype i = 1; i < m_items.size(); ++i) {
        if (!m_items[i]->isEmpty())
            width += gap() + preferredWidth(m_items[i]);
    }
    return width;
}

QSize SquareLayout::sizeHint() const
{
    if (m_items.isEmpty())
        return {};
    // The hint is at least the minimum: a 300x200 hint gives a 300x300 square, plus the row.
    const QSize square = squareAround(m_items[0]->sizeHint().expandedTo(m_items[0]->minimumSize()));
    return {square.width() + besideWidth(), square.height()};
}

QSize SquareLayout::minimumSize() const
{
    if (m_items.isEmpty())
        return {};
    QSize size = squareAround(m_items[0]->minimumSize());
    size.rwidth() += besideWidth();
    // The height is the larger of the square's side and the tallest minimum in the row, so no item
    // of the row is squeezed below its minimum.
    for (qsizetype i = 1; i < m_items.size(); ++i) {
        if (!m_items[i]->isEmpty())
            size.setHeight(std::max(size.height(), m_items[i]->minimumSize().height()));
    }
    return size;
}

QSize SquareLayout::maximumSize() const
{
    // The room beside or below the square stays empty: any room will do.
    return {QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX};
}

Qt::Orientations SquareLayout::expandingDirections() const
{
    // Only the square decides whether the layout wants to grow; the row keeps its preferred
    // widths.
    return m_items.isEmpty() ? Qt::Orientations() : m_items[0]->expandingDirections();
}

void SquareLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (m_items.isEmpty())
        return;
    QLayoutItem *square = m_items[0];
    const QSize max = square->maximumSize();
    // The side is the smallest of the width left after the row, the room's height and the square's
    // maximum, and never below 0. An 800x600 room with a row of 112 gives 600; a 500x600 room
    // gives 388.
    const int side =
        std::max(0, std::min({rect.width() - besideWidth(), rect.height(), max.width(), max.height()}));
    square->setGeometry(QRect(rect.topLeft(), QSize(side, side)));
    int x = rect.left() + side;
    for (qsizetype i = 1; i < m_items.size(); ++i) {
        QLayoutItem *item = m_items[i];
        if (item->isEmpty())
            continue;
        x += gap();
        const int width = preferredWidth(item);
        // Each item is as high as the square but within its own limits; where they conflict, the
        // minimum wins.
        const int height = std::max(item->minimumSize().height(), std::min(side, item->maximumSize().height()));
        item->setGeometry(QRect(x, rect.top(), width, height));
        x += width;
    }
    // A relayout at the same side emits nothing.
    if (side != m_side) {
        m_side = side;
        emit sideChanged(side);
    }
}
