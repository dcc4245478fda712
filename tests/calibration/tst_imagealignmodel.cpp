#include "alignfixtures.h"
#include "calibration/imagealignmodel.h"

#include <QtTest>

#include <cmath>

class TestImageAlignModel : public QObject
{
    Q_OBJECT

private slots:
    void flatImagesScoreZeroAndDoNotMove_data();
    void flatImagesScoreZeroAndDoNotMove();
    void misalignedImageIsAlignedBack();
    void takingAnAlignedImageAgainKeepsItsShift();
    void stepByHandIsKeptThenClimbedBack();
    void modelChecksInOrder();
    void newSourceDropsItsPlanesAndKeepsTheReference();
    void driftingStackIsAlignedImageByImage();

private:
    static constexpr int w = 160;
    static constexpr int h = 120;
};

// Makes the reference from `img` at slider position 150 and returns the threshold.
static double setReferenceFrom(ImageAlignModel &model, const TiffData *img)
{
    model.setSource(img);
    model.detectEdges();
    const double threshold = thresholdAtSlider(150, model.edgeImage().min, model.edgeImage().max);
    model.binarize(threshold);
    model.setReference();
    return threshold;
}

static void take(ImageAlignModel &model, const TiffData *img, double threshold)
{
    model.setSource(img);
    model.detectEdges();
    model.binarize(threshold);
}

void TestImageAlignModel::flatImagesScoreZeroAndDoNotMove_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("sliderPosition");
    QTest::addColumn<double>("typed"); // a threshold typed instead; NaN for the slider's

    // A zero image has a zero edge image: no threshold the slider gives
    // leaves anything above it.
    QTest::newRow("zero image, slider at 0") << 0.0 << 0 << std::nan("");
    QTest::newRow("zero image, slider at the top") << 0.0 << 999 << std::nan("");
    // A uniform image has edges only along its border, 1500 on the sides and
    // 1000 at the corners; a threshold at the sides' strength leaves nothing.
    QTest::newRow("uniform image, threshold at its edges") << 500.0 << 0 << 1500.0;
    QTest::newRow("uniform image, threshold above") << 500.0 << 0 << 1e6;
}

void TestImageAlignModel::flatImagesScoreZeroAndDoNotMove()
{
    QFETCH(double, value);
    QFETCH(int, sliderPosition);
    QFETCH(double, typed);
    const auto img = flatImage(32, 24, value);
    ImageAlignModel model;
    model.setSource(img.get());
    QVERIFY(model.detectEdges());
    const ProcImage &e = model.edgeImage();
    QVERIFY(std::isfinite(e.min) && std::isfinite(e.max));
    const double threshold = std::isnan(typed) ? thresholdAtSlider(sliderPosition, e.min, e.max) : typed;
    QVERIFY(std::isfinite(threshold));
    QVERIFY(model.binarize(threshold));
    QCOMPARE(model.binImage().count(), qint64(0));
    QVERIFY(model.setReference());

    for (const QPoint shift : {QPoint(0, 0), QPoint(3, -2)}) {
        QCOMPARE(model.scoreAt(shift), 0.0);
        const ClimbResult r = model.climb(shift, model.scoreAt(shift));
        QVERIFY(!r.moved);
        QCOMPARE(r.shift, shift);
        QCOMPARE(r.rounds, 1);
        // The search of a drawing, also from the image's own (0, 0).
        const ImageAlignModel::Comparison c = model.compare(shift, true);
        QCOMPARE(c.shift, shift);
        QVERIFY(!c.climb.moved);
        QCOMPARE(model.score(), 0.0);
    }
}

// A scene and the same scene moved by (-7, 4): the climb from (0, 0) finds
// the trial shift (7, -4) that lays it back over the reference, and that
// shift, stored in the image, aligns its readings with the reference. The
// image measured again with its shift in place gives the same shift, so a
// second visit keeps the alignment.
void TestImageAlignModel::misalignedImageIsAlignedBack()
{
    const auto refImg = hillsImage(w, h);
    const auto curImg = hillsImage(w, h, 7, -4);
    ImageAlignModel model;
    const double threshold = setReferenceFrom(model, refImg.get());
    QVERIFY(model.hasRefImage());

    auto measure = [&](const TiffData *img) {
        take(model, img, threshold);
        return model.climb(QPoint(0, 0), model.scoreAt(QPoint(0, 0)));
    };

    const ClimbResult found = measure(curImg.get());
    QCOMPARE(found.shift, QPoint(7, -4));
    QVERIFY(found.score > 0.99);
    QCOMPARE(model.measuredImage(), curImg.get());

    curImg->dx = found.shift.x();
    curImg->dy = found.shift.y();
    for (int y = 10; y < h - 10; y += 7)
        for (int x = 10; x < w - 10; x += 5)
            QCOMPARE(curImg->value(x, y), refImg->value(x, y));

    const ClimbResult again = measure(curImg.get());
    QCOMPARE(again.shift, found.shift);
}

