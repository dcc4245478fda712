#include "bodyfixture.h"

#include "calibration/alignfixtures.h"
#include "core/victoreen.h"

#include <QSignalSpy>
#include <QtTest>

// The main window's side of image alignment: which image the processor is
// given, and which image a shift it found lands on.
class TestBodyAlign : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void shiftLandsOnTheMeasuredImage();
    void imageOutsideTheStackTakesNoShift();
    void selectionOutsideTheStackDropsTheImage();
    void emptyStackGivesNothing();
    void clearAllShiftsZeroesEveryI1Image();

private:
    // Appends an image to the I1 stack and lists it in the I1 panel.
    TiffData *add(std::unique_ptr<TiffData> img);
    // Selects image i in the I1 panel; the processor asks for it, as any of
    // its three switches does.
    void take(int i);
    QPoint shiftOf(const TiffData *img) const { return QPoint(img->dx, img->dy); }

    static constexpr int w = 160;
    static constexpr int h = 120;
    std::unique_ptr<BodyFixture> m_fixture;
    Body *m_body = nullptr;
};

void TestBodyAlign::initTestCase()
{
    loadVictoreenTable();
}

void TestBodyAlign::init()
{
    m_fixture = std::make_unique<BodyFixture>();
    m_body = &m_fixture->make();
}

void TestBodyAlign::cleanup()
{
    m_fixture.reset();
    m_body = nullptr;
}

TiffData *TestBodyAlign::add(std::unique_ptr<TiffData> img)
{
    TiffData *p = img.release();
    m_body->i1Images.append(p);
    m_body->imageW = w;
    m_body->imageH = h;
    m_body->SelectI1Files->Selected->addItem(QStringLiteral("x_%1.tif").arg(m_body->i1Images.size()));
    return p;
}

void TestBodyAlign::take(int i)
{
    m_body->SelectI1Files->Selected->setCurrentIndex(i);
    emit m_body->imgProc.askGiveData();
}

// Images A and B are aligned against a reference one after the other. Then,
// with B measured and the I1 panel moved on to A, a step by hand goes to B,
// not to the selected A. Going back to A measures it afresh and keeps the
// shift it has, although the fields still hold B's.
void TestBodyAlign::shiftLandsOnTheMeasuredImage()
{
    Body &b = *m_body;
    ImgProc &p = b.imgProc;
    TiffData *ref = add(hillsImage(w, h));
    TiffData *a = add(hillsImage(w, h, 7, -4));
    TiffData *bb = add(hillsImage(w, h, 2, 1));

    take(0);
    p.EdgeDetect->click();
    QCOMPARE(p.measuredImage(), ref);
    p.SetRef->click();
    QCOMPARE(shiftOf(ref), QPoint(0, 0));

    take(1);
    QCOMPARE(p.measuredImage(), a);
    QCOMPARE(shiftOf(a), QPoint(7, -4));
    for (int y = 20; y < h - 20; y += 9)
        for (int x = 20; x < w - 20; x += 7)
            QCOMPARE(a->value(x, y), ref->value(x, y));

    take(2);
    QCOMPARE(shiftOf(bb), QPoint(2, 1));
    QCOMPARE(shiftOf(a), QPoint(7, -4));

    // The panel is not fed while edge detection is off: it still measures B.
    p.EdgeDetect->setChecked(false);
    b.SelectI1Files->Selected->setCurrentIndex(1);
    p.ShiftR->click();
    QCOMPARE(p.trialShift(), QPoint(3, 1));
    QCOMPARE(shiftOf(bb), QPoint(3, 1));
    QCOMPARE(shiftOf(a), QPoint(7, -4));
    p.SetShift->click();
    QCOMPARE(shiftOf(a), QPoint(7, -4));

    // Back to A, with B's shift in the fields.
    QSignalSpy sent(&p, &ImgProc::imgShift);
    p.EdgeDetect->setChecked(true);
    QCOMPARE(p.measuredImage(), a);
    QCOMPARE(p.trialShift(), QPoint(7, -4));
    QCOMPARE(shiftOf(a), QPoint(7, -4));
    QCOMPARE(shiftOf(bb), QPoint(3, 1));
    QCOMPARE(sent.count(), 1);

    // Without the search, revisiting sends nothing at all.
    p.AAutoShift->setChecked(false);
    take(2);
    take(1);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(shiftOf(a), QPoint(7, -4));
    QCOMPARE(shiftOf(bb), QPoint(3, 1));
}

// An image the processor was given from elsewhere (an I0 image, an image of
// a stack since replaced) is measured, but no I1 image takes its shift.
void TestBodyAlign::imageOutsideTheStackTakesNoShift()
{
    Body &b = *m_body;
    ImgProc &p = b.imgProc;
    TiffData *ref = add(hillsImage(w, h));
    TiffData *a = add(hillsImage(w, h, 7, -4));
    const auto foreign = hillsImage(w, h, 5, 5);

    take(0);
    p.EdgeDetect->click();
    p.SetRef->click();
    // Selecting A hands it to the processor, which may align it at once.
    b.SelectI1Files->Selected->setCurrentIndex(1);
    const QPoint shiftOfA = shiftOf(a);
    QSignalSpy sent(&p, &ImgProc::imgShift);
    p.setImgData(foreign.get());
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0), (QVariantList{5, 5}));
    p.SetShift->click();
    QCOMPARE(shiftOf(ref), QPoint(0, 0));
    QCOMPARE(shiftOf(a), shiftOfA);
    QCOMPARE(shiftOf(foreign.get()), QPoint(0, 0));
}

void TestBodyAlign::selectionOutsideTheStackDropsTheImage()
{
    Body &b = *m_body;
    ImgProc &p = b.imgProc;
    TiffData *ref = add(hillsImage(w, h));
    b.SelectI1Files->Selected->addItem("listed, not loaded");
    take(0);
    p.EdgeDetect->click();
    p.SetRef->click();
    QCOMPARE(p.measuredImage(), ref);

    take(1);
    QCOMPARE(p.measuredImage(), nullptr);
    p.ShiftX->setText("4");
    p.SetShift->click();
    QCOMPARE(shiftOf(ref), QPoint(0, 0));
}

void TestBodyAlign::emptyStackGivesNothing()
{
    ImgProc &p = m_body->imgProc;
    const auto img = hillsImage(w, h);
    p.EdgeDetect->setChecked(true);
    p.setImgData(img.get());
    QCOMPARE(p.measuredImage(), img.get());
    // The window has nothing to give and leaves the panel as it is.
    emit p.askGiveData();
    QCOMPARE(p.measuredImage(), img.get());
    p.setImgData(nullptr);
}

void TestBodyAlign::clearAllShiftsZeroesEveryI1Image()
{
    Body &b = *m_body;
    ImgProc &p = b.imgProc;
    QList<TiffData *> images;
    for (int i = 0; i < 3; ++i) {
        images << add(flatImage(8, 8, 1));
        images.last()->dx = i + 1;
        images.last()->dy = -i;
    }
    p.ShiftX->setText("5");
    p.ShiftY->setText("6");
    p.ClearAllShifts->click();
    for (const TiffData *img : images)
        QCOMPARE(shiftOf(img), QPoint(0, 0));
    QCOMPARE(p.trialShift(), QPoint(5, 6));
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodyAlign)
#include "tst_bodyalign.moc"
