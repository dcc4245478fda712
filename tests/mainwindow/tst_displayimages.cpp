#include "mainwindow/displayimages.h"
#include "render/colortables.h"
#include "stackfiles.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>
#include <vector>

// Only the shown record keeps a display image, yet every record comes up with
// the picture it would have had had each kept its own, recoloured the usual
// way: the shown one at once, the others when all are recoloured.
class TestDisplayImages : public QObject
{
    Q_OBJECT

private slots:
    void samePicturesAsEveryRecordKeepingItsOwn();
    void neverDrawnRecordTakesTheColoursOfItsFirstShow();
    void forgottenRecordLeavesNoTrace();
};

namespace {

std::vector<std::unique_ptr<TiffData>> records(int n)
{
    std::vector<std::unique_ptr<TiffData>> out;
    for (int i = 0; i < n; ++i) {
        out.emplace_back(newRecord(5, 3, [i](int x, int y) { return 10 * i + 3 * x + y; }));
        out.back()->minValue = 0;
        out.back()->maxValue = 10 * n;
    }
    return out;
}

ColorWindow colours(int mode, double low, double high)
{
    ColorWindow w;
    w.mode = mode;
    w.low = low;
    w.high = high;
    return w;
}

} // namespace

void TestDisplayImages::samePicturesAsEveryRecordKeepingItsOwn()
{
    // The plain way: every record keeps the display image it was last given.
    auto kept = records(4);
    auto shared = records(4);
    DisplayImages display;
    QRandomGenerator random(14);
    int shown = -1;
    ColorWindow bar = colours(GrayMode, 0, 1);
    for (int step = 0; step < 400; ++step) {
        switch (random.bounded(4)) {
        case 0: { // the bar's markers or mode move
            const double a = random.generateDouble();
            bar = colours(random.bounded(2) ? HeatMode : GrayMode, a, a + random.generateDouble());
            break;
        }
        case 1: { // browse
            shown = int(random.bounded(4));
            if (!kept[size_t(shown)]->displayImage)
                kept[size_t(shown)]->makeDisplayImage(bar);
            display.show(shared[size_t(shown)].get(), bar);
            break;
        }
        case 2: // a drag: the shown record only
            if (shown >= 0) {
                kept[size_t(shown)]->makeDisplayImage(bar);
                display.recolour(shared[size_t(shown)].get(), bar);
            }
            break;
        case 3: // "Set All"
            for (size_t i = 0; i < kept.size(); ++i) {
                kept[i]->makeDisplayImage(bar);
                display.recolour(shared[i].get(), bar);
            }
            break;
        }
        int holding = 0;
        for (const auto &r : shared)
            holding += r->displayImage ? 1 : 0;
        QVERIFY(holding <= 1);
        if (shown >= 0) {
            QCOMPARE(display.shown(), shared[size_t(shown)].get());
            QVERIFY(shared[size_t(shown)]->displayImage);
            QCOMPARE(*shared[size_t(shown)]->displayImage, *kept[size_t(shown)]->displayImage);
        }
    }
}

void TestDisplayImages::neverDrawnRecordTakesTheColoursOfItsFirstShow()
{
    auto r = records(2);
    DisplayImages display;
    const ColorWindow first = colours(GrayMode, 0.1, 0.9);
    const ColorWindow later = colours(HeatMode, 0.3, 0.4);
    display.show(r[0].get(), first);
    QVERIFY(!display.dueColours(r[1].get()));
    display.show(r[1].get(), later);
    auto expected = records(2);
    expected[1]->makeDisplayImage(later);
    QCOMPARE(*r[1]->displayImage, *expected[1]->displayImage);
    // The record left behind is due its own colours.
    QVERIFY(!r[0]->displayImage);
    QVERIFY(display.dueColours(r[0].get()));
    QCOMPARE(*display.dueColours(r[0].get()), first);
}

void TestDisplayImages::forgottenRecordLeavesNoTrace()
{
    auto r = records(2);
    DisplayImages display;
    display.show(r[0].get(), colours(GrayMode, 0, 1));
    display.recolour(r[1].get(), colours(GrayMode, 0.5, 1));
    display.forget(r[0].get());
    display.forget(r[1].get());
    QVERIFY(!display.shown());
    QVERIFY(!display.dueColours(r[1].get()));
    // Nothing is released through a forgotten record.
    display.show(nullptr, colours(GrayMode, 0, 1));
    QVERIFY(r[0]->displayImage);
}

QTEST_GUILESS_MAIN(TestDisplayImages)
#include "tst_displayimages.moc"
