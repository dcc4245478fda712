#include "batch/patternfiles.h"
#include "core/memorybudget.h"
#include "core/textfile.h"
#include "core/textitems.h"
#include "image/loadtiff.h"
#include "image/tiffdata.h"
#include "image/tiffwriter.h"
#include "support/datalimit.h"
#include "support/fakewalkclock.h"
#include "support/imagefixtures.h"
#include "support/messagecapture.h"
#include "support/patternlines.h"
#include "support/readcount.h"
#include "support/rungate.h"
#include "support/trybounds.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The names the file readers opened while a hook was set, for tests that
// look at what the loader read and when.
QMutex openedMutex;
QStringList openedNames;

void recordOpen(const QString &name)
{
    const QMutexLocker lock(&openedMutex);
    openedNames << name;
}

struct Arrival {
    quint64 serial;
    int fNo;
    int totalFiles;
    bool busy;
    QString file;
    double firstPixel; // tells which file or frame it was
    bool listCleared;  // the record no longer points at the request's list
};

} // namespace

// Takes the images on the test's thread, as the main window does, and owns them.
class Receiver : public QObject
{
    Q_OBJECT

public:
    QList<Arrival> images;
    QList<QPair<int, quint64>> completions;
    // What came, in order: "image <fNo>", "sized <w> x <h>", "skipped <why> <file>".
    QStringList events;

    QList<int> fNos(quint64 serial) const
    {
        QList<int> list;
        for (const Arrival &a : images)
            if (a.serial == serial)
                list << a.fNo;
        return list;
    }

public slots:
    void onLoaded(TiffData *data, int fNo, int totalFiles, bool busy, quint64 serial)
    {
        const std::unique_ptr<TiffData> owned(data);
        images << Arrival{serial, fNo, totalFiles, busy, data->fileName, data->value(0, 0), data->errPoints == nullptr};
        events << QStringLiteral("image %1").arg(fNo);
    }
    void onFinished(EX_CMD_ID id, quint64 serial) { completions << qMakePair(int(id), serial); }
    void onSized(QSize size, quint64 serial)
    {
        events << QStringLiteral("sized %1 x %2 for %3").arg(size.width()).arg(size.height()).arg(serial);
    }
    void onSkipped(const QString &file, FileFault why, quint64 serial)
    {
        events << QStringLiteral("skipped %1 %2 for %3").arg(int(why)).arg(QFileInfo(file).fileName()).arg(serial);
    }
    void onSkippedMore(qint64 count, quint64 serial)
    {
        events << QStringLiteral("%1 more skipped for %2").arg(count).arg(serial);
    }
    void onFramesMissing(const QString &file, int present, int counted, quint64 serial)
    {
        events << QStringLiteral("%1 of %2 frames of %3 for %4")
                      .arg(present)
                      .arg(counted)
                      .arg(QFileInfo(file).fileName())
                      .arg(serial);
    }
    void onRefused(const LoadJob &job, const LoadRefusal &why)
    {
        events << QStringLiteral("refused %1 for %2").arg(int(why.why)).arg(job.serial);
        refusals << why;
        refusedFiles << job.files;
    }

public:
    QList<LoadRefusal> refusals;
    QList<QStringList> refusedFiles; // as each refused job came back
};

class TestLoadTiff : public QObject
{
    Q_OBJECT

signals:
    void sendJob(const LoadJob &job);
    void sendStop();

private:
    QTemporaryDir dir;
    QStringList tiffs; // file i: 2 x 2 pixels of value i + 1
    QThread *thread = nullptr;
    LoadTiff *loader = nullptr;
    Receiver *receiver = nullptr;
    // Walks last as long as the test says: no time passes but what looks cost.
    std::optional<FakeWalkClock> walkClock;

    QString path(const QString &name) const { return dir.filePath(name); }

    QString writeTiff(const QString &name, quint16 value)
    {
        const QString p = path(name);
        const quint16 data[4] = {value, value, value, value};
        return TiffWriter().write(p, 2, 2, data) ? p : QString();
    }

    QString writeSized(const QString &name, int w, int h)
    {
        const QString p = path(name);
        const QList<quint16> data(qsizetype(w) * h, 7);
        return TiffWriter().write(p, w, h, data.constData()) ? p : QString();
    }

    QString writeFrames(const QString &name, int frames)
    {
        fixtures::ItexSpec spec;
        spec.frames = frames;
        const QString p = path(name);
        return fixtures::writeFile(p, fixtures::itexFile(spec)) ? p : QString();
    }

    static LoadJob job(const QStringList &files, quint64 serial, EX_CMD_ID id = LOAD_I1_FILES)
    {
        LoadJob j;
        j.files = files;
        j.serial = serial;
        j.loadCmdId = id;
        return j;
    }

    // Waits for the completions; then takes what the loader still had to do
    // before it, so that a stray completion or image shows.
    bool waitForCompletions(int count)
    {
        if (!QTest::qWaitFor([&] { return receiver->completions.size() >= count; }, 20000))
            return false;
        settle();
        return true;
    }

