/*
 * Tests XafsSpectrum, which takes a Spectrum, estimates an edge energy midx, fits pre-edge and
 * post-edge VictLines around it, measures the jump dMut and builds the normalized, postJump,
 * postJumpPlusOne and postLocal curves. A SuggestElm with use set narrows the fit windows around
 * its edgeEV and can mark the result outOfRange or noisy. Other tests reuse one object through
 * resetRange and normalize, call fitLines directly, and send a result and a suggestion by value
 * through a queued signal after registerSpectrumMetaTypes. normalized passes the same mode for
 * both lines.
 */
#include "spectrum/xafsspectrum.h"

#include "spectrumfixtures.h"
#include "support/trybounds.h"

#include <QtTest>

#include <cmath>

// Needed so that Spectrum can serve as a QTest data column in the data functions below.
Q_DECLARE_METATYPE(Spectrum)

namespace {

// Only use and edgeEV are set; every other field keeps its default.
SuggestElm suggestion(double e0)
{
    SuggestElm s;
    s.use = true;
    s.edgeEV = e0;
    return s;
}

XafsSpectrum normalized(const Spectrum &s, int mode = VictLine::Straight, const SuggestElm &sElm = SuggestElm())
{
    return XafsSpectrum(s, QStringLiteral("test"), mode, mode, 0, sElm);
}

bool allFinite(const Spectrum &s)
{
    // False at the first NaN or infinity in either coordinate of any point.
    for (const QPointF &p : s.points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    return true;
}

// A V-shaped spectrum: its straight lines bend strongly towards each other.
Spectrum vShaped()
{
    return sampled(8900, 9300, 2,
                   [](double e) { return e < 9000 ? 1 - 0.003 * (e - 8900) : 2 + 0.004 * (e - 9000); });
}

Spectrum smallStepLate()
{
    return sampled(8900, 9300, 2, [](double e) { return e < 9214 ? 0.2 : 0.8; });
}

// Every result of a normalisation, compared exactly.
void compareResults(const XafsSpectrum &a, const XafsSpectrum &b)
{
    // Exact comparisons, so a reused object must match a fresh one bit for bit, not merely
    // closely.
    QCOMPARE(a.midx, b.midx);
    QCOMPARE(a.dMut, b.dMut);
    QCOMPARE(a.pre.coefficients(), b.pre.coefficients());
    QCOMPARE(a.post.coefficients(), b.post.coefficients());
    QCOMPARE(a.pre.transitionActive, b.pre.transitionActive);
    QCOMPARE(a.normalized.points, b.normalized.points);
    QCOMPARE(a.postJump.points, b.postJump.points);
}

} // namespace

class Carrier : public QObject
{
    Q_OBJECT
signals:
    // Both arguments go by value, so a queued connection must copy them through their registered
    // meta types.
    void carry(XafsSpectrum spectrum, SuggestElm sElm);
public slots:
    void receive(XafsSpectrum spectrum, SuggestElm sElm)
    {
        received = spectrum;
        receivedElm = sElm;
        ++count;
    }

public:
    XafsSpectrum received;
    SuggestElm receivedElm;
    int count = 0;
};

class TestXafsSpectrum : public QObject
{
    Q_OBJECT

private slots:
    void stepEdge_data();
    void stepEdge();
    void outOfRange();
    void noisyJump();
    void normalisesBothModes_data();
    void normalisesBothModes();
    void edgeEnergyAtFraction();
    void firstOfEqualRisesIsTheEdge();
    void independentOfHistory_data();
    void independentOfHistory();
    void edgelessSpectra_data();
    void edgelessSpectra();
    void emptySpectrumUnchanged();
    void crossedLinesMoveTowardsEachOther();
    void travelsByValueInQueuedSignals();
};

void TestXafsSpectrum::stepEdge_data()
{
    QTest::addColumn<bool>("useSuggestion");
    QTest::newRow("without suggestion") << false;
    QTest::newRow("with suggestion") << true;
}

void TestXafsSpectrum::stepEdge()
{
    QFETCH(bool, useSuggestion);
    const SuggestElm sElm = useSuggestion ? suggestion(9000) : SuggestElm();
    const XafsSpectrum x = normalized(stepSpectrum(), VictLine::Straight, sElm);

    // With a suggestion the windows sit 20 either side of the edge, without one 10.
    QCOMPARE(x.preWindowEnd, useSuggestion ? -20.0 : -10.0);
    QCOMPARE(x.postWindowStart, useSuggestion ? 20.0 : 10.0);
    QVERIFY(std::fabs(x.midx - 8999.5) < 1e-9);
    QVERIFY(std::fabs(x.dMut - 1) < 1e-9);
    QVERIFY(x.showsEdge());
    QCOMPARE(x.fraction, 0.5);
    QVERIFY(!x.outOfRange);
    QVERIFY(!x.noisy);
    // With the pre line at 0, the post line at 1 and a jump of 1, each curve below reduces to mu
    // or mu - 1.
    QVERIFY(std::fabs(x.pre.value(8900)) < 1e-9);
    QVERIFY(std::fabs(x.post.value(9100) - 1) < 1e-9);

    QCOMPARE(x.normalized.points.size(), x.points.size());
    for (qsizetype i = 0; i < x.points.size(); ++i) {
        const double mu = x.points[i].y();
        QCOMPARE(x.normalized.points[i].x(), x.points[i].x());
        QVERIFY(std::fabs(x.normalized.points[i].y() - mu) < 1e-9);
        QVERIFY(std::fabs(x.postJump.points[i].y() - (mu - 1)) < 1e-9);
        QVERIFY(std::fabs(x.postJumpPlusOne.points[i].y() - mu) < 1e-9);
        QVERIFY(std::fabs(x.postLocal.points[i].y() - (mu - 1)) < 1e-9);
    }
}

void TestXafsSpectrum::outOfRange()
{
    // The edge at 9000 lies outside the window 9010..9050 suggested around 9030.
    const XafsSpectrum x = normalized(stepSpectrum(), VictLine::Straight, suggestion(9030));
    QVERIFY(x.outOfRange);
    // Out of range, midx becomes the suggested 9030 and dMut 0, while the fitted lines still hold
    // the real edge.
    QCOMPARE(x.midx, 9030.0);
    QCOMPARE(x.dMut, 0.0);

    // The curves keep the jump found before the replacement.
    const double edge = x.edgeEnergyAtFraction(0.5);
    QVERIFY(std::fabs(edge - 9000) < 2);
    const double jump = x.post.value(edge) - x.pre.value(edge);
    QVERIFY(jump != 0);
    const QPointF last = x.points.last();
    // postJump is (mu - post) divided by the jump between the lines at the half-fraction edge
    // energy.
    QVERIFY(std::fabs(x.postJump.points.last().y() - (last.y() - x.post.value(last.x())) / jump) < 1e-12);
}

void TestXafsSpectrum::noisyJump()
{
    // A jump of 0.05 under noise of +-0.1: below one line residual on both sides.
    Spectrum s;
    for (int i = 0; i <= 100; ++i) {
        const double e = 8950 + i;
        // The noise alternates sign at every point, so each side scatters by 0.1 about its level.
        s.append(e, (e < 9000 ? 0 : 0.05) + (i % 2 ? 0.1 : -0.1));
    }
    // Without a suggestion the edge is found near 9000 with a positive jump, yet showsEdge is
    // false because the jump is under the residuals.
    const XafsSpectrum plain = normalized(s);
    QVERIFY(!plain.noisy);
    QVERIFY(std::fabs(plain.midx - 9000) < 3);
    // Found, but lost in the scatter about both lines.
    QVERIFY(plain.dMut > 0);
    QVERIFY(!plain.showsEdge());

    // With a suggestion the same data is flagged noisy, midx falls back to 9000 and the jump to 0.
    const XafsSpectrum x = normalized(s, VictLine::Straight, suggestion(9000));
    QVERIFY(!x.outOfRange);
    QVERIFY(x.noisy);
    QCOMPARE(x.midx, 9000.0);
    QCOMPARE(x.dMut, 0.0);
    QVERIFY(!x.showsEdge());

    // A suggestion that takes jumps of a third of the scatter accepts a jump
    // of 0.08 under a slower scatter of +-0.1: the edge it kept is shown as one.
    Spectrum slow;
    for (int i = 0; i <= 100; ++i) {
        const double e = 8950 + i;
        // i / 2 % 2 flips the noise sign every two points rather than every point.
        slow.append(e, (e < 9000 ? 0 : 0.08) + (i / 2 % 2 ? 0.1 : -0.1));
    }
    SuggestElm lenient = suggestion(9000);
    lenient.thJumpSigma = 0.3;
    const XafsSpectrum y = normalized(slow, VictLine::Straight, lenient);
    QVERIFY(!y.noisy);
    QVERIFY(y.dMut > 0);
    QVERIFY(y.showsEdge());
}

void TestXafsSpectrum::normalisesBothModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("straight") << int(VictLine::Straight);
    QTest::newRow("victoreen") << int(VictLine::Victoreen);
}