void TestImageAlignModel::modelChecksInOrder()
{
    ImageAlignModel model;
    QCOMPARE(model.check(), AlignCheck::NoBinImage);
    QCOMPARE(alignCheckMessage(model.check()), QStringLiteral("no bin image"));
    QVERIFY(!model.binarize(1));
    QVERIFY(!model.setReference());
    QVERIFY(!model.detectEdges());

    const auto small = hillsImage(20, 16);
    model.setSource(small.get());
    QVERIFY(model.detectEdges());
    QVERIFY(model.binarize(10));
    QCOMPARE(model.check(), AlignCheck::NoRefImage);
    QCOMPARE(alignCheckMessage(model.check()), QStringLiteral("no ref bin image"));
    QVERIFY(model.comparisonPicture(QPoint(0, 0)).isNull());
    QCOMPARE(model.scoreAt(QPoint(0, 0)), 0.0);
    const ImageAlignModel::Comparison none = model.compare(QPoint(1, 1), true);
    QCOMPARE(none.check, AlignCheck::NoRefImage);
    QVERIFY(none.picture.isNull());
    QVERIFY(!none.searched);
    QCOMPARE(model.score(), 0.0);

    QVERIFY(model.setReference());
    QCOMPARE(model.check(), AlignCheck::Ok);
    QVERIFY(alignCheckMessage(model.check()).isEmpty());
    QCOMPARE(model.scoreAt(QPoint(0, 0)), 1.0);
    QCOMPARE(model.comparisonPicture(QPoint(0, 0)).size(), QSize(20, 16));

    // A reference of another size blocks the comparison until a new one is set.
    const auto large = hillsImage(24, 16);
    model.setSource(large.get());
    model.detectEdges();
    model.binarize(10);
    QCOMPARE(model.check(), AlignCheck::SizeMismatch);
    QCOMPARE(alignCheckMessage(model.check()), QStringLiteral("size mis-match"));
    QVERIFY(model.comparisonPicture(QPoint(0, 0)).isNull());
    const ClimbResult r = model.climb(QPoint(2, 3), 0.25);
    QVERIFY(!r.moved);
    QCOMPARE(r.shift, QPoint(2, 3));
    QVERIFY(model.setReference());
    QCOMPARE(model.check(), AlignCheck::Ok);
}

// A shift is only ever found for the image last measured: a new image (or
// none) drops the planes of the one before, so nothing measured on one image
// can be handed to another.
void TestImageAlignModel::newSourceDropsItsPlanesAndKeepsTheReference()
{
    const auto a = hillsImage(20, 16);
    const auto b = hillsImage(20, 16, 1, 1);
    ImageAlignModel model;
    model.setSource(a.get());
    model.detectEdges();
    model.binarize(10);
    model.setReference();
    QCOMPARE(model.measuredImage(), a.get());

    model.setSource(b.get());
    QCOMPARE(model.source(), b.get());
    QCOMPARE(model.measuredImage(), nullptr);
    QVERIFY(!model.hasEdgeImage());
    QVERIFY(model.hasRefImage());
    model.detectEdges();
    QCOMPARE(model.measuredImage(), nullptr);
    model.binarize(10);
    QCOMPARE(model.measuredImage(), b.get());

    model.setSource(nullptr);
    QCOMPARE(model.width(), 0);
    QCOMPARE(model.height(), 0);
    QCOMPARE(model.measuredImage(), nullptr);
    QCOMPARE(model.check(), AlignCheck::NoBinImage);
    QVERIFY(model.plainPicture(true, ColorWindow{HeatMode, 0, 1}).isNull());
    QVERIFY(model.plainPicture(false, ColorWindow{HeatMode, 0, 1}).isNull());
    QVERIFY(model.hasRefImage());
}

