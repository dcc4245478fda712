/*
 * Checks the main window's small readers and helpers through one Body, built once by the fixture
 * and shared by every case. Each data function feeds rows to its case. The case writes form
 * fields, or loads TiffData frames into i1Images and the view, then calls the reader and compares
 * the result. Since the window carries over from case to case, each case puts back what it
 * changed: it empties the I1 stack, detaches the view's image, returns E. Bins to 1, and resets
 * the offsets and the fitted-surface box.
 */
#include "bodyfixture.h"

#include "core/victoreen.h"
#include "image/tiffdata.h"
#include "widgets/imgdispa.h"

#include <QMouseEvent>
#include <QStatusBar>
#include <QtTest>

// The small readers and helpers of the main window that later work calls:
// numbers read from the form, the suggested element, the analysis grid, the
// energy-shift lookup and the label of the next remembered point.
class TestBodyFields : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void eBins_data();
    void eBins();
    void eBinsAboveTheStackAreRefused_data();
    void eBinsAboveTheStackAreRefused();
    void darkExpTime_data();
    void darkExpTime();
    void halfSizes_data();
    void halfSizes();
    void suggestElm();
    void newElmSuggested_data();
    void newElmSuggested();
    void setupAnalyzeCond_data();
    void setupAnalyzeCond();
    void noGridWithoutImages();
    void gridOfAViewFarOutStaysOnTheImage();
    void eShiftAt_data();
    void eShiftAt();
    void nextPositionLabel_data();
    void nextPositionLabel();

private:
    // Holds the Body that m_body points to, so it must outlive every case.
    BodyFixture m_fixture;
    Body *m_body = nullptr;
    // Resets the window's energy-shift map to a w by h grid and returns it, ready to be filled
    // pixel by pixel.
    Analyzed2DRes *shiftMap(int w, int h);
};

void TestBodyFields::initTestCase()
{
    // make() runs once here, so every later case works on this same window and must restore what
    // it changes.
    m_body = &m_fixture.make();
}

void TestBodyFields::cleanupTestCase()
{
    m_body->i1Images.clear();
}

void TestBodyFields::eBins_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bins");
    // Any text that is not a whole number of at least 1 reads as 1; "2.5" is not a whole number,
    // so it gives 1 and not 2.
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("word") << "abc" << 1;
    QTest::newRow("zero") << "0" << 1;
    QTest::newRow("negative") << "-3" << 1;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("two") << "2" << 2;
    QTest::newRow("four") << "4" << 4;
    QTest::newRow("fraction") << "2.5" << 1;
}

void TestBodyFields::eBins()
{
    QFETCH(QString, text);
    QFETCH(int, bins);
    // Only the text is set, with no editingFinished, so eBins() parses the field as it stands.
    m_body->EBins->setText(text);
    QCOMPARE(m_body->eBins(), bins);
}

void TestBodyFields::eBinsAboveTheStackAreRefused_data()
{
    QTest::addColumn<int>("images");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept"); // the field afterwards
    QTest::addColumn<QString>("told"); // the status bar; empty: nothing
    // Four frames and 4 typed: the count equals the stack, so it is taken and the status bar stays
    // empty.
    QTest::newRow("within the stack") << 4 << "4" << "4" << "";
    // No count of frames at all: refused as well.
    QTest::newRow("a word") << 4 << "abc" << "2" << "E. Bins abc not taken: not a whole number; E. Bins stays 2";
    QTest::newRow("zero") << 4 << "0" << "2" << "E. Bins 0 not taken: below 1; E. Bins stays 2";
    // The lower bound holds even with no stack to compare against.
    QTest::newRow("negative, no images") << 0 << "-3" << "2" << "E. Bins -3 not taken: below 1; E. Bins stays 2";
    // Five frames per point against four loaded is refused, and the earlier count of 2 is put back
    // into the field.
    QTest::newRow("above the stack")
        << 4 << "5" << "2" << "E. Bins: 5 frames per energy point are more than the 4 I1 images loaded; E. Bins stays 2";
    // The leading space still parses as 2000000000, which is compared with the 4 frames loaded.
    QTest::newRow("two billion") << 4 << " 2000000000" << "2"
                                 << "E. Bins: 2000000000 frames per energy point are more than the 4 I1 images "
                                    "loaded; E. Bins stays 2";
    // With no frames the only upper bound is 2147483647; 2000000000 is below it, so it is taken
    // and nothing is told.
    QTest::newRow("no images, two billion") << 0 << "2000000000" << "2000000000" << "";
    // 3000000000 does not fit an int, so it is refused against 2147483647 itself.
    QTest::newRow("no images, beyond int")
        << 0 << "3000000000" << "2"
        << "E. Bins: 3000000000 frames per energy point are more than 2147483647; E. Bins stays 2";
}

