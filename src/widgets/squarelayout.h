#pragma once

#include <QLayout>
#include <QList>

// Lays out its first item as the largest square that fits the room it is
// given, at the room's top left; a square picture then fits the widget whole,
// whatever the shape of the window. Further items stand in a row right beside
// the square, each at its preferred width and as high as the square, so that
// they stay level with it; the rest of the room, right of them or below,
// stays empty.
class SquareLayout : public QLayout
{
    Q_OBJECT

public:
    explicit SquareLayout(QWidget *parent = nullptr);
    ~SquareLayout() override;

    void addItem(QLayoutItem *item) override;
    // A layout of widgets beside the square, owned from now on.
    void addLayout(QLayout *layout);
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect &rect) override;

    // Side of the square last laid out; 0 before the first layout.
    int side() const { return m_side; }

signals:
    // The square took another side.
    void sideChanged(int side);

private:
    // The room the items beside the square take across, with the gaps before them.
    int besideWidth() const;
    // The spacing between the square and each item beside it.
    int gap() const;

    QList<QLayoutItem *> m_items;
    int m_side = 0;
};
