/*
 * Loads a generated sample scan of 120 I1 and 120 I0 TIFF files through a SelectDataFiles panel
 * and a LoadTiff worker running on its own thread. initTestCase builds the scan once in a
 * temporary directory. init points dataRoot at it and makes a fresh panel, thread and loader for
 * every test, and cleanup undoes this. load() takes a job from the panel and runs it on the
 * loader, giving each arriving image the energy the panel's addFile returns. The tests check
 * energies read from file names and from a reference file of angles, and whether the panel's bad
 * pixel list repairs pixel (72, 128).
 */
#include "core/globals.h"
#include "widgets/eofsetup.h"
#include "widgets/filedialog.h"
#include "image/loadtiff.h"
#include "widgets/selectdatafiles.h"
#include "image/tiffdata.h"
#include "support/imagefixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// The energies of the sample scan, as its README lists them.
QList<double> sampleEnergies()
{
    // Holds 14 + 80 + 26 = 120 energies, indexed by file number: index 13 is 8965, index 14 is
    // 8970 and index 94 is 9010.
    QList<double> e;
    for (int k = 0; k < 14; ++k)
        e << 8900 + 5.0 * k;
    for (int k = 0; k < 80; ++k)
        e << 8970 + 0.5 * k;
    for (int k = 0; k < 26; ++k)
        e << 9010 + 3.6 * k;
    return e;
}

struct Listed {
    // Position of the file in the full, name-sorted sample of 120, which the tests use to index
    // sampleEnergies.
    int fNo;
    double energy;
    double hotPixel; // (72, 128): 65535 in every file, listed as bad
};

} // namespace

// The sample scan loaded through a file panel and the loader, as the main
// window does it: every image gets its energy from the panel as it arrives.
class TestSampleStack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void energiesFromTheNames_data();
    void energiesFromTheNames();
    void energiesFromAReferenceFile();
    void panelBadPixelListReachesTheImages_data();
    void panelBadPixelListReachesTheImages();

private:
    // Loads the files with the panel's options and lists every image in the panel.
    QList<Listed> load(const QStringList &files);

    QTemporaryDir m_dir;
    QString m_sample;
    QStringList m_i1;
    QStringList m_i0;
    QString m_oldRoot;
    SelectDataFiles *m_panel = nullptr;
    QThread *m_thread = nullptr;
    LoadTiff *m_loader = nullptr;
};

void TestSampleStack::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_sample = m_dir.filePath(QStringLiteral("sample"));
    QProcess tool;
    tool.start(QStringLiteral(MAKE_SAMPLE), {m_sample});
    // A generator that runs longer than 60 s or exits non-zero fails the whole test case.
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    const QDir dir(m_sample);
    for (const QString &f : dir.entryList({QStringLiteral("x_*.tif")}, QDir::Files, QDir::Name))
        m_i1 << dir.filePath(f);
    for (const QString &f : dir.entryList({QStringLiteral("i0_*.tif")}, QDir::Files, QDir::Name))
        m_i0 << dir.filePath(f);
    // Both counts must match the 120 energies of sampleEnergies.
    QCOMPARE(m_i1.size(), 120);
    QCOMPARE(m_i0.size(), 120);
}

void TestSampleStack::init()
{
    m_oldRoot = dataRoot;
    dataRoot = m_sample;
    m_panel = new SelectDataFiles;
    m_thread = new QThread;
    m_loader = new LoadTiff;
    // The loader lives on m_thread, so loadTiffs runs there and its signals reach the lambdas in
    // load() as queued calls.
    m_loader->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
}

void TestSampleStack::cleanup()
{
    // Stops the thread and waits for it before the loader is deleted, so no loader slot can still
    // be running.
    m_thread->quit();
    m_thread->wait();
    delete m_loader;
    delete m_thread;
    delete m_panel;
    dataRoot = m_oldRoot;
}

QList<Listed> TestSampleStack::load(const QStringList &files)
{
    QList<Listed> listed;
    bool finished = false;
    QObject receiver;
    // The local receiver disconnects both lambdas when load returns. They capture locals by
    // reference, and each one takes ownership of the TiffData and frees it after reading it.
    connect(m_loader, &LoadTiff::loaded, &receiver, [&](TiffData *data, int fNo, int totalFiles, bool, quint64) {
        const std::unique_ptr<TiffData> image(data);
        image->energy = m_panel->addFile(image->fileName, fNo, totalFiles);
        listed << Listed{fNo, image->energy, image->value(72, 128)};
    });
    connect(m_loader, &LoadTiff::finishLoadFiles, &receiver, [&] { finished = true; });
    LoadJob job = m_panel->loadJob(files);
    job.loadCmdId = LOAD_I1_FILES;
    job.serial = 1;
    // Runs loadTiffs in the loader's thread with a copy of the job.
    QMetaObject::invokeMethod(m_loader, [this, job] { m_loader->loadTiffs(job); });
    // After 60 s this only warns and returns the images that have arrived, so the size checks in
    // the callers fail.
    if (!QTest::qWaitFor([&] { return finished; }, 60000))
        qWarning("the loader did not finish");
    return listed;
}