// A group of more frames than the stack holds would make every spectrum one
// point: the count is refused where it is typed, and the field keeps its count.
void TestBodyFields::eBinsAboveTheStackAreRefused()
{
    QFETCH(int, images);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, told);
    // Builds the stack from 4 x 3 16-bit frames so that its count is exactly the row's images.
    for (int i = 0; i < images; ++i) {
        auto *img = new TiffData;
        QVERIFY(img->allocate(TiffData::Tiff16, 0, 4, 3));
        m_body->i1Images.append(img);
    }
    // Makes 2 the count in force through the same editingFinished path, then clears the status bar
    // so that only the message about the typed value is compared.
    m_body->EBins->setText(QStringLiteral("2"));
    emit m_body->EBins->editingFinished();
    m_body->statusBar()->clearMessage();

    m_body->EBins->setText(typed);
    emit m_body->EBins->editingFinished();
    QCOMPARE(m_body->EBins->text(), kept);
    QCOMPARE(m_body->statusBar()->currentMessage(), told);
    // The stack is emptied before 1 is entered, so 1 is taken whatever the row loaded, and later
    // cases see the default count of 1.
    m_body->i1Images.clear();
    m_body->EBins->setText(QStringLiteral("1"));
    emit m_body->EBins->editingFinished();
}

void TestBodyFields::darkExpTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("ms");
    // 50 is the form's default, so the rows without a number fall back to 50 too.
    QTest::newRow("default") << "50" << 50.0;
    QTest::newRow("fraction") << "12.5" << 12.5;
    // No number: the exposure in force (the form's) counts until one is taken.
    QTest::newRow("word") << "abc" << 50.0;
    QTest::newRow("empty") << "" << 50.0;
}

void TestBodyFields::darkExpTime()
{
    QFETCH(QString, text);
    QFETCH(double, ms);
    // As with E. Bins, the text is set without editingFinished, so the reader sees it untaken.
    m_body->DarkExpTime->setText(text);
    QCOMPARE(m_body->darkExpTime(), ms);
}

void TestBodyFields::halfSizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("half");
    QTest::newRow("default") << "10" << 10;
    QTest::newRow("zero") << "0" << 0;
    // Negative half sizes count by their size, so walks and pixel counts stay positive.
    QTest::newRow("negative") << "-3" << 3;
    // -2147483648 has no positive int of the same size, so its size is expected to be held at
    // 2147483647.
    QTest::newRow("most negative int") << "-2147483648" << 2147483647;
    // No whole number: the half size in force (the form's) counts until one is taken.
    QTest::newRow("word") << "abc" << 10;
    QTest::newRow("fraction") << "2.5" << 10;
    // 99999999999 does not fit an int, so it is no whole number here and the form's 10 stays in
    // force.
    QTest::newRow("beyond int") << "99999999999" << 10;
}