void TestXafsSpectrum::normalisesBothModes()
{
    QFETCH(int, mode);
    // edgeShape from the fixtures, sampled every eV, with its edge at 8980; both line modes must
    // find it within 1 eV.
    const XafsSpectrum x = normalized(sampled(8800, 9300, 1, [](double e) { return edgeShape(e, 8980); }), mode);
    QVERIFY(std::fabs(x.midx - 8980) < 1);
    QVERIFY(std::fabs(x.dMut - 1) < 0.1);
    QCOMPARE(x.pre.mode, mode);
    QCOMPARE(x.post.mode, mode);
    // Flat before the edge, around 1 well after it.
    QVERIFY(std::fabs(x.normalized.valueAt(8850)) < 0.02);
    QVERIFY(std::fabs(x.normalized.valueAt(9200) - 1) < 0.05);

    // Each curve carries the extremes that appending its points would give.
    for (const Spectrum *curve : {&x.normalized, &x.postJump, &x.postLocal, &x.postJumpPlusOne}) {
        // Rebuilding a curve with append gives the extremes that append tracks; each curve must
        // already carry the same ones.
        Spectrum appended;
        for (const QPointF &p : curve->points)
            appended.append(p.x(), p.y());
        QCOMPARE(curve->xMin, appended.xMin);
        QCOMPARE(curve->xMax, appended.xMax);
        QCOMPARE(curve->yMin, appended.yMin);
        QCOMPARE(curve->yMax, appended.yMax);
        QCOMPARE(curve->yMinIndex, appended.yMinIndex);
        QCOMPARE(curve->yMaxIndex, appended.yMaxIndex);
    }
}

