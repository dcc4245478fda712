#include "image/energyrule.h"
#include "image/errpoints.h"
#include "image/loadtiff.h"
#include "image/tiffdata.h"
#include "spectrum/victline.h"
#include "spectrum/xafsspectrum.h"
#include "stack/darkfiles.h"
#include "stack/imagestack.h"
#include "stack/stackspectra.h"
#include "support/messagecapture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// A region of the sample scan as its README states it.
struct Region {
    QPoint point; // inside the region, a 21 x 21 bin away from its border
    double edge;  // eV
    double jump;
};

// One series read by its own loader thread, each image taking its energy from
// its name as it arrives, as the main window takes them.
class SeriesLoad
{
public:
    SeriesLoad(ImageStack &stack, const QStringList &files, const ErrPoints &list)
    {
        rule_.method = EnergyRule::ByName;
        rule_.pattern = QStringLiteral("\\d\\d\\d\\d_\\d\\deV");
        loader_ = new LoadTiff;
        loader_->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::finished, loader_, &QObject::deleteLater);
        QObject::connect(loader_, &LoadTiff::loaded, &receiver_,
                         [this, &stack](TiffData *data, int fNo, int total, bool, quint64 serial) {
                             if (serial != 1) {
                                 delete data;
                                 return;
                             }
                             data->energy = rule_.energyOfFile(data->fileName, fNo, total);
                             stack.append(data);
                         });
        QObject::connect(loader_, &LoadTiff::finishLoadFiles, &receiver_, [this] { finished_ = true; });
        thread_.start();
        LoadJob job;
        job.files = files;
        job.errPs = list;
        job.loadCmdId = LOAD_I1_FILES;
        job.serial = 1;
        loader_->loadTiffs(job);
    }

    ~SeriesLoad()
    {
        thread_.quit();
        thread_.wait();
    }

    bool finished() const { return finished_; }

private:
    EnergyRule rule_;
    QThread thread_;
    QObject receiver_;
    LoadTiff *loader_;
    bool finished_ = false;
};

} // namespace

Q_DECLARE_METATYPE(Region)

// The sample scan through the real loader threads into two stacks; the
// spectrum of a bin in each region, normalised, finds the region's edge.
class TestStackSample : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    ImageStack i1_;
    ImageStack i0_;
    std::unique_ptr<TiffData> dark_;
    ErrPoints oldGlobal_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        const QString sample = dir_.filePath(QStringLiteral("sample"));
        QProcess tool;
        tool.start(QStringLiteral(MAKE_SAMPLE), {sample});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        const QDir folder(sample);
        QStringList i1Files, i0Files;
        for (const QString &f : folder.entryList({QStringLiteral("x_*.tif")}, QDir::Files, QDir::Name))
            i1Files << folder.filePath(f);
        for (const QString &f : folder.entryList({QStringLiteral("i0_*.tif")}, QDir::Files, QDir::Name))
            i0Files << folder.filePath(f);

        // The list of the "ErrPoints" setting, applied to every series and the dark image.
        ErrPoints list;
        QVERIFY(list.load(folder.filePath(QStringLiteral("badpixels.txt")), false));
        list.use = true;
        oldGlobal_ = globalErrPoints;
        globalErrPoints = list;
        dark_ = loadDarkImage(folder.filePath(QStringLiteral("dark.tif")));
        QVERIFY(dark_);

        const MessageCapture quiet; // the loaders' progress lines
        const SeriesLoad i1(i1_, i1Files, list);
        const SeriesLoad i0(i0_, i0Files, list);
        QVERIFY(QTest::qWaitFor([&] { return i1.finished() && i0.finished(); }, 120000));
        QCOMPARE(i1_.size(), qsizetype(120));
        QCOMPARE(i0_.size(), qsizetype(120));
    }

    void cleanupTestCase()
    {
        globalErrPoints = oldGlobal_;
    }

    void edgeOfEachRegion_data()
    {
        QTest::addColumn<Region>("region");
        QTest::newRow("A") << Region{{72, 128}, 8979.0, 1.0};
        QTest::newRow("B") << Region{{180, 75}, 8984.0, 0.6};
        QTest::newRow("C") << Region{{180, 185}, 8981.5, 0.3};
    }

    void edgeOfEachRegion()
    {
        QFETCH(Region, region);
        SpectrumSettings s;
        s.i1ExpTimeMs = i1_.first()->exposureMs;
        s.i0ExpTimeMs = i0_.first()->exposureMs;
        s.darkExpTimeMs = darkExpTimeText(*dark_).toDouble();
        s.darkImage = dark_.get();
        s.imageW = i1_.first()->width;
        s.imageH = i1_.first()->height;
        const StackSpectra engine(i1_, i0_, s);
        const Spectrum mut = engine.spectrumAt(region.point.x(), region.point.y(), 10, 10);
        QCOMPARE(mut.points.size(), qsizetype(120));
        // Cu K suggested, with background windows 30 eV from the edge: the
        // sample's step is an arctangent, whose tails (1.5 / (pi dE)) reach
        // into the default 10 eV windows and pull the fitted jump 6 to 7 % low.
        SuggestElm cuK;
        cuK.use = true;
        cuK.edgeEV = 8979;
        cuK.preEnd = -30;
        cuK.postStart = 30;
        const XafsSpectrum xs(mut, QStringLiteral("body-show"), VictLine::Straight, VictLine::Straight, 0, cuK);
        QVERIFY2(std::abs(xs.midx - region.edge) <= 0.5, qPrintable(QString::number(xs.midx)));
        QVERIFY2(std::abs(xs.dMut - region.jump) <= 0.05 * region.jump, qPrintable(QString::number(xs.dMut)));
    }
};

QTEST_GUILESS_MAIN(TestStackSample)
#include "tst_stacksample.moc"
