#include "alignfixtures.h"
#include "calibration/alignscore.h"

#include <QtTest>

#include <climits>
#include <cmath>

class TestAlignScore : public QObject
{
    Q_OBJECT

private slots:
    void score_data();
    void score();
    void sizesMustMatch();
    void climbTakesTheEarlierOfEqualNeighbours_data();
    void climbTakesTheEarlierOfEqualNeighbours();
    void climbStopsWhenNoNeighbourBeatsTheGivenScore_data();
    void climbStopsWhenNoNeighbourBeatsTheGivenScore();
    void climbAtTheEndOfTheIntRange();
};

// A pattern inside a ring of unset pixels, so that the pattern alone is
// compared.
static QStringList framed(const QStringList &rows)
{
    const qsizetype w = rows.isEmpty() ? 0 : rows.first().size();
    QStringList out{QString(w + 2, u'.')};
    for (const QString &row : rows)
        out << u'.' + row + u'.';
    out << QString(w + 2, u'.');
    return out;
}

void TestAlignScore::score_data()
{
    QTest::addColumn<QStringList>("ref");
    QTest::addColumn<QStringList>("cur");
    QTest::addColumn<QPoint>("shift");
    QTest::addColumn<double>("expected");

    const QStringList pattern = framed({"#..#", ".##.", "#..."});
    QTest::newRow("identical") << pattern << pattern << QPoint(0, 0) << 1.0;
    QTest::newRow("disjoint") << framed({"##..", "##.."}) << framed({"..##", "..##"}) << QPoint(0, 0) << 0.0;
    // Two of four edge pixels shared: 2 / sqrt(4 x 4).
    QTest::newRow("half overlap") << framed({"####", "...."}) << framed({"##..", "##.."}) << QPoint(0, 0) << 0.5;
    // One of one against one of two: 1 / sqrt(1 x 2).
    QTest::newRow("unequal counts") << framed({"#.", ".."}) << framed({"#.", "#."}) << QPoint(0, 0) << 1 / std::sqrt(2.0);
    QTest::newRow("shift aligns") << framed({"..##", "...#"}) << framed({"##..", ".#.."}) << QPoint(2, 0) << 1.0;
    // The current pixel moved past the right edge takes no part.
    QTest::newRow("moved out does not count") << framed({"..##"}) << framed({"##.#"}) << QPoint(2, 0) << 1.0;
    // Only the overlap counts on the reference side too.
    QTest::newRow("reference outside the overlap") << framed({"..##"}) << framed({"...#"}) << QPoint(-1, 0) << 1.0;
    QTest::newRow("shift down") << framed({"....", ".#.."}) << framed({".#..", "...."}) << QPoint(0, 1) << 1.0;
    QTest::newRow("shift up and left") << framed({"#...", "...."}) << framed({"....", ".#.."}) << QPoint(-1, -1) << 1.0;
    QTest::newRow("no overlap, right") << pattern << pattern << QPoint(4, 0) << 0.0;
    QTest::newRow("no overlap, up") << pattern << pattern << QPoint(0, -3) << 0.0;
    QTest::newRow("far away") << pattern << pattern << QPoint(INT_MAX, INT_MIN) << 0.0;
    QTest::newRow("empty reference") << framed({"....", "...."}) << framed({"##..", "##.."}) << QPoint(0, 0) << 0.0;

    // The outermost ring holds the edges of the frame, not of the sample:
    // it takes no part on either side.
    const QStringList ringed{"######", "#.#..#", "#....#", "######"};
    QTest::newRow("rings left out, the sample matches") << ringed << QStringList{"######", "#..#.#", "#....#", "######"}
                                                        << QPoint(-1, 0) << 1.0;
    QTest::newRow("rings left out at shift 0") << ringed << QStringList{"######", "#..#.#", "#....#", "######"}
                                               << QPoint(0, 0) << 0.0;
    QTest::newRow("current's ring meets the reference") << QStringList{".....", ".#...", "....."}
                                                        << QStringList{"#....", ".....", "....."} << QPoint(1, 1) << 0.0;
    QTest::newRow("reference's ring meets the current") << QStringList{".....", "#....", "....."}
                                                        << QStringList{".....", ".#...", "....."} << QPoint(-1, 0) << 0.0;
    QTest::newRow("a plane of two columns has no inside") << QStringList{"##", "##", "##"}
                                                          << QStringList{"##", "##", "##"} << QPoint(0, 0) << 0.0;
}

void TestAlignScore::score()
{
    QFETCH(QStringList, ref);
    QFETCH(QStringList, cur);
    QFETCH(QPoint, shift);
    QFETCH(double, expected);
    QCOMPARE(alignScore(binPlane(ref), binPlane(cur), shift), expected);
}