// Image A is aligned, then B, then A is shown again with B's shift in the
// fields. Compared with the score of B's drawing, no neighbour on A's planes
// would be better and A would take B's shift; A's own planes are scored
// afresh instead, and A keeps its shift.
void TestImageAlignModel::takingAnAlignedImageAgainKeepsItsShift()
{
    const auto ref = hillsImage(w, h);
    const auto a = hillsImage(w, h, 7, -4);
    const auto b = hillsImage(w, h, 2, 1);
    ImageAlignModel model;
    const double threshold = setReferenceFrom(model, ref.get());

    take(model, a.get(), threshold);
    const ImageAlignModel::Comparison onA = model.compare(QPoint(0, 0), true);
    QCOMPARE(onA.shift, QPoint(7, -4));
    QCOMPARE(model.measuredImage(), a.get());
    a->dx = onA.shift.x();
    a->dy = onA.shift.y();

    take(model, b.get(), threshold);
    const ImageAlignModel::Comparison onB = model.compare(onA.shift, true);
    QCOMPARE(onB.shift, QPoint(2, 1));
    QCOMPARE(model.measuredImage(), b.get());
    b->dx = onB.shift.x();
    b->dy = onB.shift.y();
    const double scoreOfB = model.score();
    QVERIFY(scoreOfB > 0.99);

    take(model, a.get(), threshold);
    // The fixture is one where the stale score would stop the search at once.
    QCOMPARE(model.climb(onB.shift, scoreOfB).shift, onB.shift);
    const ImageAlignModel::Comparison again = model.compare(onB.shift, true);
    QCOMPARE(again.shift, QPoint(7, -4));
    QCOMPARE(model.measuredImage(), a.get());
    QVERIFY(model.score() > 0.99);
}

// On the same planes the search compares with the drawing before: a step by
// hand away from the best shift stays for one drawing, and the next search,
// starting from the lower score, climbs back.
void TestImageAlignModel::stepByHandIsKeptThenClimbedBack()
{
    const auto ref = hillsImage(w, h);
    const auto a = hillsImage(w, h, 7, -4);
    ImageAlignModel model;
    const double threshold = setReferenceFrom(model, ref.get());
    take(model, a.get(), threshold);

    QCOMPARE(model.compare(QPoint(0, 0), true).shift, QPoint(7, -4));
    const double best = model.score();

    const ImageAlignModel::Comparison stepped = model.compare(QPoint(8, -4), true);
    QCOMPARE(stepped.shift, QPoint(8, -4));
    QVERIFY(!stepped.climb.moved);
    QVERIFY(model.score() < best);

    const ImageAlignModel::Comparison back = model.compare(QPoint(8, -4), true);
    QCOMPARE(back.shift, QPoint(7, -4));
    QCOMPARE(model.score(), best);

    // Without the search the view stays where it is put.
    const ImageAlignModel::Comparison plain = model.compare(QPoint(5, 0), false);
    QVERIFY(!plain.searched);
    QCOMPARE(plain.shift, QPoint(5, 0));
    QCOMPARE(model.score(), model.scoreAt(QPoint(5, 0)));
}

// The panel's way through a stack: the reference from image 0, then every
// image in turn at the slider's first position, each search starting from
// the shift found for the image before and that shift stored in the image.
// The frame's own border is an edge in every edge image and coincides only at
// shift 0; the drift must win over it.
void TestImageAlignModel::driftingStackIsAlignedImageByImage()
{
    constexpr int images = 24;
    constexpr int sliderPosition = 100;
    std::vector<std::unique_ptr<TiffData>> stack;
    for (int k = 0; k < images; ++k)
        stack.push_back(driftingImage(k));

    ImageAlignModel model;
    auto takeAtSlider = [&](TiffData *img) {
        model.setSource(img);
        model.detectEdges();
        model.binarize(thresholdAtSlider(sliderPosition, model.edgeImage().min, model.edgeImage().max));
    };
    takeAtSlider(stack[0].get());
    model.setReference();

    QPoint trial(0, 0);
    for (int k = 0; k < images; ++k) {
        TiffData *img = stack[size_t(k)].get();
        takeAtSlider(img);
        const ImageAlignModel::Comparison c = model.compare(trial, true);
        QCOMPARE(c.check, AlignCheck::Ok);
        QVERIFY2(c.shift == driftOf(k), qPrintable(QStringLiteral("image %1: (%2, %3)").arg(k).arg(c.shift.x()).arg(c.shift.y())));
        img->dx = c.shift.x();
        img->dy = c.shift.y();
        trial = c.shift;
    }
}

QTEST_GUILESS_MAIN(TestImageAlignModel)
#include "tst_imagealignmodel.moc"