void TestXafsSpectrum::edgeEnergyAtFraction()
{
    const XafsSpectrum x = normalized(sampled(8800, 9300, 1, [](double e) { return edgeShape(e, 8980); }));
    // The half fraction returns midx exactly, and the quarter and three-quarter energies bracket
    // it within 10 eV.
    QCOMPARE(x.edgeEnergyAtFraction(0.5), x.midx);
    const double quarter = x.edgeEnergyAtFraction(0.25);
    const double threeQuarters = x.edgeEnergyAtFraction(0.75);
    QVERIFY(quarter < x.midx);
    QVERIFY(x.midx < threeQuarters);
    QVERIFY(threeQuarters - quarter < 10);
}

void TestXafsSpectrum::firstOfEqualRisesIsTheEdge()
{
    // Two equal steps (of 5, so that the smoothed values are exact): the edge
    // estimate is the lower point of the first rise, which begins two points
    // early, and it places the fit windows.
    const Spectrum s = sampled(8900, 9100, 1, [](double e) { return e < 8980 ? 0.0 : (e < 9020 ? 5.0 : 10.0); });
    const XafsSpectrum x = normalized(s);
    // The fit windows end and start 10 from the edge estimate 8977, as in stepEdge without a
    // suggestion.
    QCOMPARE(x.pre.e2, 8977.0 - 10);
    QCOMPARE(x.post.e1, 8977.0 + 10);
}