void TestAlignScore::sizesMustMatch()
{
    const BinImage a = binPlane({"##", "##"});
    const BinImage b = binPlane({"##", "##", "##"});
    QCOMPARE(alignScore(a, b, QPoint(0, 0)), 0.0);
    const ClimbResult r = climbShift(a, b, QPoint(1, 2), -1.0);
    QVERIFY(!r.moved);
    QCOMPARE(r.shift, QPoint(1, 2));
}

// The current image has one pixel at the centre; the reference has pixels
// at some of the eight neighbouring offsets, so exactly those shifts score,
// all equally. The climb from (0, 0) takes the one first in its order.
void TestAlignScore::climbTakesTheEarlierOfEqualNeighbours_data()
{
    QTest::addColumn<QList<QPoint>>("offsets");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("all eight") << QList<QPoint>{{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}} << QPoint(1, 1);
    QTest::newRow("(1,1) before (0,1)") << QList<QPoint>{{0, 1}, {1, 1}} << QPoint(1, 1);
    QTest::newRow("(1,0) before (1,-1)") << QList<QPoint>{{1, -1}, {1, 0}} << QPoint(1, 0);
    QTest::newRow("(1,-1) before (0,-1)") << QList<QPoint>{{0, -1}, {1, -1}} << QPoint(1, -1);
    QTest::newRow("(0,-1) before (-1,-1)") << QList<QPoint>{{-1, -1}, {0, -1}} << QPoint(0, -1);
    QTest::newRow("(-1,-1) before (-1,0)") << QList<QPoint>{{-1, 0}, {-1, -1}} << QPoint(-1, -1);
    QTest::newRow("(-1,0) before (-1,1)") << QList<QPoint>{{-1, 1}, {-1, 0}} << QPoint(-1, 0);
    QTest::newRow("(-1,1) before (0,1)") << QList<QPoint>{{0, 1}, {-1, 1}} << QPoint(-1, 1);
    QTest::newRow("only the last") << QList<QPoint>{{0, 1}} << QPoint(0, 1);
}

void TestAlignScore::climbTakesTheEarlierOfEqualNeighbours()
{
    QFETCH(QList<QPoint>, offsets);
    QFETCH(QPoint, expected);
    BinImage ref = binPlane(9, 9);
    for (const QPoint &o : offsets)
        ref.data[size_t(4 + o.y()) * 9 + size_t(4 + o.x())] = 1;
    const BinImage cur = binPlane(9, 9, {{4, 4}});
    const double start = alignScore(ref, cur, QPoint(0, 0));
    QCOMPARE(start, 0.0);

    const ClimbResult r = climbShift(ref, cur, QPoint(0, 0), start);
    QCOMPARE(r.shift, expected);
    QVERIFY(r.moved);
    QCOMPARE(r.rounds, 2); // one move, then a round that finds nothing better
    QCOMPARE(r.score, 1 / std::sqrt(double(offsets.size())));
}

// The neighbours must beat the score handed in, whatever the start scores
// itself: the climb compares with the caller's last score.
void TestAlignScore::climbStopsWhenNoNeighbourBeatsTheGivenScore_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<int>("rounds");

    // Reference at offset (2, 0): (1, 0) scores 0 against it, (2, 0) scores 1.
    QTest::newRow("lower: climbs to the match") << 0.0 << QPoint(2, 0) << 2;
    QTest::newRow("below zero: climbs as well") << -1.0 << QPoint(2, 0) << 2;
    QTest::newRow("equal to the best there is: stays") << 1.0 << QPoint(1, 0) << 1;
    QTest::newRow("higher than any: stays") << 2.0 << QPoint(1, 0) << 1;
    QTest::newRow("NaN: stays") << std::nan("") << QPoint(1, 0) << 1;
}

void TestAlignScore::climbStopsWhenNoNeighbourBeatsTheGivenScore()
{
    QFETCH(double, given);
    QFETCH(QPoint, expected);
    QFETCH(int, rounds);
    const BinImage ref = binPlane(9, 9, {{6, 4}});
    const BinImage cur = binPlane(9, 9, {{4, 4}});
    const ClimbResult r = climbShift(ref, cur, QPoint(1, 0), given);
    QCOMPARE(r.shift, expected);
    QCOMPARE(r.rounds, rounds);
    QCOMPARE(r.moved, expected != QPoint(1, 0));
    if (r.moved)
        QCOMPARE(r.score, 1.0);
    else if (!std::isnan(given))
        QCOMPARE(r.score, given);
}

// A shift typed at the end of the int range has neighbours on one side only.
void TestAlignScore::climbAtTheEndOfTheIntRange()
{
    const BinImage ref = binPlane(3, 3, {{1, 1}});
    const ClimbResult r = climbShift(ref, ref, QPoint(INT_MAX, INT_MIN), -1.0);
    QCOMPARE(r.score, 0.0);
    QCOMPARE(r.shift, QPoint(INT_MAX - 1, INT_MIN)); // the step (-1, 0), the first that exists
}

QTEST_GUILESS_MAIN(TestAlignScore)
#include "tst_alignscore.moc"
