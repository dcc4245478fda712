#include "analyzerfixtures.h"

#include "core/victoreen.h"
#include "panels/analyzer.h"
#include "panels/elemctrl.h"
#include "panels/lcfreference.h"
#include "support/layoutcheck.h"
#include "support/privateconfig.h"
#include "support/turns.h"
#include "support/windowshots.h"
#include "widgets/spektrane.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>

using namespace panelfixtures;

// The analysis panel as a user reads it after a cursor analysis, in English
// and Japanese: three reference rows with files, five element rows, every
// kind of analysis open; no control cut, covered or too small for its text,
// every number shown whole, and no wider than a 1600 px screen. On the screen
// the test runs on (CTest runs it on a desktop screen and on 1366 x 768 and
// 1280 x 800 laptop screens) the panel fits with its title bar; where its
// sections are taller than that they scroll, and the controls at the bottom
// can be scrolled into view. With VK_SCREENSHOT_DIR set the pictures are saved
// there for a look.
class TestAnalyzerLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void laidOut_data();
    void laidOut();
    void sizedBeforeFirstShow();

private:
    QTemporaryDir m_dir;
    QStringList m_refs;
};

void TestAnalyzerLayout::initTestCase()
{
    // As start-up sets it.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    loadVictoreenTable();
    QVERIFY(m_dir.isValid());
    for (int kind = 0; kind < 3; ++kind)
        m_refs << writeSpectrum(m_dir, QStringLiteral("ref%1.dat").arg(kind), referenceMu(kind));
}

void TestAnalyzerLayout::laidOut_data()
{
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<bool>("allKinds"); // else the edge map, LCF and feature values only
    // Fewer sections open let the panel shrink further.
    QTest::newRow("English, three kinds") << false << false;
    QTest::newRow("Japanese, three kinds") << true << false;
    QTest::newRow("English") << false << true;
    QTest::newRow("Japanese") << true << true;
}

void TestAnalyzerLayout::laidOut()
{
    QFETCH(bool, japanese);
    QFETCH(bool, allKinds);
    const windowshots::Language language(japanese);
    QVERIFY(language.ok());
    {
        Analyzer a;
        for (int row = 0; row < 3; ++row)
            a.setLCFStd(row, true, 0, m_refs[row], "0");
        for (QCheckBox *kind : {a.Sel2DAMLCFA, a.Sel2DADEdgeA, a.Sel2DAFVA})
            kind->setChecked(true);
        for (QCheckBox *kind : {a.Sel2DAElemA, a.Sel2DARAA})
            kind->setChecked(allKinds);
        a.setTargetElements("Fe Co Ni Cu Zn");
        a.LCFRange1->setText("8870");
        a.LCFRange2->setText("9150");
        a.show();
        QVERIFY(QTest::qWaitForWindowExposed(&a));

        SuggestElm sElm;
        QSignalSpy finished(&a, &Analyzer::finished);
        a.analyzeAndShowSpectrum(mixture(0.3, 0.7, sElm), sElm);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        a.minimizeUi();
        turnEventLoop();

        // The answers are on show.
        QVERIFY(!a.lcfRefs()[0]->R->text().isEmpty());
        QCOMPARE(a.elems().size(), 5);
        if (allKinds)
            QVERIFY(!a.elems()[3]->DMuT->text().isEmpty());

        const QRect screen = a.screen()->availableGeometry();
        if (!windowshots::folder().isEmpty()) {
            const QString name = QStringLiteral("analyzer-%1%2-%3x%4.png")
                                     .arg(windowshots::languageTag(japanese), allKinds ? "" : "-three")
                                     .arg(screen.width())
                                     .arg(screen.height());
            QVERIFY(windowshots::save(&a, name));
            a.spektrane()->resize(900, 600);
            a.spektrane()->show();
            QVERIFY(QTest::qWaitForWindowExposed(a.spektrane()));
            QVERIFY(windowshots::save(a.spektrane(), QStringLiteral("analyzer-view-%1.png").arg(windowshots::languageTag(japanese))));
        }

        // On its screen, with room for a title bar.
        const QString fault = layoutcheck::screenFault(&a);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        // Sections that scroll are checked as laid out in their scroll area.
        auto *scroll = a.findChild<QScrollArea *>();
        QWidget *sections = scroll ? scroll->widget() : &a;
        const QList<QWidget *> all = layoutcheck::controls(sections);
        QVERIFY(all.size() > (allKinds ? 100 : 60));
        const QStringList faults = layoutcheck::faults(sections, all);
        // The fields' room covers their whole text, so numbers are read whole.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; ")));
        // Every kind open, the panel still fits a 1600 px wide screen, and
        // every screen the test runs on, laptops' included, holds it whole
        // across: nothing a display needs lies scrolled out of sight sideways.
        QVERIFY2(a.width() <= 1600, qPrintable(QString::number(a.width())));
        if (scroll) {
            QStringList beyond;
            for (QWidget *w : all)
                if (w->mapTo(sections, QPoint(w->width(), 0)).x() > scroll->viewport()->width())
                    beyond << layoutcheck::nameOf(w);
            QVERIFY2(beyond.isEmpty(), qPrintable(QStringLiteral("%1 px in view: ").arg(scroll->viewport()->width())
                                                  + beyond.join(u", ")));
            QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        }
        // The modes, the button at the bottom and the radios that choose the
        // map shown are in view, or scroll into it.
        QList<QWidget *> reached{a.SelZZImgProc1_SumUp, a.SelZZImgProc2_ProcMaps, a.ShowAnalyzer2};
        for (LCFReference *row : a.lcfRefs())
            reached << row->Show;
        if (allKinds) {
            reached << a.ShowResElemsA << a.ShowElemsDMut0 << a.ShowElemsNROI;
            for (ElemCtrl *row : a.elems())
                reached << row->MainTarget << row->Show;
        }
        for (QWidget *w : reached) {
            if (scroll)
                scroll->ensureWidgetVisible(w);
            const QRect whole(w->mapTo(&a, QPoint(0, 0)), w->size());
            QVERIFY2(layoutcheck::visiblePart(w, &a) == whole && a.rect().contains(whole),
                     qPrintable(w->objectName()));
        }
    }
}

// The main window sizes the panel before it is first shown: to the size it
// takes once shown.
void TestAnalyzerLayout::sizedBeforeFirstShow()
{
    Analyzer a;
    for (QCheckBox *kind : {a.Sel2DADEdgeA, a.Sel2DAMLCFA, a.Sel2DAFVA})
        kind->setChecked(true);
    a.SelZZImgProc2_ProcMaps->setChecked(true);
    a.minimizeUi();
    const QSize before = a.size();
    a.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    a.minimizeUi();
    QCOMPARE(before, a.size());
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestAnalyzerLayout)
#include "tst_analyzerlayout.moc"
