#include "squarelayout.h"

#include <algorithm>
#include <utility>

namespace {

// The smallest square that holds `s`.
QSize squareAround(QSize s)
{
    const int side = std::max(s.width(), s.height());
    return {side, side};
}

} // namespace

SquareLayout::SquareLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

SquareLayout::~SquareLayout()
{
    delete m_item;
}

void SquareLayout::addItem(QLayoutItem *item)
{
    if (m_item) {
        delete item;
        return;
    }
    m_item = item;
}

QLayoutItem *SquareLayout::itemAt(int index) const
{
    return index == 0 ? m_item : nullptr;
}

QLayoutItem *SquareLayout::takeAt(int index)
{
    if (index != 0)
        return nullptr;
    return std::exchange(m_item, nullptr);
}

int SquareLayout::count() const
{
    return m_item ? 1 : 0;
}

QSize SquareLayout::sizeHint() const
{
    return m_item ? squareAround(m_item->sizeHint().expandedTo(minimumSize())) : QSize();
}

QSize SquareLayout::minimumSize() const
{
    return m_item ? squareAround(m_item->minimumSize()) : QSize();
}

QSize SquareLayout::maximumSize() const
{
    // The room beside or below the square stays empty: any room will do.
    return {QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX};
}

Qt::Orientations SquareLayout::expandingDirections() const
{
    return m_item ? m_item->expandingDirections() : Qt::Orientations();
}

void SquareLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (!m_item)
        return;
    const QSize max = m_item->maximumSize();
    const int side = std::max(0, std::min({rect.width(), rect.height(), max.width(), max.height()}));
    m_item->setGeometry(QRect(rect.topLeft(), QSize(side, side)));
    if (side != m_side) {
        m_side = side;
        emit sideChanged(side);
    }
}
