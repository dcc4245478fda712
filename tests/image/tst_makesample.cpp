/*
 * Runs the sample-making tool once into a temporary folder, then checks what it wrote: 120 x_
 * frames and 120 i0_ frames, a dark frame and a bad-pixel list, with their energies, sizes and
 * exposures. It also checks that dark-corrected absorption at chosen pixels follows the edge-step
 * model in mut(). initTestCase fills the two name-sorted file lists that every later data test
 * reads through load(). The argument tests start the tool, and the edge-table helper when it is
 * built, in empty working folders. They check exit codes, which stream carries the usage line, and
 * that nothing is left behind.
 */
#include "image/errpoints.h"
#include "image/tiffdata.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The model of the sample's README: mu t at energy e in a region.
struct Region {
    QPoint centre; // a good pixel well inside
    // Energy at the middle of the step: at e == edge the arctangent is 0 and the step adds jump /
    // 2.
    double edge;
    // Height of the step: the arctangent term rises from near 0 well below edge to near jump well
    // above it.
    double jump;
    // Scale of the term that falls as the inverse cube of energy; at e = 8980 that term equals
    // base.
    double base;
};

// Model value at energy e: a constant 0.1, a falling power-law term and an arctangent step. For
// region A at e = 8979, the step gives 1.0 × 0.5 and the power term gives 0.3 × (8979/8980)^-3 ≈
// 0.3001, for a total of about 0.900.
double mut(const Region &r, double e)
{
    // A region with no step is the no-sample case: only the constant remains, with no power-law
    // term either.
    if (r.jump == 0)
        return 0.1;
    return 0.1 + r.base * std::pow(e / 8980.0, -3.0) + r.jump * (0.5 + std::atan((e - r.edge) / 1.5) / M_PI);
}

double energyOfName(const QString &name)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\d\\d\\d\\d_\\d\\deV")).match(name);
    return m.hasMatch() ? m.captured().replace(u'_', u'.').remove(QStringLiteral("eV")).toDouble() : -1;
}

} // namespace

// Declared before the test functions that fetch it: QFETCH needs the type known.
Q_DECLARE_METATYPE(Region)

class TestMakeSample : public QObject
{
    Q_OBJECT

private:
    // Owns the tool's output for the whole run; the file lists below hold paths relative to it.
    QTemporaryDir dir;
    // Names of the x_ frames, sorted by name and prefixed with sample/; filesAndEnergies checks
    // that this order is also rising energy.
    QStringList i1Files;
    // The i0_ frames in the same order, so index k in both lists names the same energy.
    QStringList i0Files;

    // Loads one frame from a path relative to dir, or returns nullptr if loading fails. A local
    // ErrPoints is passed, so the record does not read globalErrPoints, the default list that
    // freshRecord shows.
    std::unique_ptr<TiffData> load(const QString &name)
    {
        auto img = std::make_unique<TiffData>();
        ErrPoints none;
        return img->load(dir.filePath(name), &none, 0) ? std::move(img) : nullptr;
    }

private slots:
    // Qt Test runs this before every other slot, and each of those depends on the lists filled
    // here.
    void initTestCase()
    {
        QProcess tool;
        tool.start(QStringLiteral(MAKE_SAMPLE), {dir.filePath(QStringLiteral("sample"))});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        QVERIFY(dir.isValid());
        QDir sample(dir.filePath(QStringLiteral("sample")));
        // The energies in the names all have four whole digits, so sorting by name also sorts by
        // energy.
        i1Files = sample.entryList({QStringLiteral("x_*.tif")}, QDir::Files, QDir::Name);
        i0Files = sample.entryList({QStringLiteral("i0_*.tif")}, QDir::Files, QDir::Name);
        // The prefix makes each entry relative to dir, as load() and dir.filePath() expect.
        for (QString &f : i1Files)
            f.prepend(QStringLiteral("sample/"));
        for (QString &f : i0Files)
            f.prepend(QStringLiteral("sample/"));
    }

