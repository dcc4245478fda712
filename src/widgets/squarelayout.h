#pragma once

#include <QLayout>

// Lays out one widget as the largest square that fits the room it is given,
// at the room's top left; the rest of the room stays empty. A square picture
// then fits the widget whole, whatever the shape of the window.
class SquareLayout : public QLayout
{
    Q_OBJECT

public:
    explicit SquareLayout(QWidget *parent = nullptr);
    ~SquareLayout() override;

    // Takes the first item only; a second one is deleted.
    void addItem(QLayoutItem *item) override;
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
    QLayoutItem *m_item = nullptr;
    int m_side = 0;
};