void TestSampleStack::energiesFromTheNames_data()
{
    QTest::addColumn<bool>("i0");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("cutFirst");
    QTest::addColumn<int>("cutLast");
    QTest::newRow("I1, every file") << false << 1 << 0 << 0;
    QTest::newRow("I0, every file") << true << 1 << 0 << 0;
    QTest::newRow("I1, every third, cut at both ends") << false << 3 << 5 << 7;
}

void TestSampleStack::energiesFromTheNames()
{
    QFETCH(bool, i0);
    QFETCH(int, skip);
    QFETCH(int, cutFirst);
    QFETCH(int, cutLast);
    // The names carry the energy as "8979_50eV": the fourth preset.
    m_panel->eofSetup()->PatternList->setCurrentIndex(3);
    m_panel->setSkip(skip);
    m_panel->setCutF(cutFirst);
    m_panel->setCutL(cutLast);

    const QList<Listed> listed = load(i0 ? m_i0 : m_i1);
    const QList<double> energies = sampleEnergies();
    QList<int> expectedNos;
    // For skip 3 and cuts 5 and 7, k runs 5, 8, …, 110, which gives 36 files.
    for (int k = cutFirst; k < 120 - cutLast; k += skip)
        expectedNos << k;
    QCOMPARE(listed.size(), expectedNos.size());
    for (qsizetype k = 0; k < listed.size(); ++k) {
        QCOMPARE(listed[k].fNo, expectedNos[k]);
        QCOMPARE(listed[k].energy, energies[listed[k].fNo]);
        QCOMPARE(m_panel->Selected->itemData(int(k)).toDouble(), listed[k].energy);
    }
    QCOMPARE(m_panel->Count->text(), QString::number(expectedNos.size()));
}

void TestSampleStack::energiesFromAReferenceFile()
{
    // The monochromator angles of the scan, one per image, after a title line.
    const QString ref = m_dir.filePath(QStringLiteral("angles.dat"));
    QByteArray angles = "angles of the sample scan\n";
    for (double e : sampleEnergies())
        angles += QByteArray::number(braggAngle(e, Units::defaultD), 'g', 17) + "\n";
    QVERIFY(fixtures::writeFile(ref, angles));
    m_panel->setEngByRef(ref);
    // Cutting the first 100 files leaves files 100 to 119.
    m_panel->setCutF(100);

    const QList<Listed> listed = load(m_i1);
    QCOMPARE(listed.size(), 20);
    const QList<double> energies = sampleEnergies();
    for (const Listed &l : listed)
        QVERIFY2(qAbs(l.energy - energies[l.fNo]) < 1e-6, qPrintable(QString::number(l.fNo)));
}

void TestSampleStack::panelBadPixelListReachesTheImages_data()
{
    QTest::addColumn<bool>("useList");
    QTest::addColumn<bool>("repaired");
    QTest::newRow("list in use") << true << true;
    QTest::newRow("list switched off") << false << false;
}

void TestSampleStack::panelBadPixelListReachesTheImages()
{
    QFETCH(bool, useList);
    QFETCH(bool, repaired);
    SelectDataFilesAdditionalSetup *a = m_panel->additionalSetup();
    // Emitting fileSelected stands in for choosing the list in the dialog. The list holds 10
    // points.
    emit a->errPsDialog()->fileSelected(m_sample + QStringLiteral("/badpixels.txt"));
    QCOMPARE(m_panel->errPoints().points().size(), 10);
    a->UseErrPs->setChecked(useList);
    // Only files 118 and 119 are loaded.
    m_panel->setCutF(118);

    const QList<Listed> listed = load(m_i1);
    QCOMPARE(listed.size(), 2);
    for (const Listed &l : listed)
        QCOMPARE(l.hotPixel < 65535, repaired);
}

QTEST_MAIN(TestSampleStack)
#include "tst_samplestack.moc"