    // Lets the loader handle every event queued for it and the receiver take
    // all it was sent. A chain of steps always has its next step queued, so
    // one still going hands on one more image at least.
    void settle()
    {
        QMetaObject::invokeMethod(loader, [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::sendPostedEvents(receiver);
    }

    // Holds the loader in its thread until the gate opens, so that the
    // requests and stops the test sends meanwhile are queued together, as if
    // sent at once, whatever the loader could have done in between.
    void holdLoader(const RunGate &gate)
    {
        QMetaObject::invokeMethod(loader, [hold = gate.hook()] { hold(0); }, Qt::QueuedConnection);
    }

    // Holds the loader in its thread once it has handed on the first image of
    // request `serial`, until the gate opens: what the test sends meanwhile
    // is queued behind the step in hand.
    void holdAfterFirstImage(const RunGate &gate, quint64 serial)
    {
        connect(
            loader, &LoadTiff::loaded, loader,
            [hold = gate.hook(), serial](TiffData *, int fNo, int, bool, quint64 s) {
                if (s == serial)
                    hold(fNo);
            },
            Qt::DirectConnection);
    }

    // Holds the loader right after the first step of a walk, the one that
    // comes after the step the request itself scheduled.
    void holdAfterFirstWalkStep(const RunGate &gate)
    {
        connect(
            loader, &LoadTiff::loadNext, loader,
            [hold = gate.hook(), steps = 0]() mutable {
                if (++steps == 2)
                    hold(0);
            },
            Qt::DirectConnection);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        for (int i = 0; i < 60; ++i)
            tiffs << writeTiff(QStringLiteral("f_%1.tif").arg(i, 2, 10, QChar(u'0')), quint16(i + 1));
    }

    void init()
    {
        walkClock.emplace(0);
        thread = new QThread;
        loader = new LoadTiff;
        loader->moveToThread(thread);
        receiver = new Receiver;
        connect(loader, &LoadTiff::loaded, receiver, &Receiver::onLoaded);
        connect(loader, &LoadTiff::finishLoadFiles, receiver, &Receiver::onFinished);
        connect(loader, &LoadTiff::sized, receiver, &Receiver::onSized);
        connect(loader, &LoadTiff::skipped, receiver, &Receiver::onSkipped);
        connect(loader, &LoadTiff::skippedMore, receiver, &Receiver::onSkippedMore);
        connect(loader, &LoadTiff::refused, receiver, &Receiver::onRefused);
        connect(loader, &LoadTiff::framesMissing, receiver, &Receiver::onFramesMissing);
        connect(this, &TestLoadTiff::sendJob, loader, &LoadTiff::loadTiffs);
        connect(this, &TestLoadTiff::sendStop, loader, &LoadTiff::stop);
        thread->start(QThread::InheritPriority);
    }

    void cleanup()
    {
        MemoryBudget::setFixedForTests(std::nullopt);
        PatternWalk::setMaxWorkForTests(std::nullopt);
        setBeforeOpenHook(nullptr);
        thread->quit();
        thread->wait();
        delete loader;
        delete thread;
        // Images still on their way are taken (and freed) by the receiver.
        QCoreApplication::sendPostedEvents(receiver);
        delete receiver;
        walkClock.reset();
    }

    // Makes `count` symbolic links in `folder` that lead to no file: links
    // that lead nowhere, or that each name themselves.
    static bool makeLinks(const QString &folder, const QString &kind, int count)
    {
        for (int i = 0; i < count; ++i) {
            const QByteArray name = QByteArrayLiteral("e_") + QByteArray::number(i).rightJustified(5, '0') + ".tif";
            const QByteArray link = QFile::encodeName(folder) + '/' + name;
            const QByteArray target = kind == QLatin1String("links to themselves") ? name : QByteArray("nowhere.tif");
            if (::symlink(target.constData(), link.constData()) != 0)
                return false;
        }
        return true;
    }

    void requestRanges_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("cutFirst");
        QTest::addColumn<int>("cutLast");
        QTest::addColumn<int>("unreadable"); // index of a file that is no image, -1 for none
        QTest::addColumn<QList<int>>("fNos");

        QTest::newRow("skip 2 from 1") << 10 << 2 << 1 << 0 << -1 << QList<int>{1, 3, 5, 7, 9};
        QTest::newRow("skip 2 from 1, 3 cut at the end") << 10 << 2 << 1 << 3 << -1 << QList<int>{1, 3, 5};
        QTest::newRow("first read before the range is tested") << 10 << 1 << 8 << 5 << -1 << QList<int>{8};
        QTest::newRow("cut first at the end") << 10 << 1 << 10 << 0 << -1 << QList<int>{};
        QTest::newRow("cut first beyond the end") << 10 << 1 << 12 << 0 << -1 << QList<int>{};
        QTest::newRow("empty list") << 0 << 1 << 0 << 0 << -1 << QList<int>{};
        QTest::newRow("skip 0 reads every file once") << 4 << 0 << 0 << 0 << -1 << QList<int>{0, 1, 2, 3};
        QTest::newRow("negative cuts mean none") << 4 << 1 << -2 << -7 << -1 << QList<int>{0, 1, 2, 3};
        QTest::newRow("huge skip") << 4 << 2147483647 << 1 << 0 << -1 << QList<int>{1};
        QTest::newRow("unreadable file in the middle") << 6 << 1 << 0 << 0 << 3 << QList<int>{0, 1, 2, 4, 5};
    }

    void requestRanges()
    {
        QFETCH(int, files);
        QFETCH(int, skip);
        QFETCH(int, cutFirst);
        QFETCH(int, cutLast);
        QFETCH(int, unreadable);
        QFETCH(QList<int>, fNos);

        QStringList list = tiffs.mid(0, files);
        if (unreadable >= 0) {
            list[unreadable] = path(QStringLiteral("broken.tif"));
            QVERIFY(fixtures::writeFile(list[unreadable], QByteArray("II*\0 this is not a TIFF")));
        }
        LoadJob j = job(list, 7, LOAD_I0_FILES);
        j.skip = skip;
        j.cutFirst = cutFirst;
        j.cutLast = cutLast;
        emit sendJob(j);
        QVERIFY(waitForCompletions(1));

        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I0_FILES, 7}}));
        QCOMPARE(receiver->fNos(7), fNos);
        for (qsizetype i = 0; i < receiver->images.size(); ++i) {
            const Arrival &a = receiver->images.at(i);
            QCOMPARE(a.totalFiles, files);
            QCOMPARE(a.firstPixel, double(a.fNo + 1));
            QCOMPARE(a.file, list.at(a.fNo));
            QCOMPARE(a.busy, i + 1 < receiver->images.size());
            QVERIFY(a.listCleared);
        }
    }

    void unreadableLastFileStillCompletes()
    {
        QStringList list = tiffs.mid(0, 3);
        list << path(QStringLiteral("missing.tif"));
        emit sendJob(job(list, 1));
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->fNos(1), (QList<int>{0, 1, 2}));
        // The loader did not know the last file would fail: no image said "done".
        QVERIFY(receiver->images.last().busy);
        QCOMPARE(receiver->completions.size(), 1);
    }

    // Each file that gives no image is reported with why, in its turn; a
    // "Live" file passed over is no fault.
    void filesGivingNoImageAreReported()
    {
        const QString broken = path(QStringLiteral("broken.tif"));
        QVERIFY(fixtures::writeFile(broken, QByteArray("II*\0 this is not a TIFF")));
        QString cut = writeSized(QStringLiteral("cut.tif"), 64, 64);
        QVERIFY(QFile::resize(cut, QFileInfo(cut).size() / 2));
        const QString live = writeTiff(QStringLiteral("Live_0001.tif"), 50);
        LoadJob j = job({tiffs[0], path(QStringLiteral("gone.tif")), path(QStringLiteral("nofolder/a.tif")), broken,
                         live, cut, tiffs[1]},
                        5);
        j.ignoreLive = true;
        const MessageCapture quiet;
        emit sendJob(j);
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->events, (QStringList{"image 0", "skipped 0 gone.tif for 5", "skipped 1 a.tif for 5",
                                                "skipped 2 broken.tif for 5", "skipped 2 cut.tif for 5",
                                                "image 6"}));
    }

    // Before the first image of a request that asks for it, the size most of
    // the files it reads share.
    void commonSizeComesFirst_data()
    {
        QTest::addColumn<QList<QSize>>("sizes"); // of the files, in order; empty: a missing file
        QTest::addColumn<int>("skip");
        QTest::addColumn<bool>("live"); // the first two files are "Live" ones, passed over
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("sized"); // empty: no report
        const QSize stray(3, 3), good(2, 2);
        QTest::newRow("stray first") << QList<QSize>{stray, good, good} << 1 << false << true << "2 x 2";
        QTest::newRow("a tie: the first size met") << QList<QSize>{stray, good} << 1 << false << true << "3 x 3";
        QTest::newRow("files not read do not count")
            << QList<QSize>{stray, stray, good, stray, good} << 2 << false << true << "2 x 2";
        QTest::newRow("Live files do not count") << QList<QSize>{stray, stray, good} << 1 << true << true << "2 x 2";
        QTest::newRow("no header read") << QList<QSize>{QSize(), QSize()} << 1 << false << true << "-1 x -1";
        QTest::newRow("not asked") << QList<QSize>{stray, good, good} << 1 << false << false << "";
    }

    void commonSizeComesFirst()
    {
        QFETCH(QList<QSize>, sizes);
        QFETCH(int, skip);
        QFETCH(bool, live);
        QFETCH(bool, asked);
        QFETCH(QString, sized);
        static int row = 0; // each row its own files
        ++row;
        QStringList files;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            const QString name = QStringLiteral("%1size%2_%3.tif").arg(live && i < 2 ? "Live" : "").arg(row).arg(i);
            files << (sizes[i].isValid() ? writeSized(name, sizes[i].width(), sizes[i].height()) : path(name));
        }
        LoadJob j = job(files, 8);
        j.skip = skip;
        j.ignoreLive = live;
        j.findCommonSize = asked;
        const MessageCapture quiet;
        emit sendJob(j);
        QVERIFY(waitForCompletions(1));
        const QStringList got = receiver->events.filter(QStringLiteral("sized"));
        QCOMPARE(got, sized.isEmpty() ? QStringList() : QStringList{QStringLiteral("sized %1 for 8").arg(sized)});
        if (!sized.isEmpty())
            QCOMPARE(receiver->events.first(), got.first());
        // Every file is still read, in its turn.
        QStringList read;
        for (qsizetype i = 0; i < sizes.size(); i += skip) {
            if (sizes[i].isValid() && !(live && i < 2))
                read << QStringLiteral("image %1").arg(i);
        }
        QCOMPARE(receiver->events.filter(QStringLiteral("image")), read);
    }

    void liveFilesArePassedOver()
    {
        const QString live = writeTiff(QStringLiteral("Live_0001.tif"), 50);
        const QString lower = writeTiff(QStringLiteral("live_0001.tif"), 60);
        // A folder named "Live..." passes over none of its files.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("LiveCell")));
        const QString inLiveFolder = writeTiff(QStringLiteral("LiveCell/cell_0001.tif"), 70);
        LoadJob j = job({tiffs[0], live, lower, inLiveFolder}, 3);
        j.ignoreLive = true;
        RunGate gate;
        holdLoader(gate);
        emit sendJob(j);
        j.ignoreLive = false;
        j.serial = 4;
        emit sendJob(j);
        gate.open();
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->fNos(3), (QList<int>{0, 2, 3}));
        QCOMPARE(receiver->fNos(4), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(receiver->images.at(1).firstPixel, 60.0);
        QCOMPARE(receiver->images.at(2).firstPixel, 70.0);
    }

    void requestsQueueBackToBack()
    {
        RunGate gate;
        holdLoader(gate);
        emit sendJob(job(tiffs.mid(0, 3), 1, LOAD_I1_FILES));
        emit sendJob(job(tiffs.mid(10, 2), 2, LOAD_I0_FILES));
        gate.open();
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I0_FILES, 2}}));
        QList<double> order;
        QList<bool> busy;
        for (const Arrival &a : receiver->images) {
            order << a.firstPixel;
            busy << a.busy;
        }
        QCOMPARE(order, (QList<double>{1, 2, 3, 11, 12}));
        QCOMPARE(busy, (QList<bool>{true, true, true, true, false}));
    }

    void directCallsFromAnotherThread()
    {
        loader->loadTiffs(job(tiffs.mid(0, 2), 9));
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->fNos(9), (QList<int>{0, 1}));
    }

    void multiFrameFileEndsItsRequest()
    {
        const QString frames = writeFrames(QStringLiteral("five.his"), 5);
        LoadJob j = job({tiffs[0], frames, tiffs[1], tiffs[2]}, 5);
        j.skip = 1;
        j.cutFirst = 1;
        MessageCapture capture;
        emit sendJob(j);
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I1_FILES, 5}}));
        QCOMPARE(receiver->fNos(5), (QList<int>{0, 1, 2, 3, 4}));
        for (const Arrival &a : receiver->images) {
            QCOMPARE(a.totalFiles, 5);
            QCOMPARE(a.file, frames);
            QCOMPARE(a.firstPixel, 100.0 * a.fNo);
        }
        QVERIFY(capture.messages().contains(
            QStringLiteral("Files after the multi-frame file \"%1\" not read: QList(\"%2\", \"%3\")")
                .arg(frames, tiffs[1], tiffs[2])));
    }

    // A file cut short (an acquisition that stopped) whose header counts far
    // more frames than it holds: the frames it holds are read, the count is
    // told before them, and what is read does not grow with the count.
    void framesPastTheEndAreNotTried_data()
    {
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("counted");
        QTest::addColumn<int>("skip");
        QTest::addColumn<QList<int>>("fNos");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("fileType");
        const QSize small(4, 3);
        QTest::newRow("3 of 2000") << 3 << 2000 << 1 << QList<int>{0, 1, 2} << small << 1;
        QTest::newRow("every second of 5 present") << 5 << 2000 << 2 << QList<int>{0, 2, 4} << small << 1;
        QTest::newRow("none present") << 0 << 2000 << 1 << QList<int>{} << small << 1;
        QTest::newRow("all present") << 4 << 4 << 1 << QList<int>{0, 1, 2, 3} << small << 1;
        // Each frame is read for the few bytes it holds, not for a buffer.
        QList<int> all;
        for (int f = 0; f < 2000; ++f)
            all << f;
        QTest::newRow("2000 frames of one pixel") << 2000 << 2000 << 1 << all << QSize(1, 1) << 3;
    }

    void framesPastTheEndAreNotTried()
    {
        QFETCH(int, present);
        QFETCH(int, counted);
        QFETCH(int, skip);
        QFETCH(QList<int>, fNos);
        QFETCH(QSize, size);
        QFETCH(int, fileType);
        fixtures::ItexSpec spec;
        spec.width = size.width();
        spec.height = size.height();
        spec.fileType = fileType;
        spec.frames = present;
        spec.frameCountField = counted;
        // A long comment: each frame tried used to read it again.
        spec.comment = "ExposureTime=0.02," + QByteArray(8000, 'c');
        const QString file = path(QStringLiteral("cut.his"));
        const QByteArray bytes = fixtures::itexFile(spec);
        QVERIFY(fixtures::writeFile(file, bytes));
        LoadJob j = job({file}, 1);
        j.skip = skip;
        const MessageCapture quiet;
        const qint64 before = bytesReadSoFar();
        if (before < 0)
            QSKIP("the system does not count what a process reads");
        emit sendJob(j);
        QVERIFY(waitForCompletions(1));
        const qint64 read = bytesReadSoFar() - before;
        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I1_FILES, 1}}));
        QCOMPARE(receiver->fNos(1), fNos);
        QStringList expected;
        if (present < counted)
            expected << QStringLiteral("%1 of %2 frames of cut.his for 1").arg(present).arg(counted);
        for (int f : fNos)
            expected << QStringLiteral("image %1").arg(f);
        QCOMPARE(receiver->events, expected);
        for (const Arrival &a : receiver->images)
            QCOMPARE(a.firstPixel, 100.0 * a.fNo);
        // The header is read a few times for the file, not once a frame: a
        // bound on the whole file read a dozen times, whatever the count.
        QVERIFY2(read <= 12 * (bytes.size() + 4096), qPrintable(QString::number(read)));
        QCOMPARE(MemoryBudget::reserved(), qint64(0));
    }

    void framesWithSkipThenAQueuedRequest()
    {
        const QString frames = writeFrames(QStringLiteral("five.his"), 5);
        LoadJob j = job({frames}, 1, LOAD_I1_FILES);
        j.skip = 2;
        RunGate gate;
        holdLoader(gate);
        emit sendJob(j);
        emit sendJob(job({tiffs[4]}, 2, LOAD_I0_FILES));
        gate.open();
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I0_FILES, 2}}));
        QCOMPARE(receiver->fNos(1), (QList<int>{0, 2, 4}));
        QCOMPARE(receiver->fNos(2), (QList<int>{0}));
        QCOMPARE(receiver->images.size(), 4);
        QVERIFY(receiver->images.at(2).busy); // the queued request is still to come
        QVERIFY(!receiver->images.at(3).busy);
    }

    void lastFrameSaysDone()
    {
        LoadJob j = job({writeFrames(QStringLiteral("three.his"), 3)}, 1);
        emit sendJob(j);
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->fNos(1), (QList<int>{0, 1, 2}));
        QVERIFY(!receiver->images.last().busy);
        QCOMPARE(receiver->completions.size(), 1);
    }

    void framesAreRepairedWithTheGlobalListOfTheRequest()
    {
        // Frame pixel (x, y) holds 100 k + 10 y + x; (1, 1) of frame 0 is 11.
        LoadJob j = job({writeFrames(QStringLiteral("two.his"), 2), tiffs[0]}, 1);
        j.errPs.addPoint({1, 1});
        j.errPs.use = true;
        j.frameErrPs.clear();
        j.frameErrPs.addPoint({0, 0});
        j.frameErrPs.use = true;
        emit sendJob(j);
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->images.size(), 2);
        QCOMPARE(receiver->images.at(0).firstPixel, std::trunc((1 + 10 + 11) / 3.0));
        QCOMPARE(receiver->images.at(1).firstPixel, std::trunc((101 + 110 + 111) / 3.0));
    }

    void requestKeepsItsOwnList()
    {
        const QString bumpy = path(QStringLiteral("bumpy.tif"));
        const quint16 data[9] = {9, 1, 1, 1, 1, 1, 1, 1, 1};
        QVERIFY(TiffWriter().write(bumpy, 3, 3, data));
        ErrPoints panelList;
        panelList.addPoint({0, 0});
        panelList.use = true;
        LoadJob j = job({bumpy}, 1);
        j.errPs = panelList;
        loader->loadTiffs(j);
        panelList.clear(); // the panel reads a new list meanwhile
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->images.at(0).firstPixel, 1.0);
    }

    void aNewRequestTakesTheGlobalListAsItStands()
    {
        const ErrPoints saved = globalErrPoints;
        globalErrPoints.clear();
        globalErrPoints.addPoint({4, 5});
        globalErrPoints.use = true;
        const LoadJob j;
        globalErrPoints = saved;
        QVERIFY(j.frameErrPs.use);
        QVERIFY(j.frameErrPs.contains(4, 5));
        QVERIFY(!j.errPs.use);
    }

    void stopRightAwayThenRestart()
    {
        RunGate gate;
        holdLoader(gate);
        emit sendJob(job(tiffs, 1));
        emit sendStop();
        emit sendJob(job(tiffs.mid(0, 10), 2));
        gate.open();
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I1_FILES, 2}}));
        QCOMPARE(receiver->fNos(2), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(receiver->images.size(), 10);
    }

    void stopDuringALoadThenRestart()
    {
        RunGate gate;
        holdAfterFirstImage(gate, 1);
        emit sendJob(job(tiffs, 1));
        QVERIFY(gate.waitForHeld(1));
        emit sendStop();
        emit sendJob(job(tiffs.mid(0, 10), 2));
        gate.open();
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I1_FILES, 2}}));
        QCOMPARE(receiver->fNos(2), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        // The old request's images all came before the new one's first.
        bool newStarted = false;
        for (const Arrival &a : receiver->images) {
            newStarted = newStarted || a.serial == 2;
            QVERIFY(!(newStarted && a.serial == 1));
        }
        QVERIFY(!receiver->fNos(1).isEmpty());
        QVERIFY(receiver->fNos(1).size() < tiffs.size());
    }

    // A stop while the headers are read drops the request: no size and no
    // image of it; the next request is sized on its own.
    void stopWhileSizingThenRestart()
    {
        const MessageCapture quiet;
        {
            const QMutexLocker lock(&openedMutex);
            openedNames.clear();
        }
        setBeforeOpenHook(&recordOpen);
        // A file that is there and gives no size: its header is opened.
        const QString missing = path(QStringLiteral("no-image.tif"));
        {
            QFile junk(missing);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            QVERIFY(junk.write("no image") > 0);
        }
        LoadJob first = job(QStringList{missing} + tiffs, 1);
        first.findCommonSize = true;
        RunGate gate;
        emit sendJob(first);
        // Held once the request has queued its first step: the stop and the
        // next request come after the first header and before the second.
        holdLoader(gate);
        QVERIFY(gate.waitForHeld(1));
        emit sendStop();
        LoadJob next = job(tiffs.mid(0, 3), 2);
        next.findCommonSize = true;
        emit sendJob(next);
        gate.open();
        QVERIFY(waitForCompletions(1));
        // The header of the first file was looked at: the reading was under way.
        setBeforeOpenHook(nullptr);
        {
            const QMutexLocker lock(&openedMutex);
            QVERIFY(openedNames.contains(missing));
        }
        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I1_FILES, 2}}));
        QCOMPARE(receiver->events, (QStringList{"sized 2 x 2 for 2", "image 0", "image 1", "image 2"}));
    }

    void stopDuringFramesThenRestart()
    {
        RunGate gate;
        holdAfterFirstImage(gate, 1);
        emit sendJob(job({writeFrames(QStringLiteral("many.his"), 100)}, 1));
        QVERIFY(gate.waitForHeld(1));
        emit sendStop();
        emit sendJob(job(tiffs.mid(0, 5), 2));
        gate.open();
        // Settled: a second chain of steps would still be reading frames.
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I1_FILES, 2}}));
        QCOMPARE(receiver->fNos(2), (QList<int>{0, 1, 2, 3, 4}));
        bool newStarted = false;
        for (const Arrival &a : receiver->images) {
            newStarted = newStarted || a.serial == 2;
            QVERIFY(!(newStarted && a.serial == 1));
        }
        QVERIFY(!receiver->fNos(1).isEmpty());
        QVERIFY(receiver->fNos(1).size() < 100);
    }

    void stopWithoutRestartReportsNothing()
    {
        RunGate gate;
        holdAfterFirstImage(gate, 1);
        emit sendJob(job(tiffs, 1));
        QVERIFY(gate.waitForHeld(1));
        emit sendStop();
        gate.open();
        settle();
        QVERIFY(receiver->completions.isEmpty());
        QVERIFY(!receiver->images.isEmpty());
        QVERIFY(receiver->images.size() < tiffs.size());

        emit sendStop(); // idle: nothing happens
        emit sendJob(job(tiffs.mid(0, 1), 2));
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I1_FILES, 2}}));
    }

    void manyRequestsOneCompletion()
    {
        RunGate gate;
        holdLoader(gate);
        for (quint64 s = 1; s <= 20; ++s)
            emit sendJob(job(tiffs.mid(int(s), 3), s));
        gate.open();
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I1_FILES, 20}}));
        QCOMPARE(receiver->images.size(), 60);
        for (qsizetype i = 0; i < receiver->images.size(); ++i)
            QCOMPARE(receiver->images.at(i).serial, quint64(i / 3 + 1));
    }

    // A pattern request is listed by the loader when its turn comes, in name
    // order, each distinct filter matched once; a folder that is not there,
    // or one where nothing matches, refuses it: no image, no end.
    void patternRequests_data()
    {
        QTest::addColumn<QString>("folder"); // under the test's folder
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("name order, a file written while held")
            << "pat" << QStringList{"p_*.tif", "P_*.TIF", "p_*.tif"}
            << QStringList{"image 0", "image 1", "image 2", "image 3"};
        QTest::newRow("no filter: every plain file") << "pat" << QStringList{}
                                                     << QStringList{"image 0", "image 1", "image 2", "image 3"};
        QTest::newRow("no folder") << "gone" << QStringList{"*.tif"} << QStringList{"refused 0 for 3"};
        QTest::newRow("nothing matches") << "pat" << QStringList{"*.his"} << QStringList{"refused 1 for 3"};
        // Refused once, before a name is matched, however often it is given.
        QTest::newRow("a filter that is no pattern")
            << "pat" << QStringList{"p_*.tif", "x[", "[", "x["} << QStringList{"refused 4 for 3"};
        // Every name would be matched against each of them.
        QStringList many{"p_*.tif"};
        for (int i = 0; i < maxPatternFilters; ++i)
            many << QStringLiteral("z%1*").arg(i, 4, 10, QChar(u'0'));
        QTest::newRow("more different filters than a load takes") << "pat" << many << QStringList{"refused 5 for 3"};
        QTest::newRow("as many different filters as a load takes")
            << "pat" << many.mid(0, maxPatternFilters) << QStringList{"image 0", "image 1", "image 2", "image 3"};
    }

    void patternRequests()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, filters);
        QFETCH(QStringList, events);
        QDir here(dir.path());
        here.mkpath(QStringLiteral("pat"));
        // Gone after each row, also one that failed.
        const auto removeFiles = qScopeGuard([this] {
            for (const char *name : {"p_a.tif", "p_b.tif", "p_c.tif", "p_d.tif"})
                QFile::remove(path(QStringLiteral("pat/") + QString::fromLatin1(name)));
        });
        for (const char *name : {"p_c.tif", "p_a.tif", "p_d.tif"})
            QVERIFY(QFile::copy(tiffs[0], path(QStringLiteral("pat/") + QString::fromLatin1(name))));
        LoadJob j = job({}, 3);
        j.ofPattern = true;
        j.folder = path(folder);
        j.filters = filters;
        j.needsFile = true;
        const MessageCapture quiet;
        RunGate gate;
        holdLoader(gate);
        emit sendJob(j);
        // Written after the request was sent: the folder is read when the
        // loader gets to the request, not when it is asked for.
        QVERIFY(QFile::copy(tiffs[1], path(QStringLiteral("pat/p_b.tif"))));
        gate.open();
        if (events.first().startsWith(QStringLiteral("refused"))) {
            QTRY_COMPARE(receiver->events, events);
            settle();
            QCOMPARE(receiver->events, events);
            QVERIFY(receiver->completions.isEmpty());
        } else {
            QVERIFY(waitForCompletions(1));
            QCOMPARE(receiver->events, events);
            QStringList names;
            for (const Arrival &a : receiver->images)
                names << QFileInfo(a.file).fileName();
            QCOMPARE(names, (QStringList{"p_a.tif", "p_b.tif", "p_c.tif", "p_d.tif"}));
        }
    }

    // A large folder is walked a step a turn: a stop and a new request sent
    // while it is walked are taken before the walk is over, which ends there;
    // whatever its entries are, also when none is a file.
    // Links whose looks are slow are taken in steps of a step's time, so a
    // folder of fewer than one step's count of them is walked in many.
    void stopReachesAWalkBetweenTwoSteps_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lookMs"); // what a look at where a link leads costs
        const int twoSteps = int(2 * PatternWalk::stepEntries + 1);
        QTest::newRow("files no filter takes") << "files" << QStringList{"nothing*"} << twoSteps << 0;
        QTest::newRow("dangling links") << "dangling links" << QStringList{"*"} << twoSteps << 0;
        QTest::newRow("folders") << "folders" << QStringList{"*"} << twoSteps << 0;
        QTest::newRow("fifos") << "fifos" << QStringList{"*"} << twoSteps << 0;
        QTest::newRow("slow dangling links") << "dangling links" << QStringList{"*"} << 200 << 4;
        QTest::newRow("slow links to themselves") << "links to themselves" << QStringList{"*"} << 200 << 4;
    }

    void stopReachesAWalkBetweenTwoSteps()
    {
        QFETCH(QString, entries);
        QFETCH(QStringList, filters);
        QFETCH(int, count);
        QFETCH(int, lookMs);
        walkClock.reset();
        walkClock.emplace(qint64(lookMs) * 1'000'000);
        QTemporaryDir walkedDir;
        const QString folder = walkedDir.path();
        if (entries.contains(QLatin1String("links"))) {
            QVERIFY(makeLinks(folder, entries, count));
        }
        for (qsizetype i = 0; !entries.contains(QLatin1String("links")) && i < count; ++i) {
            const QString name = QStringLiteral("%1/e_%2.tif").arg(folder).arg(i, 5, 10, QChar(u'0'));
            const QByteArray raw = QFile::encodeName(name);
            if (entries == "files")
                QVERIFY(QFile(name).open(QIODevice::WriteOnly));
            else if (entries == "folders")
                QVERIFY(QDir().mkpath(name));
            else
                QCOMPARE(::mkfifo(raw.constData(), 0600), 0);
        }
        LoadJob walked = job({}, 1);
        walked.ofPattern = true;
        walked.folder = folder;
        walked.filters = filters;
        walked.needsFile = true;
        RunGate gate;
        holdAfterFirstWalkStep(gate);
        const MessageCapture quiet;
        emit sendJob(walked);
        QVERIFY(gate.waitForHeld(1));
        emit sendStop();
        emit sendJob(job(tiffs.mid(0, 1), 2));
        gate.open();
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I1_FILES, 2}}));
        // Dropped before its walk was over: it found nothing to refuse.
        QCOMPARE(receiver->events, QStringList{"image 0"});
        QCOMPARE(receiver->fNos(2), QList<int>{0});
    }

    // A walk whose work reaches the bound of one request refuses the request
    // there, once: it reads nothing, and the requests behind it go on. An
    // honest filter over the same folder is not refused. The bound is taken
    // at the scale of 300 entries for 300,000: names of 255 bytes matched
    // against the costliest filters, or links that lead nowhere, each of
    // which a filter that takes every name makes the walk look at.
    void walkReachingItsBoundIsRefusedOnce_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QStringList>("costly");
        QTest::addColumn<QStringList>("honest");
        QTest::newRow("matching long names")
            << "long names" << patternlines::costliest(patternlines::Filters::ManyStars)
            << QStringList{"x_*_*.tif", "*.tif"};
        QTest::newRow("dangling links") << "dangling links" << QStringList{"*"} << QStringList{"x_*"};
    }

    void walkReachingItsBoundIsRefusedOnce()
    {
        QFETCH(QString, entries);
        QFETCH(QStringList, costly);
        QFETCH(QStringList, honest);
        QTemporaryDir walkedDir;
        const QString folder = walkedDir.path();
        if (entries == "long names") {
            QVERIFY(patternlines::writeLongNames(folder, 300, QChar(0xE9)));
        } else {
            for (int i = 0; i < 300; ++i) {
                const QByteArray link = QFile::encodeName(QStringLiteral("%1/l_%2.tif").arg(folder).arg(i));
                QCOMPARE(::symlink("nowhere.tif", link.constData()), 0);
            }
        }
        QVERIFY(QFile::copy(tiffs[0], folder + QStringLiteral("/x_0.tif")));
        PatternWalk::setMaxWorkForTests(PatternWalk::defaultMaxWork / 1000);
        const auto pattern = [&folder](const QStringList &filters, quint64 serial) {
            LoadJob j = job({}, serial);
            j.ofPattern = true;
            j.folder = folder;
            j.filters = filters;
            j.needsFile = true;
            return j;
        };
        const MessageCapture quiet;
        RunGate gate;
        holdLoader(gate);
        emit sendJob(pattern(costly, 1));
        emit sendJob(pattern(honest, 2));
        emit sendJob(job(tiffs.mid(1, 1), 3));
        gate.open();
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I1_FILES, 3}}));
        QCOMPARE(receiver->events.filter(QStringLiteral("refused")), QStringList{"refused 6 for 1"});
        QCOMPARE(receiver->events.first(), QStringLiteral("refused 6 for 1"));
        QCOMPARE(receiver->fNos(1), QList<int>{});
        // The one image among the other entries.
        QCOMPARE(receiver->fNos(2), QList<int>{0});
        QCOMPARE(receiver->fNos(3), QList<int>{0});
    }

    // What a look at where a link leads costs is known only from the time it
    // takes: a walk, a search for a file named, or the looks at the names of
    // a list (after a file that is there), whose looks at links are slow is
    // refused once its steps hold a walk's time, reads nothing, and the
    // requests behind it go on. One that ends within that time ends as it
    // would have.
    void slowLooksAreRefusedAtTheirTime_data()
    {
        // The pattern's folder, "named links" (to no file), or "a file, then
        // named links", as a list added to the series names them.
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("refusals");
        QTest::addColumn<QList<int>>("images"); // of the slow request
        const QStringList lookTime{"refused 7 for 1"};
        // 4 ms a look: 250 of them make a walk's time.
        QTest::newRow("links that lead nowhere") << "dangling links" << 400 << lookTime << QList<int>{};
        QTest::newRow("links to themselves") << "links to themselves" << 400 << lookTime << QList<int>{};
        QTest::newRow("named links") << "named links" << 400 << lookTime << QList<int>{};
        QTest::newRow("a file, then named links")
            << "a file, then named links" << 400 << QStringList{"refused 8 for 1"} << QList<int>{};
        QTest::newRow("a few links, within the time")
            << "dangling links" << 100 << QStringList{"refused 1 for 1"} << QList<int>{};
        QTest::newRow("a few named links, within the time")
            << "named links" << 100 << QStringList{"refused 2 for 1"} << QList<int>{};
        QTest::newRow("a file, then a few named links, within the time")
            << "a file, then named links" << 100 << QStringList{} << QList<int>{0};
    }

    void slowLooksAreRefusedAtTheirTime()
    {
        QFETCH(QString, entries);
        QFETCH(int, count);
        QFETCH(QStringList, refusals);
        QFETCH(QList<int>, images);
        walkClock.reset();
        walkClock.emplace(4'000'000);
        QTemporaryDir walkedDir;
        LoadJob slow = job({}, 1);
        if (entries.contains(QLatin1String("named links"))) {
            // A list added to the series needs no file; a new one does.
            slow.needsFile = entries == "named links";
            if (!slow.needsFile)
                slow.files = tiffs.mid(1, 1);
            QVERIFY(makeLinks(walkedDir.path(), QStringLiteral("dangling links"), count));
            for (int i = 0; i < count; ++i)
                slow.files << walkedDir.filePath(QStringLiteral("e_%1.tif").arg(i, 5, 10, QChar(u'0')));
        } else {
            slow.needsFile = true;
            QVERIFY(makeLinks(walkedDir.path(), entries, count));
            slow.ofPattern = true;
            slow.folder = walkedDir.path();
            slow.filters = {QStringLiteral("*")};
        }
        const MessageCapture quiet;
        RunGate gate;
        holdLoader(gate);
        emit sendJob(slow);
        emit sendJob(job(tiffs.mid(0, 1), 2));
        gate.open();
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I1_FILES, 2}}));
        QCOMPARE(receiver->events.filter(QStringLiteral("refused")), refusals);
        QCOMPARE(receiver->fNos(1), images);
        QCOMPARE(receiver->fNos(2), QList<int>{0});
        // Refused within a step's looks of the walk's time; the looks at the
        // files that are there (the request behind, a list's first) come on top.
        const qint64 lookNs = 4'000'000;
        const qint64 stepLooks = (WalkBudget::stepNs + lookNs - 1) / lookNs;
        QVERIFY2(FakeWalkClock::looks()
                     <= std::min<qint64>(count, WalkBudget::defaultWalkNs / lookNs + stepLooks) + 2,
                 qPrintable(QString::number(FakeWalkClock::looks())));
    }

    // Looks at plain names are bounded by their count, however slowly the
    // storage answers each (a network share): a list of files, of names that
    // are not there, or the files a pattern found, is taken as it would be
    // at once. Here every look that were timed would cost 4 ms, so 300 would
    // hold a walk's time.
    void slowPlainLooksAreNeverRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("refusals");
        QTest::addColumn<int>("images");
        QTest::newRow("a list of files") << "files" << QStringList{} << 300;
        QTest::newRow("the files of a pattern") << "pattern" << QStringList{} << 300;
        QTest::newRow("a list of names not there") << "gone" << QStringList{"refused 2 for 1"} << 0;
        QTest::newRow("a file, then names not there") << "a file, then gone" << QStringList{} << 1;
    }

    void slowPlainLooksAreNeverRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, refusals);
        QFETCH(int, images);
        const int count = 300;
        QTemporaryDir plainDir;
        LoadJob plain = job({}, 1);
        plain.needsFile = kind != "a file, then gone";
        if (!plain.needsFile)
            plain.files = tiffs.mid(1, 1);
        for (int i = 0; i < count; ++i) {
            const QString name = plainDir.filePath(QStringLiteral("p_%1.tif").arg(i, 3, 10, QChar(u'0')));
            if (kind == "files" || kind == "pattern")
                QVERIFY(QFile::copy(tiffs[0], name));
            plain.files << name;
        }
        if (kind == "pattern") {
            plain.files.clear();
            plain.ofPattern = true;
            plain.folder = plainDir.path();
            plain.filters = {QStringLiteral("p_*.tif")};
        }
        walkClock.reset();
        walkClock.emplace(4'000'000);
        const MessageCapture quiet;
        emit sendJob(plain);
        emit sendJob(job(tiffs.mid(0, 1), 2));
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->events.filter(QStringLiteral("refused")), refusals);
        QCOMPARE(receiver->fNos(1).size(), images);
        QCOMPARE(receiver->fNos(2), QList<int>{0});
        QCOMPARE(FakeWalkClock::looks(), qint64(0));
    }

    // A request ended by its serial (a script stopped) ends between two of
    // its steps as if its files or frames ran out there: the images it
    // handed on stay, it completes once, and the requests around it go on.
    void endRequestEndsItAlone_data()
    {
        QTest::addColumn<QString>("ended");   // what request 1 is doing when request `which` is ended
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("second");     // a second request (three files) waits behind it
        QTest::addColumn<QList<int>>("first"); // the images of request 1
        QTest::addColumn<quint64>("last");     // the serial of the one completion
        QTest::newRow("reading its files") << "files" << 1 << false << QList<int>{0} << quint64(1);
        QTest::newRow("reading its frames") << "frames" << 1 << false << QList<int>{0} << quint64(1);
        QTest::newRow("walking its folder") << "walk" << 1 << false << QList<int>{} << quint64(1);
        QTest::newRow("the request behind goes on") << "files" << 1 << true << QList<int>{0} << quint64(2);
        QList<int> all;
        for (int i = 0; i < 60; ++i)
            all << i;
        QTest::newRow("ended while it waits behind another") << "files" << 2 << true << all << quint64(2);
    }

    void endRequestEndsItAlone()
    {
        QFETCH(QString, ended);
        QFETCH(int, which);
        QFETCH(bool, second);
        QFETCH(QList<int>, first);
        QFETCH(quint64, last);
        RunGate gate;
        LoadJob j = job(tiffs, 1);
        if (ended == "frames") {
            j = job({writeFrames(QStringLiteral("many.his"), 100)}, 1);
        } else if (ended == "walk") {
            // More entries than two steps look at, each matching: read once listed.
            const QString folder = path(QStringLiteral("ended"));
            QVERIFY(QDir().mkpath(folder));
            for (qsizetype i = 0; i <= 2 * PatternWalk::stepEntries; ++i)
                QVERIFY(QFile::copy(tiffs[0], QStringLiteral("%1/e_%2.tif").arg(folder).arg(i, 5, 10, QChar(u'0'))));
            j = job({}, 1);
            j.ofPattern = true;
            j.folder = folder;
            j.filters = {QStringLiteral("e_*.tif")};
            j.needsFile = true;
        }
        if (ended == "walk")
            holdAfterFirstWalkStep(gate);
        else
            holdAfterFirstImage(gate, 1);
        emit sendJob(j);
        QVERIFY(gate.waitForHeld(1));
        if (second)
            emit sendJob(job(tiffs.mid(0, 3), 2));
        loader->endRequest(quint64(which));
        gate.open();
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I1_FILES, last}}));
        QCOMPARE(receiver->fNos(1), first);
        QCOMPARE(receiver->fNos(2), (second && which != 2 ? QList<int>{0, 1, 2} : QList<int>{}));
        QVERIFY(receiver->refusals.isEmpty());
        QCOMPARE(MemoryBudget::reserved(), qint64(0));
        // Ended once: a later request ends on its own.
        loader->endRequest(quint64(which));
        emit sendJob(job(tiffs.mid(0, 1), 3));
        QVERIFY(waitForCompletions(2));
        QCOMPARE(receiver->completions.last(), (QPair<int, quint64>{LOAD_I1_FILES, 3}));
        QCOMPARE(receiver->fNos(3), QList<int>{0});
    }

    // A request that needs a file and finds none is refused and reads
    // nothing; the requests around it run as if it had not been made.
    void requestNeedingAFileFindsNone()
    {
        QStringList missing;
        for (int i = 0; i < 600; ++i) // more than one step looks at
            missing << path(QStringLiteral("gone%1.tif").arg(i));
        LoadJob none = job(missing, 2);
        none.needsFile = true;
        LoadJob some = job(missing.mid(0, 599) + tiffs.mid(0, 1), 3);
        some.needsFile = true;
        const MessageCapture quiet;
        RunGate gate;
        holdLoader(gate);
        emit sendJob(job(tiffs.mid(0, 2), 1));
        emit sendJob(none);
        emit sendJob(some);
        gate.open();
        QVERIFY(waitForCompletions(1));
        QCOMPARE(receiver->completions, (QList<QPair<int, quint64>>{{LOAD_I1_FILES, 3}}));
        QCOMPARE(receiver->events.filter(QStringLiteral("refused")), QStringList{"refused 2 for 2"});
        QCOMPARE(receiver->fNos(1), (QList<int>{0, 1}));
        QCOMPARE(receiver->fNos(3), QList<int>{599});
        QCOMPARE(receiver->fNos(2), QList<int>{});
    }

    // Before a request reads a pixel, what its images and one display image
    // would take is compared with the memory left; a request that would not
    // fit is refused whole.
    void requestThatWouldNotFitIsRefused_data()
    {
        QTest::addColumn<QString>("files"); // "tiffs": three 2 x 2 16-bit images; "frames": 5 frames of 4 x 3
        QTest::addColumn<int>("skip");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<qint64>("freed"); // the images of the series it replaces
        QTest::addColumn<qint64>("needed"); // 0: read
        // 3 x 8 bytes of pixels, and 4 x 4 of a display image.
        QTest::newRow("just fits") << "tiffs" << 1 << qint64(40) << qint64(0) << qint64(0);
        QTest::newRow("a byte short") << "tiffs" << 1 << qint64(39) << qint64(0) << qint64(40);
        QTest::newRow("what it replaces is freed") << "tiffs" << 1 << qint64(39) << qint64(1) << qint64(0);
        QTest::newRow("every second file") << "tiffs" << 2 << qint64(31) << qint64(0) << qint64(32);
        // Frames 0, 2 and 4 of 24 bytes, and 12 x 4 of a display image.
        QTest::newRow("frames") << "frames" << 2 << qint64(119) << qint64(0) << qint64(120);
        QTest::newRow("nothing left") << "tiffs" << 1 << qint64(-5) << qint64(0) << qint64(40);
    }

    void requestThatWouldNotFitIsRefused()
    {
        QFETCH(QString, files);
        QFETCH(int, skip);
        QFETCH(qint64, budget);
        QFETCH(qint64, freed);
        QFETCH(qint64, needed);
        MemoryBudget::setFixedForTests(budget);
        LoadJob j = job(files == "tiffs" ? tiffs.mid(0, 3) : QStringList{writeFrames(QStringLiteral("m.his"), 5)}, 4);
        j.skip = skip;
        j.freesBytes = freed;
        emit sendJob(j);
        QTRY_VERIFY(!receiver->completions.isEmpty() || !receiver->refusals.isEmpty());
        settle();
        if (needed == 0) {
            QVERIFY(receiver->refusals.isEmpty());
            QVERIFY(!receiver->fNos(4).isEmpty());
        } else {
            QCOMPARE(receiver->events.filter(QStringLiteral("refused")), QStringList{"refused 3 for 4"});
            QCOMPARE(receiver->refusals.first().needed, needed);
            QCOMPARE(receiver->refusals.first().available, std::max<qint64>(budget + freed, 0));
            QVERIFY(receiver->fNos(4).isEmpty());
        }
        // Whatever was reserved is given back once the requests are over.
        QCOMPARE(MemoryBudget::reserved(), qint64(0));
    }

    // The figure a request is measured against is what the process's data
    // limit leaves: a file of 512 MiB does not fit under a limit 64 MiB above
    // what the process uses besides the margin, and is never read.
    void dataLimitRefusesALoadThatWouldNotFit()
    {
        fixtures::ItexSpec spec;
        spec.width = 16384;
        spec.height = 16384;
        spec.frames = 0;
        spec.frameCountField = 1;
        const QString big = path(QStringLiteral("big.img"));
        QVERIFY(fixtures::writeFile(big, fixtures::itexFile(spec)));
        QVERIFY(QFile::resize(big, 64 + qint64(16384) * 16384 * 2)); // a hole: no disk taken

        const MemoryBudget::Reading before = MemoryBudget::measure();
        DataLimit limit(MemoryBudget::margin + (qint64(64) << 20));
        if (limit.state() == DataLimit::State::LowerAlready)
            QSKIP("the data limit is lower already");
        QCOMPARE(limit.state(), DataLimit::State::Set);
        const MessageCapture quiet;
        emit sendJob(job({big}, 6));
        emit sendJob(job(tiffs.mid(0, 1), 7));
        const bool done = waitForCompletions(1);
        limit.lift();
        QVERIFY(done);
        QCOMPARE(receiver->events.filter(QStringLiteral("refused")), QStringList{"refused 3 for 6"});
        const LoadRefusal why = receiver->refusals.first();
        QCOMPARE(why.needed, qint64(16384) * 16384 * (2 + 4));
        QVERIFY2(why.available < (qint64(80) << 20), qPrintable(QString::number(why.available)));
        QVERIFY(before.least() < 0 || before.least() > why.available);
        QCOMPARE(receiver->fNos(7), QList<int>{0});
    }

    // Of thousands of files that give no image, a request names a bounded
    // number (and the readers write about as many), then counts the rest in
    // one line; a long path is quoted by its head.
    void manyFaultsWriteBoundedOutput_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::newRow("missing files") << "missing" << 3000;
        QTest::newRow("files that are no image") << "broken" << 3000;
        QTest::newRow("frames beyond the end of the file") << "frames" << 3000;
        QTest::newRow("one path of 64,900 characters") << "long" << 1;
    }

    void manyFaultsWriteBoundedOutput()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        QStringList files;
        if (kind == "missing") {
            for (int i = 0; i < count; ++i)
                files << path(QStringLiteral("gone%1.tif").arg(i));
        } else if (kind == "broken") {
            const QString broken = path(QStringLiteral("broken.tif"));
            QVERIFY(fixtures::writeFile(broken, QByteArray("II*\0 this is not a TIFF")));
            files = QStringList(count, broken);
        } else if (kind == "frames") {
            fixtures::ItexSpec spec;
            spec.frames = 1;
            spec.frameCountField = count;
            files << path(QStringLiteral("short.his"));
            QVERIFY(fixtures::writeFile(files.first(), fixtures::itexFile(spec)));
        } else {
            files << QStringLiteral("/") + QString(64900, u'p');
        }
        MessageCapture capture(MessageCapture::Keep::Counts);
        emit sendJob(job(files, 8));
        QVERIFY(waitForCompletions(1));
        // Ten are named, as the README says; the rest are counted.
        const qint64 named = std::min(count, 10);
        if (kind != "frames") {
            QCOMPARE(receiver->events.filter(QRegularExpression(QStringLiteral("^skipped "))).size(), named);
            QCOMPARE(receiver->events.filter(QStringLiteral("more")),
                     count > named ? QStringList{QStringLiteral("%1 more skipped for 8").arg(count - named)}
                                   : QStringList());
        } else {
            QCOMPARE(receiver->fNos(8), QList<int>{0});
        }
        // A few lines for each file named, each quoting a head of its name.
        QVERIFY2(capture.count() <= 10 + 6 * named, qPrintable(QString::number(capture.count())));
        QVERIFY2(capture.characters() <= capture.count() * (lineHeadLength + 200),
                 qPrintable(QString::number(capture.characters())));
    }
};

QTEST_GUILESS_MAIN(TestLoadTiff)
#include "tst_loadtiff.moc"
