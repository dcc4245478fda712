#include "analysis/mapfixtures.h"
#include "panels/analyzer.h"
#include "panels/analyzer2.h"
#include "panels/fvview.h"
#include "support/layoutcheck.h"
#include "support/privateconfig.h"
#include "support/turns.h"
#include "support/windowshots.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// The Process Maps section, the feature-value window and the auxiliary panel
// as a user reads them, in English and Japanese: no control cut, covered or
// too small for its text. With VK_SCREENSHOT_DIR set the pictures are saved
// there for a look.
class TestMapLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void laidOut_data();
    void laidOut();

private:
    QTemporaryDir m_dir;
};

namespace {

// Feature values as a run over two regions of different compounds gives
// them: two clusters of peak heights and gaps, each spread roughly normally.
void fillStats(FVStats &stats)
{
    QRandomGenerator rng(20);
    const auto spread = [&rng] {
        double s = 0;
        for (int k = 0; k < 4; ++k)
            s += rng.bounded(2.0) - 1;
        return s / 2;
    };
    for (int i = 0; i < 4000; ++i) {
        const bool second = i % 3 == 0;
        const double h = (second ? 1.35 : 0.95) + 0.08 * spread();
        const double gap = (second ? 22.0 : 14.0) + 2.0 * spread();
        stats.add(FeatureValue{h, 8995, 8995 + gap});
    }
}

void check(QWidget &w, const QString &name)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    turnEventLoop();
    QVERIFY(windowshots::save(&w, name));
    const QStringList faults = layoutcheck::faults(&w, layoutcheck::controls(&w));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; ")));
}

} // namespace

void TestMapLayout::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QVERIFY(m_dir.isValid());
    QDir::setCurrent(m_dir.path());
}

void TestMapLayout::laidOut_data()
{
    windowshots::addLanguageRows();
}

void TestMapLayout::laidOut()
{
    QFETCH(bool, japanese);
    const windowshots::Language language(japanese);
    QVERIFY(language.ok());
    const QString lang = windowshots::languageTag(japanese);
    {
        Analyzer a;
        mapfixtures::pixelMap(a.dEdgeMap, 40, 30, [](int x, int y) { return std::sin(x / 6.0) + y / 30.0; });
        a.ShowDEdge->setChecked(true);
        a.captureAsMap1();
        a.Sel2DAMLCFA->setChecked(false);
        a.SelZZImgProc2_ProcMaps->setChecked(true);
        a.ProcTypeDiv->setChecked(true);
        a.Map2Name->setText(QStringLiteral("/data/run7/shift-map.emp"));
        a.minimizeUi();
        check(a, QStringLiteral("issue20-process-maps-%1.png").arg(lang));

        fillStats(a.fvStats);
        a.updateFVMap();
        FVView &v = *a.fvView();
        QVERIFY(QFile::exists(QStringLiteral("fvMap.png")));
        QVERIFY(QFile::exists(QStringLiteral("fvHMap.png")));
        check(v, QStringLiteral("issue20-fv-view-%1.png").arg(lang));
        // A wider colour range shows how the density falls off.
        v.cRange_->setText(QStringLiteral("0.5"));
        v.reDraw_->click();
        check(v, QStringLiteral("issue20-fv-view-range-%1.png").arg(lang));
    }
    {
        Analyzer2 a2;
        a2.setErrPMaskFileName(QStringLiteral("/data/detector/errpoints.txt"));
        check(a2, QStringLiteral("issue20-analyzer2-%1.png").arg(lang));
    }
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestMapLayout)
#include "tst_maplayout.moc"