void TestBodyFields::halfSizes()
{
    QFETCH(QString, text);
    QFETCH(int, half);
    // Writing 7 into all four fields without editingFinished leaves 10 in force. This is why the
    // rows with no whole number still expect 10 and not 7.
    for (QLineEdit *f : {m_body->aHWidth_, m_body->aVWidth_, m_body->vHWidth_, m_body->vVWidth_})
        f->setText(QStringLiteral("7"));
    // Each reader reads only its own field, so the same text is checked against all four in turn.
    m_body->aHWidth_->setText(text);
    QCOMPARE(m_body->analyzeHWidth(), half);
    m_body->aVWidth_->setText(text);
    QCOMPARE(m_body->analyzeVWidth(), half);
    m_body->vHWidth_->setText(text);
    QCOMPARE(m_body->viewHWidth(), half);
    m_body->vVWidth_->setText(text);
    QCOMPARE(m_body->viewVWidth(), half);
}

void TestBodyFields::suggestElm()
{
    m_body->UseSuggestElm->setChecked(true);
    // The symbol maps to its atomic number: Fe gives z 26.
    m_body->SuggestingElm->setText("Fe");
    // Index 3 is the fourth edge item; the form's list is K, L1, L2, L3.
    m_body->SuggestingEdge->setCurrentIndex(3);
    m_body->SuggestingEeV->setText("7112.5");
    m_body->DPreE->setText("-30");
    m_body->DPostS->setText("45");
    m_body->ThJumpSigma->setText("2.5");
    // Gathers the box, the symbol's atomic number, the edge index and the four numbers into one
    // SuggestElm.
    SuggestElm s = m_body->suggestElm();
    QCOMPARE(s.use, true);
    QCOMPARE(s.z, 26);
    QCOMPARE(s.edge, 3);
    QCOMPARE(s.edgeEV, 7112.5);
    QCOMPARE(s.preEnd, -30.0);
    QCOMPARE(s.postStart, 45.0);
    QCOMPARE(s.thJumpSigma, 2.5);

    m_body->UseSuggestElm->setChecked(false);
    // A symbol the table does not know gives z -1.
    m_body->SuggestingElm->setText("Xx");
    m_body->DPreE->setText("abc");
    s = m_body->suggestElm();
    QCOMPARE(s.use, false);
    QCOMPARE(s.z, -1);
    // A word typed and not yet taken: the value in force, the form's.
    QCOMPARE(s.preEnd, -20.0);
}

void TestBodyFields::newElmSuggested_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("edge");
    QTest::addColumn<QString>("eV");

    // Expected energies come from tableEdgeEV itself, so the rows follow the table's text rather
    // than fixed numbers.
    QTest::newRow("Cu K") << "Cu" << 0 << tableEdgeEV(29, 0);
    QTest::newRow("Fe K") << "Fe" << 0 << tableEdgeEV(26, 0);
    QTest::newRow("Au L3") << "Au" << 3 << tableEdgeEV(79, 3);
    // Symbols the table does not know leave the energy as it stands.
    QTest::newRow("unknown symbol") << "Qq" << 0 << "1234";
    QTest::newRow("blank") << "" << 0 << "1234";
    // Lower-case "cu" is not matched, so matching is by exact case.
    QTest::newRow("lower case") << "cu" << 0 << "1234";
    // Nor do elements or edges the edge table has no energy for: beyond its
    // records, records it leaves empty, an edge it leaves blank.
    QTest::newRow("Fm, past the records") << "Fm" << 0 << "1234";
    QTest::newRow("Mt L3, past the records") << "Mt" << 3 << "1234";
    QTest::newRow("Np, an empty record") << "Np" << 0 << "1234";
    QTest::newRow("H, no K edge") << "H" << 0 << "1234";
    QTest::newRow("Li, no L1 edge") << "Li" << 1 << "1234";
}