void TestXafsSpectrum::independentOfHistory_data()
{
    QTest::addColumn<Spectrum>("before");
    QTest::addColumn<int>("modeBefore");
    QTest::addColumn<Spectrum>("after");
    QTest::addColumn<int>("preMode");
    QTest::addColumn<int>("postMode");

    const int s = VictLine::Straight;
    const int v = VictLine::Victoreen;
    Spectrum tiny;
    tiny.append(9000, 0.1);
    tiny.append(9001, 0.2);
    // Each row first normalises before with modeBefore, then reuses that object for after with new
    // modes.
    QTest::newRow("transitions of an earlier spectrum") << vShaped() << s << smallStepLate() << s << s;
    QTest::newRow("slope of an earlier straight fit") << vShaped() << s << vShaped() << s << v;
    // Two points are too few for any fit, so stale lines from vShaped would show if anything
    // carried over.
    QTest::newRow("lines a short spectrum cannot refit") << vShaped() << s << tiny << s << s;
}

void TestXafsSpectrum::independentOfHistory()
{
    QFETCH(Spectrum, before);
    QFETCH(int, modeBefore);
    QFETCH(Spectrum, after);
    QFETCH(int, preMode);
    QFETCH(int, postMode);

    XafsSpectrum reused = normalized(before, modeBefore);
    // The points are swapped and resetRange called before normalize; the result must equal a fresh
    // construction, so no earlier fit, slope or transition may leak into it.
    reused.points = after.points;
    reused.resetRange();
    reused.normalize(preMode, postMode);

    const XafsSpectrum fresh(after, QStringLiteral("fresh"), preMode, postMode, 0, SuggestElm());
    compareResults(reused, fresh);
}

void TestXafsSpectrum::edgelessSpectra_data()
{
    QTest::addColumn<Spectrum>("spectrum");
    QTest::addColumn<int>("mode");

    // 8950 to 9050 in 1 eV steps gives 101 points; index 50 below is 9000.
    const auto flat = [](double level) { return sampled(8950, 9050, 1, [level](double) { return level; }); };
    QTest::newRow("dark") << flat(0) << int(VictLine::Straight);
    QTest::newRow("flat at 1") << flat(1) << int(VictLine::Straight);
    QTest::newRow("flat at 0.5, Victoreen") << flat(0.5) << int(VictLine::Victoreen);
    QTest::newRow("falling") << sampled(8950, 9050, 1, [](double e) { return 20 - 0.002 * e; })
                             << int(VictLine::Straight);
}

void TestXafsSpectrum::edgelessSpectra()
{
    QFETCH(Spectrum, spectrum);
    QFETCH(int, mode);

    // No rise through the half level: the step estimate (the first point) and no jump.
    const XafsSpectrum x = normalized(spectrum, mode);
    QCOMPARE(x.midx, 8950.0);
    QCOMPARE(x.dMut, 0.0);
    QVERIFY(!x.showsEdge());
    QCOMPARE(x.edgeEnergyAtFraction(0.5), 8950.0);
    for (const Spectrum *curve : {&x.normalized, &x.postJump, &x.postLocal, &x.postJumpPlusOne}) {
        QCOMPARE(curve->points.size(), spectrum.points.size());
        QVERIFY(allFinite(*curve));
    }
    // With no jump, postJump at 9000 comes out exactly 0 rather than a division artefact.
    QCOMPARE(x.postJump.points[50].y(), 0.0);

    // With the suggestion such a spectrum counts as out of range.
    const XafsSpectrum s = normalized(spectrum, mode, suggestion(9000));
    QVERIFY(s.outOfRange);
    QCOMPARE(s.midx, 9000.0);
    QCOMPARE(s.dMut, 0.0);
    QVERIFY(allFinite(s.normalized));
}

