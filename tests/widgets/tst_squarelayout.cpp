#include "widgets/squarelayout.h"

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

// One widget laid out as the largest square its room holds, at the room's top
// left, whatever the room's shape.
class TestSquareLayout : public QObject
{
    Q_OBJECT

private slots:
    void largestSquareAtTopLeft_data();
    void largestSquareAtTopLeft();
    void sizesAreSquare();
    void tellsItsSide();
};

void TestSquareLayout::largestSquareAtTopLeft_data()
{
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("max");
    QTest::addColumn<QRect>("square");
    const QSize none(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QTest::newRow("wide room") << QSize(500, 300) << none << QRect(0, 0, 300, 300);
    QTest::newRow("tall room") << QSize(200, 450) << none << QRect(0, 0, 200, 200);
    QTest::newRow("square room") << QSize(320, 320) << none << QRect(0, 0, 320, 320);
    QTest::newRow("widget's largest") << QSize(500, 300) << QSize(250, 400) << QRect(0, 0, 250, 250);
}

void TestSquareLayout::largestSquareAtTopLeft()
{
    QFETCH(QSize, room);
    QFETCH(QSize, max);
    QFETCH(QRect, square);
    QWidget holder;
    auto *layout = new SquareLayout(&holder);
    auto *view = new QWidget;
    view->setMaximumSize(max);
    layout->addWidget(view);
    layout->setGeometry(QRect(QPoint(0, 0), room));
    QCOMPARE(view->geometry(), square);
    QCOMPARE(layout->side(), square.width());
}

void TestSquareLayout::sizesAreSquare()
{
    QWidget holder;
    auto *layout = new SquareLayout(&holder);
    QCOMPARE(layout->minimumSize(), QSize());
    auto *view = new QWidget;
    view->setMinimumSize(120, 80);
    layout->addWidget(view);
    QCOMPARE(layout->minimumSize(), QSize(120, 120));
    QVERIFY(layout->sizeHint().width() == layout->sizeHint().height());
    QVERIFY(layout->sizeHint().width() >= 120);
    QCOMPARE(layout->expandingDirections(), view->sizePolicy().expandingDirections());
    // A second widget finds no place.
    layout->addWidget(new QWidget);
    QCOMPARE(layout->count(), 1);
    QCOMPARE(layout->itemAt(0)->widget(), view);
}

void TestSquareLayout::tellsItsSide()
{
    QWidget holder;
    auto *layout = new SquareLayout(&holder);
    layout->addWidget(new QWidget);
    QSignalSpy side(layout, &SquareLayout::sideChanged);
    layout->setGeometry(QRect(0, 0, 400, 300));
    layout->setGeometry(QRect(0, 0, 500, 300)); // still 300
    layout->setGeometry(QRect(0, 0, 500, 350));
    QCOMPARE(side.count(), 2);
    QCOMPARE(side.at(0).at(0).toInt(), 300);
    QCOMPARE(side.at(1).at(0).toInt(), 350);
}

QTEST_MAIN(TestSquareLayout)
#include "tst_squarelayout.moc"
