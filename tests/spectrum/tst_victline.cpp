/*
 * Tests VictLine, a background line fitted over an energy window of a Spectrum, either straight (a
 * + slope E) or Victoreen (a + b l³ + c l⁴ with l = hcEVAngstrom / E). fit reports whether the
 * window held enough points and fills count, rms and the coefficients, and value evaluates the
 * line anywhere. genCorrectedInPost and genCorrectedInPre give a straight line a transition beyond
 * its own window that bends it towards the other line. The helpers build exact reference curves,
 * hand-set lines and numerical slopes.
 */
#include "spectrum/victline.h"

#include "spectrumfixtures.h"

#include <QtTest>

#include <cmath>

namespace {

// Reference Victoreen curve with the same l = hcEVAngstrom / e as the fit, so exact samples must
// be recovered to rounding.
double victoreen(double e, double a, double b, double c)
{
    const double l = hcEVAngstrom / e;
    return a + b * l * l * l + c * l * l * l * l;
}

// Sets a line's coefficients and window without any fit, so transition tests start from known
// lines; rms, count and mode keep their defaults.
VictLine straight(double a, double slope, double e1, double e2)
{
    VictLine line;
    line.a = a;
    line.slope = slope;
    line.e1 = e1;
    line.e2 = e2;
    return line;
}

// Numerical slope of the line at e.
double slopeAt(const VictLine &line, double e)
{
    // Central difference: for a smooth line its error is of order h², far below the 1e-5
    // tolerances used.
    const double h = 1e-4;
    return (line.value(e + h) - line.value(e - h)) / (2 * h);
}

} // namespace

class TestVictLine : public QObject
{
    Q_OBJECT

private slots:
    void straightLineExact();
    void victoreenRecovered();
    void windowWithOnePoint();
    void emptyWindow_data();
    void emptyWindow();
    void pointAtWindowEnd();
    void tooFewPointsChangeNothing();
    void preTransitionBendsIntoPost();
    void postTransitionBendsIntoPre();
    void flatterPreLineKeepsItself();
    void victoreenLineGetsNoTransition();
};

void TestVictLine::straightLineExact()
{
    // With unit samples the window 3..12 holds 3 to 11, nine points: e1 is included and e2 is not.
    const Spectrum s = sampled(0, 20, 1, [](double e) { return 2 + 0.5 * e; });
    VictLine line;
    QVERIFY(line.fit(s, 3, 12, VictLine::Straight));
    QCOMPARE(line.slope, 0.5);
    QCOMPARE(line.a, 2.0);
    QVERIFY(line.rms < 1e-12);
    QCOMPARE(line.count, 9); // 3..11
    // 100 lies outside the window, yet with no transition the line simply continues: 2 + 0.5 · 100
    // = 52.
    QCOMPARE(line.value(100), 52.0);
    const QList<double> coefficients = line.coefficients();
    // A straight line still reports four coefficients, its unused Victoreen terms as zeros.
    QCOMPARE(coefficients.size(), 4);
    QCOMPARE(coefficients[0], line.a);
    QCOMPARE(coefficients[1], line.slope);
    QCOMPARE(coefficients[2], 0.0);
    QCOMPARE(coefficients[3], 0.0);
}

void TestVictLine::victoreenRecovered()
{
    // Samples every 10 eV from 7000 to 8000 give 101 points; a window end of 8001 keeps 8000
    // inside.
    const Spectrum s = sampled(7000, 8000, 10, [](double e) { return victoreen(e, 1, 2e-4, -1e-5); });
    VictLine line;
    QVERIFY(line.fit(s, 7000, 8001, VictLine::Victoreen));
    QVERIFY(std::fabs(line.a - 1) < 1e-9);
    QVERIFY(std::fabs(line.b - 2e-4) < 1e-9);
    QVERIFY(std::fabs(line.c + 1e-5) < 1e-9);
    QVERIFY(line.rms < 1e-10);
    QCOMPARE(line.count, 101);
    QVERIFY(std::fabs(line.value(7555) - victoreen(7555, 1, 2e-4, -1e-5)) < 1e-10);
}

void TestVictLine::windowWithOnePoint()
{
    const Spectrum s = sampled(0, 10, 1, [](double e) { return e * e; });
    VictLine line;
    // One point, (3, 9), is too few: fit fails yet leaves a flat line through that point with zero
    // rms and count 1.
    QVERIFY(!line.fit(s, 3, 4, VictLine::Straight));
    QCOMPARE(line.slope, 0.0);
    QCOMPARE(line.a, 9.0);
    QCOMPARE(line.rms, 0.0);
    QCOMPARE(line.count, 1);
}

void TestVictLine::emptyWindow_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("straight") << int(VictLine::Straight);
    QTest::newRow("victoreen") << int(VictLine::Victoreen);
}

void TestVictLine::emptyWindow()
{
    QFETCH(int, mode);
    const Spectrum s = sampled(7000, 7010, 1, [](double e) { return e; });
    VictLine line;
    // A window past the end of the data fails in either mode, sets rms to 1 and count to 0, and
    // value stays finite.
    QVERIFY(!line.fit(s, 9000, 9100, mode));
    QCOMPARE(line.rms, 1.0);
    QCOMPARE(line.count, 0);
    QVERIFY(std::isfinite(line.value(7005)));
}