void TestBodyFields::newElmSuggested()
{
    QFETCH(QString, symbol);
    QFETCH(int, edge);
    QFETCH(QString, eV);

    // Blocking the combo's signals keeps setCurrentIndex from writing the energy itself. The field
    // then changes only through the two explicit calls, and the blocker is released when the case
    // ends.
    QSignalBlocker block(m_body->SuggestingEdge);
    // 1234 marks an untouched field: a row that expects it shows that the suggestion left the
    // energy alone.
    m_body->SuggestingEeV->setText("1234");
    m_body->SuggestingElm->setText(symbol);
    m_body->SuggestingEdge->setCurrentIndex(edge);
    m_body->newElmSuggested();
    QCOMPARE(m_body->SuggestingEeV->text(), eV);

    // Choosing an edge suggests its energy just the same.
    m_body->SuggestingEeV->setText("1234");
    // newEdgeSuggested takes the edge index directly, as the combo's change signal would pass it.
    m_body->newEdgeSuggested(edge);
    QCOMPARE(m_body->SuggestingEeV->text(), eV);
}

void TestBodyFields::setupAnalyzeCond_data()
{
    QTest::addColumn<QRectF>("selected"); // empty: none selected
    QTest::addColumn<QString>("half");
    QTest::addColumn<int>("x0");
    QTest::addColumn<int>("y0");
    QTest::addColumn<int>("xStep");
    QTest::addColumn<int>("cx");
    QTest::addColumn<int>("cy");

    // The view has no area selected until the first selected row.
    QTest::newRow("view window") << QRectF() << "1" << 0 << 0 << 3 << 1 << 1;
    // Worked: the area starts at (10, 20) and has half size 2, so the step is 2 * 2 + 1 = 5 and
    // the first window's centre is (12, 22). With half size 0 the step is 1 and the centre is the
    // corner itself. A half size of -2 behaves as 2.
    QTest::newRow("selected area") << QRectF(10, 20, 30, 40) << "2" << 10 << 20 << 5 << 12 << 22;
    QTest::newRow("negative half size") << QRectF(10, 20, 30, 40) << "-2" << 10 << 20 << 5 << 12 << 22;
    QTest::newRow("half size 0") << QRectF(10, 20, 30, 40) << "0" << 10 << 20 << 1 << 10 << 20;
}

void TestBodyFields::setupAnalyzeCond()
{
    QFETCH(QRectF, selected);
    QFETCH(QString, half);
    QFETCH(int, x0);
    QFETCH(int, y0);
    QFETCH(int, xStep);
    QFETCH(int, cx);
    QFETCH(int, cy);

    // A 100 x 60 frame is both the I1 stack and the displayed image, and the view window covers it
    // exactly.
    auto *img = new TiffData;
    QVERIFY(img->allocate(TiffData::Tiff16, 0, 100, 60));
    m_body->i1Images.append(img);
    m_body->dispA->resize(200, 120);
    m_body->dispA->setData(img);
    m_body->dispA->setViewWindow(QRectF(0, 0, 100, 60));
    // setSelectedArea takes left, top, right, bottom; QRectF(10, 20, 30, 40) gives 10, 20, 40, 60.
    if (!selected.isEmpty())
        m_body->dispA->setSelectedArea(int(selected.left()), int(selected.top()), int(selected.right()),
                                       int(selected.bottom()));
    m_body->aHWidth_->setText(half);
    m_body->aVWidth_->setText(half);

    AnalyzeCond ac;
    QVERIFY(m_body->setupAnalyzeCond(ac));
    QCOMPARE(ac.width, 100);
    QCOMPARE(ac.height, 60);
    // The stored half size is the size of the typed one.
    QCOMPARE(ac.xw, qAbs(half.toInt()));
    QCOMPARE(ac.x0, x0);
    QCOMPARE(ac.y0, y0);
    QCOMPARE(ac.xStep, xStep);
    // Both half fields get the same text, so the vertical step is checked against the same column.
    QCOMPARE(ac.yStep, xStep);
    QCOMPARE(ac.cx, cx);
    QCOMPARE(ac.cy, cy);

    // The view lets go of the frame before the stack is emptied, so it keeps no image the stack no
    // longer lists.
    m_body->dispA->setData(nullptr);
    m_body->i1Images.clear();
}