void TestXafsSpectrum::emptySpectrumUnchanged()
{
    // On an empty spectrum normalize changes nothing: midx stays 12 and no curves or smoothed data
    // appear.
    XafsSpectrum x;
    x.midx = 12;
    x.normalize(VictLine::Straight, VictLine::Straight);
    QCOMPARE(x.midx, 12.0);
    QCOMPARE(x.fraction, 0.0);
    QVERIFY(!x.smoothedValid);
    QVERIFY(x.normalized.points.isEmpty());
}

void TestXafsSpectrum::crossedLinesMoveTowardsEachOther()
{
    // A steep pre-edge rise and a lower flat post-edge level: at the estimate the
    // post line lies 0.5 below the pre line, and both move by 0.55 |h|.
    XafsSpectrum x;
    x.points = sampled(8900, 9100, 1, [](double e) { return e < 9000 ? 1 + 0.01 * (e - 8900) : 1.5; }).points;
    QVERIFY(x.fitLines(9000, VictLine::Straight, VictLine::Straight));

    VictLine pre;
    VictLine post;
    pre.fit(x, 8900, 8990, VictLine::Straight);
    post.fit(x, 9010, 9100, VictLine::Straight);
    // The pre line extrapolates to 1 + 0.01 · 100 = 2 at 9000 against the post level 1.5, so h =
    // -0.5.
    const double h = post.value(9000) - pre.value(9000);
    QVERIFY(std::fabs(h + 0.5) < 1e-9);

    // 0.55 · 0.5 = 0.275: the pre line drops by it and the post line rises by it.
    QVERIFY(std::fabs(x.pre.a - (pre.a - 0.275)) < 1e-9);
    QVERIFY(std::fabs(x.post.a - (post.a + 0.275)) < 1e-9);
    const double gap = (x.post.a + x.post.slope * 9000) - (x.pre.a + x.pre.slope * 9000);
    // The remaining gap is -0.5 + 2 · 0.275 = 0.05, now with post above pre.
    QVERIFY(std::fabs(gap - 0.05) < 1e-9);
    // The steeper pre line bends into the post line above its window.
    QVERIFY(x.pre.transitionActive);
    QVERIFY(x.pre.hypC != 0);
}

void TestXafsSpectrum::travelsByValueInQueuedSignals()
{
    // The names must be registered before the lookups below and before the string-based connect
    // can queue these types.
    registerSpectrumMetaTypes();
    QVERIFY(QMetaType::fromName("XafsSpectrum").isValid());
    QVERIFY(QMetaType::fromName("SuggestElm").isValid());

    const XafsSpectrum sent = normalized(stepSpectrum());
    SuggestElm sElm = suggestion(8333);
    sElm.z = 26;

    Carrier carrier;
    QVERIFY(QObject::connect(&carrier, SIGNAL(carry(XafsSpectrum, SuggestElm)), &carrier,
                             SLOT(receive(XafsSpectrum, SuggestElm)), Qt::QueuedConnection));
    emit carrier.carry(sent, sElm);
    // Nothing arrives until the event loop runs; QTRY_COMPARE spins it until the slot has run once
    // or its timeout ends.
    QCOMPARE(carrier.count, 0);
    QTRY_COMPARE(carrier.count, 1);

    QCOMPARE(carrier.received.midx, sent.midx);
    QCOMPARE(carrier.received.normalized.points, sent.normalized.points);
    QCOMPARE(carrier.receivedElm.z, 26);
    QCOMPARE(carrier.receivedElm.edgeEV, 8333.0);
    // The copy shares its point lists with the original until one is written.
    QCOMPARE(carrier.received.points.constData(), sent.points.constData());
    QCOMPARE(carrier.received.normalized.points.constData(), sent.normalized.points.constData());
}

QTEST_GUILESS_MAIN(TestXafsSpectrum)
#include "tst_xafsspectrum.moc"