void TestVictLine::pointAtWindowEnd()
{
    // Exact data except a point lifted by 3 exactly at e2: it enters neither fit,
    // the Victoreen residual (closed window) but not the straight one (half open).
    auto lifted = [](double e, double y) { return e == 7100 ? y + 3 : y; };
    const Spectrum line = sampled(7000, 7200, 10, [&](double e) { return lifted(e, 1 + 0.01 * e); });
    VictLine s;
    // The half-open straight window holds 7000 to 7090, ten exact points, so the lifted point at
    // 7100 leaves the fit untouched.
    QVERIFY(s.fit(line, 7000, 7100, VictLine::Straight));
    QVERIFY(std::fabs(s.slope - 0.01) < 1e-10);
    QVERIFY(s.rms < 1e-7);
    QCOMPARE(s.count, 10);

    const Spectrum vic = sampled(7000, 7200, 10, [&](double e) { return lifted(e, victoreen(e, 1, 2e-4, -1e-5)); });
    VictLine v;
    // The Victoreen residual counts 7000 to 7100, eleven points, one of them off by 3: rms =
    // sqrt(9 / 11) = 3 / sqrt(11).
    QVERIFY(v.fit(vic, 7000, 7100, VictLine::Victoreen));
    for (double e = 7000; e < 7100; e += 10)
        QVERIFY(std::fabs(v.value(e) - victoreen(e, 1, 2e-4, -1e-5)) < 1e-9);
    QCOMPARE(v.count, 11);
    QVERIFY(std::fabs(v.rms - 3 / std::sqrt(11.0)) < 1e-6);
}

void TestVictLine::tooFewPointsChangeNothing()
{
    Spectrum s;
    s.append(1, 1);
    s.append(2, 2);
    // The spectrum holds only two points, so fit fails without touching a, slope or rms, and only
    // the window and mode change, unlike the emptyWindow case, which resets rms.
    VictLine line = straight(5, 0.25, 0, 0);
    line.rms = 0.5;
    QVERIFY(!line.fit(s, 10, 20, VictLine::Straight));
    QCOMPARE(line.a, 5.0);
    QCOMPARE(line.slope, 0.25);
    QCOMPARE(line.rms, 0.5);
    QCOMPARE(line.e1, 10.0);
    QCOMPARE(line.e2, 20.0);

    s.append(3, 3);
    // Three points are below the Victoreen minimum: a stays 5, while mode still records the
    // request.
    QVERIFY(!line.fit(s, 0, 20, VictLine::Victoreen)); // needs four points
    QCOMPARE(line.a, 5.0);
    QCOMPARE(line.mode, int(VictLine::Victoreen));
}

void TestVictLine::preTransitionBendsIntoPost()
{
    VictLine pre = straight(1, 0.002, 0, 100);
    const VictLine post = straight(3, -0.001, 150, 300);
    // The pre line rises (0.002) while the post line falls (-0.001); the transition sits above the
    // pre window.
    pre.genCorrectedInPost(post);
    QVERIFY(pre.transitionActive);
    QVERIFY(pre.transitionAbove);

    // At e2 = 100 the value is still the line itself, 1 + 0.002 · 100 = 1.2, and just above it the
    // slope is unchanged, so the bend starts smoothly.
    QCOMPARE(pre.value(100), 1.2);
    QVERIFY(std::fabs(pre.value(100.001) - 1.200002) < 1e-8);
    QVERIFY(std::fabs(slopeAt(pre, 100.01) - 0.002) < 1e-5);
    QCOMPARE(pre.value(50), 1.1); // the line itself inside its window
    // Far above, the corrected line approaches the post line, and more closely at 1e7 than at 1e5.
    QVERIFY(std::fabs(pre.value(1e7) - post.value(1e7)) < 1e-4);
    QVERIFY(std::fabs(pre.value(1e7) - post.value(1e7)) < std::fabs(pre.value(1e5) - post.value(1e5)));
}

void TestVictLine::postTransitionBendsIntoPre()
{
    const VictLine pre = straight(1, 0, 0, 100);
    VictLine post = straight(0.5, 0.01, 150, 300);
    // The transition lies below the post window: at e1 = 150 the value is 0.5 + 0.01 · 150 = 2,
    // and towards -1e7 it tends to the pre line's level of 1.
    post.genCorrectedInPre(pre);
    QVERIFY(post.transitionActive);
    QVERIFY(!post.transitionAbove);

    QCOMPARE(post.value(150), 2.0);
    QVERIFY(std::fabs(slopeAt(post, 149.99) - 0.01) < 1e-5);
    QCOMPARE(post.value(200), 2.5);
    QVERIFY(std::fabs(post.value(-1e7) - 1) < 1e-3);
}

void TestVictLine::flatterPreLineKeepsItself()
{
    // Pre slope 0.001 against post slope 0.02: the transition is marked active but hypC stays 0,
    // so the line above its window is still 1 + 0.001 e.
    VictLine pre = straight(1, 0.001, 0, 100);
    const VictLine post = straight(0, 0.02, 150, 300);
    pre.genCorrectedInPost(post);
    QVERIFY(pre.transitionActive);
    QCOMPARE(pre.hypC, 0.0);
    for (double e : {100.5, 140.0, 1000.0})
        QCOMPARE(pre.value(e), 1 + 0.001 * e);
}

void TestVictLine::victoreenLineGetsNoTransition()
{
    VictLine pre = straight(1, 0.002, 0, 100);
    pre.mode = VictLine::Victoreen;
    // transitionActive is preset so that the checks show the generators clearing it for a
    // Victoreen line in both directions.
    pre.transitionActive = true;
    const VictLine post = straight(3, -0.001, 150, 300);
    pre.genCorrectedInPost(post);
    QVERIFY(!pre.transitionActive);

    VictLine postV = post;
    postV.mode = VictLine::Victoreen;
    postV.genCorrectedInPre(pre);
    QVERIFY(!postV.transitionActive);
}

QTEST_GUILESS_MAIN(TestVictLine)
#include "tst_victline.moc"