    void filesAndEnergies()
    {
        QCOMPARE(i1Files.size(), 120);
        QCOMPARE(i0Files.size(), 120);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("sample/dark.tif"))));
        double previous = 0;
        for (qsizetype k = 0; k < i1Files.size(); ++k) {
            const double e = energyOfName(i1Files[k]);
            QVERIFY2(e > previous, qPrintable(i1Files[k]));
            // The i0 frame at the same index must name the same energy.
            QCOMPARE(energyOfName(i0Files[k]), e);
            // Index k carries the suffix k + 1 padded to four digits, so the first file ends in
            // _0001.tif.
            QVERIFY(i1Files[k].endsWith(QStringLiteral("_%1.tif").arg(k + 1, 4, 10, QChar(u'0'))));
            previous = e;
        }
        QCOMPARE(energyOfName(i1Files.first()), 8900.0);
        QCOMPARE(energyOfName(i1Files.last()), 9100.0);
        // A fixed name pins the decimal part of the format, which energyOfName turns into 8979.5.
        QVERIFY(i1Files.contains(QStringLiteral("sample/x_8979_50eV_0034.tif")));
    }

    void imagesAndExposures()
    {
        const auto i1 = load(i1Files.first());
        const auto i0 = load(i0Files.first());
        const auto dark = load(QStringLiteral("sample/dark.tif"));
        QVERIFY(i1 && i0 && dark);
        for (const TiffData *img : {i1.get(), i0.get(), dark.get()}) {
            QCOMPARE(img->width, 256);
            QCOMPARE(img->height, 256);
            QCOMPARE(img->kind, TiffData::Tiff16);
        }
        // These exposures of 50, 20 and 100 ms are the factors edgeJumps uses to scale the dark
        // frame.
        QCOMPARE(float(i1->exposureMs), 50.0f);
        QCOMPARE(float(i0->exposureMs), 20.0f);
        QCOMPARE(float(dark->exposureMs), 100.0f);
    }

    void badPixels()
    {
        ErrPoints list;
        QVERIFY(list.load(dir.filePath(QStringLiteral("sample/badpixels.txt")), false));
        QCOMPARE(list.sizeW, 256);
        QCOMPARE(list.sizeH, 256);
        QCOMPARE(list.points().size(), 10);
        // Frame 40 is read without repair: each listed pixel must be stuck at 0 or at the 16-bit
        // maximum.
        const auto i1 = load(i1Files.at(40));
        for (const QPoint &p : list.points()) {
            const double v = i1->value(p.x(), p.y());
            QVERIFY(v == 0 || v == 65535);
        }
        // With use set, loading through the list replaces each listed pixel, so none is left at
        // either extreme.
        list.use = true;
        TiffData repaired;
        QVERIFY(repaired.load(dir.filePath(i1Files.at(40)), &list, 0));
        for (const QPoint &p : list.points()) {
            const double v = repaired.value(p.x(), p.y());
            QVERIFY(v > 0 && v < 65535);
        }
    }

    // The dark-corrected absorption follows the README's model in each region.
    void edgeJumps_data()
    {
        QTest::addColumn<Region>("region");
        QTest::newRow("A") << Region{{60, 128}, 8979.0, 1.0, 0.3};
        QTest::newRow("B") << Region{{190, 60}, 8984.0, 0.6, 0.2};
        QTest::newRow("C") << Region{{190, 170}, 8981.5, 0.3, 0.4};
        // Jump 0 makes mut() return the constant 0.1 at every energy.
        QTest::newRow("no sample") << Region{{120, 20}, 0, 0, 0};
    }

    void edgeJumps()
    {
        QFETCH(Region, region);
        const auto dark = load(QStringLiteral("sample/dark.tif"));
        const int x = region.centre.x(), y = region.centre.y();
        // Half widths 2 and 2 make boxSum cover the 5 by 5 block around the centre.
        const double darkBox = dark->boxSum(x, y, 2, 2);
        const auto absorption = [&](qsizetype k) {
            const auto i1 = load(i1Files.at(k));
            const auto i0 = load(i0Files.at(k));
            // The dark frame was taken at 100 ms, so it is scaled by 50/100 for x_ frames and by
            // 20/100 for i0_ frames before subtraction.
            const double s1 = i1->boxSum(x, y, 2, 2) - darkBox * 50 / 100;
            const double s0 = i0->boxSum(x, y, 2, 2) - darkBox * 20 / 100;
            // If both frames collect the same counts per millisecond, log(s0/s1) equals mu t plus
            // log(20/50). Subtracting that term leaves mu t, so a pixel with no absorption gives
            // 0.
            return std::log(s0 / s1) - std::log(20.0 / 50.0);
        };
        // The two ends of the scan and one frame between them must each lie within 0.01 of the
        // model.
        for (qsizetype k : {qsizetype(0), qsizetype(50), qsizetype(119)}) {
            const double e = energyOfName(i1Files.at(k));
            QVERIFY2(std::abs(absorption(k) - mut(region, e)) < 0.01,
                     qPrintable(QStringLiteral("%1 eV: %2 against %3").arg(e).arg(absorption(k)).arg(mut(region, e))));
        }
    }

    // Options are never taken for the output name, by this tool or the
    // other helper that writes to a name it is given: nothing is written,
    // in the working folder or anywhere, and the exit status says how it
    // went.
    void arguments_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("usageOn"); // "out" or "err"
        const QString sample = QStringLiteral(MAKE_SAMPLE);
        // Asking for help exits 0 with usage on standard output; misuse exits 2 with usage on
        // standard error.
        QTest::newRow("--help") << sample << QStringList{"--help"} << 0 << "out";
        QTest::newRow("-h") << sample << QStringList{"-h"} << 0 << "out";
        QTest::newRow("-h after a folder") << sample << QStringList{"sample", "-h"} << 0 << "out";
        QTest::newRow("unknown option") << sample << QStringList{"--seed=3"} << 2 << "err";
        QTest::newRow("unknown option after a folder") << sample << QStringList{"sample", "-x"} << 2 << "err";
        QTest::newRow("no folder") << sample << QStringList{} << 2 << "err";
        QTest::newRow("two folders") << sample << QStringList{"a", "b"} << 2 << "err";
        // -- ends the options, so with nothing after it there is still no folder.
        QTest::newRow("-- alone") << sample << QStringList{"--"} << 2 << "err";
