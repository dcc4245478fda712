/*
 * Checks ImageStack, which keeps images in load order beside an index sorted by energy.
 * loadIndexByEnergy maps an energy rank to a load index, byEnergy and energyByEnergy read through
 * it, and bracket finds the neighbouring pair of ranks around an energy. The tests cover tie and
 * NaN ordering, rebuilding after energies change, bracketing against the linear walkedPair,
 * handing images out with release, borrowed copies that delete nothing, and the stack's exposure.
 */
#include "stack/imagestack.h"
#include "stackfixtures.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The bracketing pair as a plain walk over the energies in ascending order.
ImageStack::Pair walkedPair(const QList<double> &ascending, double e)
{
    // Needs at least two energies, as it returns two neighbouring ranks.
    const qsizetype n = ascending.size();
    if (std::isnan(e) || e < ascending.first())
        return {0, 1};
    if (e >= ascending.last())
        return {n - 2, n - 1};
    qsizetype lo = 0;
    // Stops at the first rank whose successor is above e, so equal energies pass to the later
    // pair: over 8980, 8990, 8995, 8995, 9000, 9010, e = 8995 gives {3, 4}.
    while (!(e < ascending[lo + 1]))
        ++lo;
    return {lo, lo + 1};
}

} // namespace

class TestImageStack : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheEnergyOrder_data()
    {
        QTest::addColumn<QList<double>>("loaded");
        QTest::addColumn<QList<int>>("byEnergy"); // load indices in ascending energy
        QTest::newRow("ascending") << QList<double>{1, 2, 3} << QList<int>{0, 1, 2};
        QTest::newRow("descending") << QList<double>{3, 2, 1} << QList<int>{2, 1, 0};
        QTest::newRow("mixed") << QList<double>{5, 1, 4, 2} << QList<int>{1, 3, 2, 0};
        // Equal energies keep their load order: the two 1s (loads 1 and 3) come first, then the
        // two 2s (loads 0 and 2).
        QTest::newRow("equal energies in load order") << QList<double>{2, 1, 2, 1} << QList<int>{1, 3, 0, 2};
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // NaN energies sort after every number, and among themselves in load order.
        QTest::newRow("NaN last") << QList<double>{nan, 3, nan, 1} << QList<int>{3, 1, 0, 2};
    }

    void keepsTheEnergyOrder()
    {
        QFETCH(QList<double>, loaded);
        QFETCH(QList<int>, byEnergy);
        ImageStack stack;
        for (double e : loaded)
            stack.append(newImage(1, 1, e, [](int, int) { return 0; }));
        // A null image is ignored: the size stays that of the loaded list.
        stack.append(nullptr);
        QCOMPARE(stack.size(), loaded.size());
        for (qsizetype k = 0; k < byEnergy.size(); ++k) {
            QCOMPARE(stack.loadIndexByEnergy(k), qsizetype(byEnergy[k]));
            QCOMPARE(stack.byEnergy(k), stack.at(byEnergy[k]));
        }
        // The same order when rebuilt after the energies changed in place.
        for (TiffData *img : stack)
            img->energy = -img->energy;
        // energiesChanged re-sorts after the energies were negated in place; NaN stays NaN and
        // stays last.
        stack.energiesChanged();
        for (qsizetype k = 0; k < stack.size(); ++k) {
            const double e = stack.byEnergy(k)->energy;
            // energyByEnergy reads the same energy as the image at that rank, or both are NaN.
            QVERIFY(e == stack.energyByEnergy(k) || std::isnan(e));
            if (k > 0) {
                const double before = stack.energyByEnergy(k - 1);
                QVERIFY(before <= e || std::isnan(e));
            }
        }
        stack.clear();
        QVERIFY(stack.isEmpty());
    }

    // The pair is the one a binary search over the ascending energies finds.
    void bracketsLikeTheSearch()
    {
        ImageStack stack;
        const QList<double> loaded{9000, 8990, 8995, 8995, 9010, 8980};
        for (double e : loaded)
            stack.append(newImage(1, 1, e, [](int, int) { return 0; }));
        QList<double> ascending;
        for (qsizetype k = 0; k < stack.size(); ++k)
            ascending << stack.energyByEnergy(k);
        QVERIFY(std::is_sorted(ascending.cbegin(), ascending.cend()));
        // Steps of 0.5 eV from below 8980 to above 9010 cross every energy, the tied 8995 pair
        // included.
        for (double e = 8970; e <= 9020; e += 0.5) {
            const ImageStack::Pair got = stack.bracket(e);
            const ImageStack::Pair want = walkedPair(ascending, e);
            QVERIFY2(got.lo == want.lo && got.hi == want.hi, qPrintable(QString::number(e)));
            // Starting from any pair, the walk finds the same one.
            for (qsizetype lo = -1; lo < stack.size(); ++lo) {
                const ImageStack::Pair walked = stack.bracket(e, {lo, lo + 1});
                QVERIFY2(walked.lo == want.lo && walked.hi == want.hi, qPrintable(QString::number(e)));
            }
        }
        // A NaN energy gets the first pair, as walkedPair gives it.
        const ImageStack::Pair nanPair = stack.bracket(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(nanPair.lo, qsizetype(0));
        QCOMPARE(nanPair.hi, qsizetype(1));
    }

    // Released images leave the stack whole and in load order, and the stack
    // takes new ones afresh.
    void releaseGivesTheImagesUp()
    {
        ImageStack stack;
        for (double e : {3.0, 1.0, 2.0})
            stack.append(newImage(1, 1, e, [](int, int) { return 0; }));
        const QList<TiffData *> loaded = stack.images();
        // release hands back the images in load order and empties the stack; the test deletes them
        // at the end.
        QList<TiffData *> released = stack.release();
        QCOMPARE(released, loaded);
        QVERIFY(stack.isEmpty());
        stack.append(newImage(1, 1, 5, [](int, int) { return 0; }));
        stack.append(newImage(1, 1, 4, [](int, int) { return 0; }));
        // Appends after release build a fresh order: 4 eV, loaded second, is rank 0.
        QCOMPARE(stack.energyByEnergy(0), 4.0);
        QCOMPARE(stack.loadIndexByEnergy(0), qsizetype(1));
        qDeleteAll(released);
    }

    // A borrowed copy keeps the images and their energy order while the
    // stack it came from grows and is emptied, and deletes none of them.
    void borrowedCopyStaysAsItWas()
    {
        ImageStack stack;
        for (double e : {3.0, 1.0, 2.0})
            stack.append(newImage(1, 1, e, [](int, int) { return 0; }));
        const QList<TiffData *> loaded = stack.images();
        // The copy is taken before the 0.5 eV image joins the stack, so its list and order stay
        // those of the first three images.
        std::unique_ptr<ImageStack> copy = stack.borrowedCopy();
        stack.append(newImage(1, 1, 0.5, [](int, int) { return 0; }));
        QCOMPARE(copy->images(), loaded);
        QCOMPARE(copy->energyByEnergy(0), 1.0);
        QCOMPARE(copy->loadIndexByEnergy(0), qsizetype(1));
        QList<TiffData *> released = stack.release();
        copy->clear();
        copy.reset();
        // Still alive: the address sanitizer would report a double delete.
        qDeleteAll(released);
    }

    void exposureOfTheStack_data()
    {
        QTest::addColumn<QList<double>>("exposures");
        QTest::addColumn<double>("ms");
        QTest::addColumn<bool>("common");
        QTest::newRow("one image") << QList<double>{50} << 50.0 << true;
        QTest::newRow("all alike") << QList<double>{20, 20, 20} << 20.0 << true;
        QTest::newRow("a later one differs") << QList<double>{20, 20, 30} << 20.0 << false;
    }

    void exposureOfTheStack()
    {
        QFETCH(QList<double>, exposures);
        QFETCH(double, ms);
        QFETCH(bool, common);
        ImageStack stack;
        for (double t : exposures) {
            TiffData *img = newImage(1, 1, 9000, [](int, int) { return 0; });
            img->exposureMs = t;
            stack.append(img);
        }
        // ms is the first image's exposure, and common says whether all images share it: 20, 20,
        // 30 gives 20 and false.
        QCOMPARE(stack.exposure().ms, ms);
        QCOMPARE(stack.exposure().common, common);
    }
};

QTEST_GUILESS_MAIN(TestImageStack)
#include "tst_imagestack.moc"