void TestBodyFields::noGridWithoutImages()
{
    AnalyzeCond ac;
    // With no I1 images setupAnalyzeCond fails and leaves ac untouched, which the kept 77 shows.
    ac.xw = 77;
    QVERIFY(!m_body->setupAnalyzeCond(ac));
    QCOMPARE(ac.xw, 77);
}

Analyzed2DRes *TestBodyFields::shiftMap(int w, int h)
{
    // Only width and height are set; all other conditions keep AnalyzeCond's defaults.
    AnalyzeCond c;
    c.width = w;
    c.height = h;
    m_body->eShiftMap.setAnalyzeCond(c);
    return &m_body->eShiftMap;
}

// With nothing selected the run takes the view; zoomed far out, the view
// reaches far past the image, and the grid is held to the image.
void TestBodyFields::gridOfAViewFarOutStaysOnTheImage()
{
    auto *img = new TiffData;
    QVERIFY(img->allocate(TiffData::Tiff16, 0, 100, 60));
    m_body->i1Images.append(img);
    m_body->dispA->resize(200, 120);
    m_body->dispA->setData(img);
    // The view spans -1e6 to 1e6 across and -6e5 to 6e5 down, far beyond the 100 x 60 image.
    m_body->dispA->setViewWindow(QRectF(-1e6, -6e5, 2e6, 1.2e6));
    // A right press clears what earlier cases selected.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The press carries the right button among the pressed buttons and the release carries
        // none, as a real click does.
        QMouseEvent e(type, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                      type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_body->dispA, &e);
    }
    QVERIFY(!m_body->dispA->isAreaSelected());
    // Half sizes of 0 make each window one pixel, so the window count equals the pixel count: 100
    // * 60 = 6000.
    m_body->aHWidth_->setText(QStringLiteral("0"));
    m_body->aVWidth_->setText(QStringLiteral("0"));

    AnalyzeCond ac;
    QVERIFY(m_body->setupAnalyzeCond(ac));
    // The grid is held to 0..100 across and 0..60 down, the image's own bounds.
    QCOMPARE((QList<int>{ac.x0, ac.x1, ac.y0, ac.y1}), (QList<int>{0, 100, 0, 60}));
    QCOMPARE(ac.windowCount(), qint64(100 * 60));

    m_body->dispA->setData(nullptr);
    m_body->i1Images.clear();
}

void TestBodyFields::eShiftAt_data()
{
    QTest::addColumn<QPoint>("imgOrigin");
    QTest::addColumn<QPoint>("mapOrigin");
    QTest::addColumn<bool>("surface");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<double>("shift");

    // The map holds x + 10 y at every pixel, on a 5 x 4 grid.
    QTest::newRow("same origin") << QPoint() << QPoint() << false << QPoint(2, 3) << 32.0;
    QTest::newRow("first pixel") << QPoint() << QPoint() << false << QPoint(0, 0) << 0.0;
    QTest::newRow("last pixel") << QPoint() << QPoint() << false << QPoint(4, 3) << 34.0;
    QTest::newRow("right of the map") << QPoint() << QPoint() << false << QPoint(5, 0) << 0.0;
    QTest::newRow("below the map") << QPoint() << QPoint() << false << QPoint(0, 4) << 0.0;
    QTest::newRow("left of the map") << QPoint() << QPoint() << false << QPoint(-1, 0) << 0.0;
    // Images and map meet in detector coordinates.
    QTest::newRow("images further right") << QPoint(100, 50) << QPoint(101, 52) << false << QPoint(2, 3) << 11.0;
    // Pixel (0, 0) lands on map pixel (-1, -2), outside the map, so it gives 0.
    QTest::newRow("outside by the offsets") << QPoint(100, 50) << QPoint(101, 52) << false << QPoint(0, 0) << 0.0;
    // The data is an exact plane, so the fitted surface gives back the stored 32.
    QTest::newRow("fitted surface") << QPoint() << QPoint() << true << QPoint(2, 3) << 32.0;
    // x = 7 lies beyond the map's width of 5, so even the fitted surface gives 0 there.
    QTest::newRow("fitted surface, outside") << QPoint() << QPoint() << true << QPoint(7, 3) << 0.0;
    // The origins differ by 4e9, more than an int holds, and the lookup is still expected to fall
    // outside and give 0.
    QTest::newRow("far away") << QPoint(2000000000, 0) << QPoint(-2000000000, 0) << false << QPoint(2000000000, 0)
                              << 0.0;
}

