/*
 * Runs whole-map 2-D analyses on one sample scan and checks the per-pixel results against known
 * values. initTestCase builds a single Body from the fixture, loads the scan and sets the edge and
 * window parameters. Both tests then reuse that Body. Each test picks its analysis kinds with
 * selectKinds, starts a batch with run, and reads values from the resulting maps. The LCF test
 * also writes its reference spectra into the shared temporary directory.
 */
#include "bodyfixture.h"
#include "samplescan.h"

#include "panels/analyzer.h"
#include "panels/lcfreference.h"
#include "widgets/imgdispa.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// 2-D runs over the sample scan: the edge-position map finds each region's
// edge, and an LCF run against references taken from two regions finds
// each of them alone inside its region.
class TestBody2DSample : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void edgePositionOfEachRegion();
    void lcfFractionsOfTwoRegions();

private:
    // Sets the two requested kinds and clears the other three, so a run only produces the maps the
    // calling test reads.
    void selectKinds(bool lcf, bool dEdge);
    void run();
    // The spectrum of a 21 x 21 bin at p as a two-column file.
    QString referenceFile(QPoint p, const QString &name);

    QTemporaryDir m_dir;
    std::unique_ptr<BodyFixture> m_fixture;
    // Points into the fixture's Body and dangles once cleanupTestCase resets the fixture.
    Body *m_body = nullptr;
};

void TestBody2DSample::initTestCase()
{
    m_fixture = std::make_unique<BodyFixture>();
    const QString sample = prepareSampleScan(m_dir);
    QVERIFY(!sample.isEmpty());
    m_body = &m_fixture->make();
    QVERIFY(loadSampleScan(*m_body, sample));
    // A Cu K scan whose steps are arctangents: background windows 30 eV from
    // the edge, clear of the step's tails.
    m_body->UseSuggestElm->setChecked(true);
    m_body->SuggestingElm->setText(QStringLiteral("Cu"));
    m_body->SuggestingEdge->setCurrentIndex(0);
    m_body->newElmSuggested();
    m_body->DPreE->setText(QStringLiteral("-30"));
    m_body->DPostS->setText(QStringLiteral("30"));
    for (QLineEdit *f : {m_body->aHWidth_, m_body->aVWidth_, m_body->vHWidth_, m_body->vVWidth_})
        f->setText(QStringLiteral("10"));
    // The selected area starts at the origin and spans 256 x 256, so every point either test
    // samples lies inside it.
    m_body->dispA->setSelectedArea(0, 0, 256, 256);
}

void TestBody2DSample::cleanupTestCase()
{
    m_fixture.reset();
}

void TestBody2DSample::selectKinds(bool lcf, bool dEdge)
{
    Analyzer *a = m_body->analyzer;
    a->Sel2DAMLCFA->setChecked(lcf);
    a->Sel2DADEdgeA->setChecked(dEdge);
    a->Sel2DAElemA->setChecked(false);
    a->Sel2DARAA->setChecked(false);
    a->Sel2DAFVA->setChecked(false);
}

void TestBody2DSample::run()
{
    // The spy is created before the call so that a finishBatchExec emitted during the call is
    // still counted.
    QSignalSpy done(m_body, &Body::finishBatchExec);
    m_body->exec2DAnalysisFor(117, 1, QString());
    // Polls the event loop for up to 120000 ms, that is 120 s, until the signal has fired exactly
    // once.
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 120000);
    QVERIFY(!m_body->analyzing);
}

QString TestBody2DSample::referenceFile(QPoint p, const QString &name)
{
    // Half-widths of 10 on each axis give the 2 * 10 + 1 = 21 pixel bin.
    const Spectrum s = m_body->xafsSpectrumAt(p.x(), p.y(), 10, 10);
    QFile f(m_dir.filePath(name));
    // An empty path signals failure, and the caller's QVERIFY rejects it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    for (const QPointF &q : s.points)
        f.write(QByteArray::number(q.x(), 'g', 17) + ' ' + QByteArray::number(q.y(), 'g', 17) + '\n');
    return f.fileName();
}

void TestBody2DSample::edgePositionOfEachRegion()
{
    selectKinds(false, true);
    run();
    // Adding this suggested energy to a dEdgeMap value gives the edge position compared against
    // each expected value.
    const double suggested = m_body->SuggestingEeV->text().toDouble();
    // Window centres inside each region, a window away from its border.
    const struct {
        QPoint p;
        double edge;
    } regions[] = {{{73, 136}, 8979.0}, {{178, 73}, 8984.0}, {{178, 178}, 8981.5}};
    for (const auto &r : regions) {
        const double e = m_body->analyzer->dEdgeMap.valueAt(r.p.x(), r.p.y()) + suggested;
        // Allows 0.5 eV either way, so 8979.3 passes for the first region and 8979.6 fails.
        QVERIFY2(std::abs(e - r.edge) <= 0.5, qPrintable(QStringLiteral("%1 at %2,%3").arg(e).arg(r.p.x()).arg(r.p.y())));
    }
}

void TestBody2DSample::lcfFractionsOfTwoRegions()
{
    Analyzer *a = m_body->analyzer;
    // The reference bins are the same window centres that the edge test checks in the first two
    // regions.
    const QString refA = referenceFile({73, 136}, QStringLiteral("refA.dat"));
    const QString refB = referenceFile({178, 73}, QStringLiteral("refB.dat"));
    QVERIFY(!refA.isEmpty() && !refB.isEmpty());
    a->setLCFStd(0, true, 0, refA, QStringLiteral("0"));
    a->setLCFStd(1, true, 0, refB, QStringLiteral("0"));
    // Turns off every row from 2 on, so the fit has only the two references to choose from.
    for (int row = 2; row < a->lcfRefs().size(); ++row)
        a->lcfRefs()[row]->XFS->setUse(false);
    QVERIFY(a->lcfRefs()[0]->takesPart() && a->lcfRefs()[1]->takesPart());
    selectKinds(true, false);
    run();
    const Analyzed2DRes *ratioA = a->refResultMap(0, 1);
    const Analyzed2DRes *ratioB = a->refResultMap(1, 1);
    const struct {
        QPoint p;
        double a;
        double b;
    } cases[] = {{{52, 136}, 1, 0}, {{94, 115}, 1, 0}, {{157, 52}, 0, 1}, {{199, 94}, 0, 1}};
    for (const auto &c : cases) {
        const double fa = ratioA->valueAt(c.p.x(), c.p.y());
        const double fb = ratioB->valueAt(c.p.x(), c.p.y());
        // Both fractions must lie within 0.02 of 1 in the point's own region and of 0 in the
        // other.
        QVERIFY2(std::abs(fa - c.a) <= 0.02 && std::abs(fb - c.b) <= 0.02,
                 qPrintable(QStringLiteral("%1 %2 at %3,%4").arg(fa).arg(fb).arg(c.p.x()).arg(c.p.y())));
    }
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBody2DSample)
#include "tst_body2dsample.moc"
