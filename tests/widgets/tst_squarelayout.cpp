/*
 * Tests of SquareLayout that build it inside a holder widget on the stack and lay it out by
 * calling setGeometry directly, so no window is ever shown. Data-driven cases pass the room size,
 * the widget's limits and the expected results through QFETCH columns. The geometries the layout
 * hands out are checked against its own answers from side(), minimumSize() and sizeHint(), and a
 * QSignalSpy records when sideChanged fires.
 */
#include "widgets/squarelayout.h"

#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

// One widget laid out as the largest square its room holds, at the room's top
// left, whatever the room's shape; further items right beside it, level with it.
class TestSquareLayout : public QObject
{
    Q_OBJECT

private slots:
    void largestSquareAtTopLeft_data();
    void largestSquareAtTopLeft();
    void sizesAreSquare();
    void tellsItsSide();
    void besideItemsStandLevel_data();
    void besideItemsStandLevel();
};

void TestSquareLayout::largestSquareAtTopLeft_data()
{
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("max");
    QTest::addColumn<QRect>("square");
    // A maximum of QWIDGETSIZE_MAX puts no limit on the widget, so only the room's shorter side
    // decides: 500x300 gives 300.
    const QSize none(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QTest::newRow("wide room") << QSize(500, 300) << none << QRect(0, 0, 300, 300);
    QTest::newRow("tall room") << QSize(200, 450) << none << QRect(0, 0, 200, 200);
    QTest::newRow("square room") << QSize(320, 320) << none << QRect(0, 0, 320, 320);
    // The widget's maximum caps the square too: the room allows 300 and the widget's width allows
    // 250, so the side is 250 although its height could reach 400.
    QTest::newRow("widget's largest") << QSize(500, 300) << QSize(250, 400) << QRect(0, 0, 250, 250);
}

void TestSquareLayout::largestSquareAtTopLeft()
{
    QFETCH(QSize, room);
    QFETCH(QSize, max);
    QFETCH(QRect, square);
    QWidget holder;
    // Because the holder is the layout's parent, the layout and every widget added to it belong to
    // the holder and are deleted when it leaves scope.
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
    // A 120x80 minimum becomes 120x120, because the larger of the two sides sets both.
    QCOMPARE(layout->minimumSize(), QSize(120, 120));
    QVERIFY(layout->sizeHint().width() == layout->sizeHint().height());
    QVERIFY(layout->sizeHint().width() >= 120);
    QCOMPARE(layout->expandingDirections(), view->sizePolicy().expandingDirections());
    // Widgets beside the square widen the layout, not its square.
    auto *beside = new QWidget;
    beside->setMinimumSize(30, 200);
    layout->setSpacing(5);
    layout->addWidget(beside);
    QCOMPARE(layout->count(), 2);
    QCOMPARE(layout->itemAt(0)->widget(), view);
    // The width adds the spacing and the beside widget: 120 + 5 + 30 = 155. The height is the
    // taller of the square's 120 and the beside widget's 200.
    QCOMPARE(layout->minimumSize(), QSize(120 + 5 + 30, 200));
    QCOMPARE(layout->sizeHint().width(), layout->sizeHint().height() + 5 + 30);
}

void TestSquareLayout::tellsItsSide()
{
    QWidget holder;
    auto *layout = new SquareLayout(&holder);
    layout->addWidget(new QWidget);
    QSignalSpy side(layout, &SquareLayout::sideChanged);
    layout->setGeometry(QRect(0, 0, 400, 300));
    // The side stays 300 here, so this call emits nothing; only the first and third calls change
    // the side.
    layout->setGeometry(QRect(0, 0, 500, 300)); // still 300
    layout->setGeometry(QRect(0, 0, 500, 350));
    QCOMPARE(side.count(), 2);
    QCOMPARE(side.at(0).at(0).toInt(), 300);
    QCOMPARE(side.at(1).at(0).toInt(), 350);
}

void TestSquareLayout::besideItemsStandLevel_data()
{
    QTest::addColumn<QSize>("room");
    QTest::addColumn<int>("side");
    // The square gives up width for what stands beside it, not height.
    QTest::newRow("wide room") << QSize(800, 300) << 300;
    // In this room the width runs short: 400 minus two spacings of 4, the profile's 100 and the
    // bar's 20 leaves 272, below the room's height of 300, so the side is 272. The wide room
    // leaves 672, so its height of 300 wins.
    QTest::newRow("narrow room") << QSize(400, 300) << 400 - 4 - 100 - 4 - 20;
}

void TestSquareLayout::besideItemsStandLevel()
{
    QFETCH(QSize, room);
    QFETCH(int, side);
    QWidget holder;
    auto *layout = new SquareLayout(&holder);
    layout->setSpacing(4);
    auto *view = new QWidget;
    auto *profile = new QWidget;
    profile->setMinimumWidth(100);
    // A column of two widgets, the lower one no higher than 30.
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *bar = new QWidget;
    bar->setFixedWidth(20);
    auto *button = new QWidget;
    button->setMaximumHeight(30);
    column->addWidget(bar);
    column->addWidget(button);
    layout->addWidget(view);
    layout->addWidget(profile);
    layout->addLayout(column);
    // A non-zero origin checks that every geometry is offset from the given rectangle, not from 0,
    // 0.
    layout->setGeometry(QRect(QPoint(10, 20), room));

    QCOMPARE(view->geometry(), QRect(10, 20, side, side));
    QCOMPARE(profile->geometry(), QRect(10 + side + 4, 20, 100, side));
    // The bar takes the column height left after the spacing of 2 and the button's 30: 272 - 2 -
    // 30 = 240 in the narrow room.
    QCOMPARE(bar->geometry(), QRect(10 + side + 4 + 100 + 4, 20, 20, side - 2 - 30));
    // QRect::bottom() is top + height - 1, so this puts the button's lower edge on the square's:
    // 20 + 272 - 1 = 291 in the narrow room.
    QCOMPARE(button->geometry().bottom(), 20 + side - 1);
    QCOMPARE(button->geometry().left(), bar->geometry().left());
    // Laid out in its holder's widget tree.
    QCOMPARE(bar->parentWidget(), &holder);
    QCOMPARE(layout->side(), side);
}

QTEST_MAIN(TestSquareLayout)
#include "tst_squarelayout.moc"