void TestBodyFields::eShiftAt()
{
    QFETCH(QPoint, imgOrigin);
    QFETCH(QPoint, mapOrigin);
    QFETCH(bool, surface);
    QFETCH(QPoint, pixel);
    QFETCH(double, shift);

    Analyzed2DRes *map = shiftMap(5, 4);
    // Fills every pixel with x + 10 y, so each expected shift can be read off its coordinates.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            map->setData(x, y, 0, 0, x + 10.0 * y);
    map->genImg(); // solves the fitted surface
    m_body->imgXOffset = imgOrigin.x();
    m_body->imgYOffset = imgOrigin.y();
    m_body->mapXOffset = mapOrigin.x();
    m_body->mapYOffset = mapOrigin.y();
    m_body->QuadSurfFittedEShift->setChecked(surface);

    // Adding 1.0 to both sides lets a fitted value that is near, but not exactly, the expected
    // number pass QCOMPARE's relative tolerance, including where the expected value is 0.
    QCOMPARE(m_body->eShiftAt(pixel.x(), pixel.y()) + 1.0, shift + 1.0);

    // Once the map is cleared, the lookup gives 0 at any pixel.
    map->clear();
    QCOMPARE(m_body->eShiftAt(pixel.x(), pixel.y()), 0.0);
    // Restores the origins and the plain map so later rows start from the same state.
    m_body->imgXOffset = m_body->imgYOffset = m_body->mapXOffset = m_body->mapYOffset = 0;
    m_body->QuadSurfFittedEShift->setChecked(false);
}

void TestBodyFields::nextPositionLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("next");
    QTest::newRow("A00") << "A00" << "A01";
    // The trailing digits are counted up and keep their width: 09 gives 10, and 99 grows to 100.
    QTest::newRow("A09") << "A09" << "A10";
    QTest::newRow("P9") << "P9" << "P10";
    QTest::newRow("X099") << "X099" << "X100";
    QTest::newRow("Z99") << "Z99" << "Z100";
    // A label with no trailing digits gets "01" appended; digits in the middle do not count.
    QTest::newRow("no number") << "B" << "B01";
    QTest::newRow("word") << "Top" << "Top01";
    QTest::newRow("empty") << "" << "01";
    QTest::newRow("digits only") << "7" << "8";
    QTest::newRow("digits in the middle") << "a1b" << "a1b01";
    // Digits that do not fit an int, or whose next value would not fit, restart at 1 padded to the
    // same width: 11 digits give 00000000001.
    QTest::newRow("digits beyond int") << "Q99999999999" << "Q00000000001";
    QTest::newRow("largest int") << "R2147483647" << "R0000000001";
}

void TestBodyFields::nextPositionLabel()
{
    QFETCH(QString, label);
    QFETCH(QString, next);
    // updatePosLbl replaces the field's text with the next label.
    m_body->PosLbl->setText(label);
    m_body->updatePosLbl();
    QCOMPARE(m_body->PosLbl->text(), next);
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodyFields)
#include "tst_bodyfields.moc"