#ifdef GEN_VICTOREEN
        const QString victoreen = QStringLiteral(GEN_VICTOREEN);
        QTest::newRow("edge table --help") << victoreen << QStringList{"--help"} << 0 << "out";
        QTest::newRow("edge table unknown option") << victoreen << QStringList{"-o"} << 2 << "err";
        QTest::newRow("edge table two files") << victoreen << QStringList{"a", "b"} << 2 << "err";
#endif
    }

    void arguments()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, usageOn);
        // An empty working folder lets the final check see anything the tool creates relative to
        // it, such as the sample folder named in some rows.
        QTemporaryDir work;
        QVERIFY(work.isValid());
        QProcess process;
        process.setWorkingDirectory(work.path());
        process.start(tool, args);
        QVERIFY(process.waitForFinished(60000));
        // NormalExit rules out a crash before the exit code is compared.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        const QByteArray out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        // The usage line names the program by its file name alone, so the path is stripped from
        // tool.
        QVERIFY((usageOn == "out" ? out : err).contains("usage: " + QFileInfo(tool).fileName().toUtf8()));
        // Hidden is included so that dot files count as leftovers too.
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // A folder whose name starts with "-" is named after "--".
    void folderNamedLikeAnOption()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        QProcess tool;
        tool.setWorkingDirectory(work.path());
        // After --, -out is taken as the folder name and is created inside the working folder.
        tool.start(QStringLiteral(MAKE_SAMPLE), {QStringLiteral("--"), QStringLiteral("-out")});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        // The full set of 120 x_ frames shows the run wrote its whole output there.
        QCOMPARE(QDir(work.filePath(QStringLiteral("-out"))).entryList({QStringLiteral("x_*.tif")}).size(), 120);
    }
};

// Expands to a main() that creates a non-GUI application object and runs every slot of
// TestMakeSample.
QTEST_GUILESS_MAIN(TestMakeSample)
#include "tst_makesample.moc"
