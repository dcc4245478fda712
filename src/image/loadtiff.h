#pragma once

#include "batch/excmdid.h"
#include "image/errpoints.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QSize>
#include <QStringList>

class TiffData;

// One load request. It is a value that carries everything the loader needs,
// so the loader thread reads nothing the GUI thread may change meanwhile.
struct LoadJob {
    QStringList files;       // in the order of the series
    bool ignoreLive = false; // pass over files whose path contains "Live"
    int skip = 1;            // step from one file (or frame) to the next
    int cutFirst = 0;        // index of the first file to read
    int cutLast = 0;         // files at the end of the list not to read
    ErrPoints errPs;         // applied to the request's single-frame files
    // Applied to the frames of multi-frame files: the global list as it stands
    // where the request is made (the GUI thread).
    ErrPoints frameErrPs = globalErrPoints;
    EX_CMD_ID loadCmdId = NOT_EX_CMD;
    quint64 serial = 0; // handed back with every image and the completion
    // Before the first image, the headers of the files to read are looked at
    // and the size that most of them share is reported (sized()).
    bool findCommonSize = false;
};

Q_DECLARE_METATYPE(LoadJob)

// Why a file of a request gave no image.
enum class FileFault : quint8 {
    Missing,    // no such file
    NoFolder,   // not even its folder is there
    Unreadable, // no image this program reads, cut short or otherwise broken
};

Q_DECLARE_METATYPE(FileFault)

// Registers the types that the loader's queued signals carry.
void registerImageMetaTypes();

// Reads the image files of one series in the thread it lives in, one file or
// frame per turn of that thread's event loop, so that new requests and stop
// are taken between two files. Requests queue up; every image is handed on
// as soon as it is read, and the end is reported once the queue runs empty.
class LoadTiff : public QObject
{
    Q_OBJECT

public:
    explicit LoadTiff(QObject *parent = nullptr);

public slots:
    // Both may be called from any thread; they take effect in the loader's
    // thread, in the order they were called.
    void loadTiffs(const LoadJob &job);
    // Drops every request and a multi-frame file in progress, without a
    // completion. Images already handed on keep their request's serial.
    void stop();

signals:
    // One image read; the receiver owns it. fNo and totalFiles place it in its
    // request's file list, or in its multi-frame file. busy is false with the
    // last image before the queue runs empty.
    void loaded(TiffData *data, int fNo, int totalFiles, bool busy, quint64 serial);
    // A file of the request gave no image (a file passed over as "Live" is no fault).
    void skipped(const QString &file, FileFault why, quint64 serial);
    // The size that most files of a request with findCommonSize share, sent
    // before its first image; empty when no header could be read. The first
    // of several sizes that are equally common wins.
    void sized(QSize size, quint64 serial);
    // The queue ran empty; id and serial are those of the request that ended last.
    void finishLoadFiles(EX_CMD_ID id, quint64 serial);
    // Schedules the next step as a new event of the loader's thread.
    void loadNext();

private slots:
    void step();

private:
    void scheduleStep();
    // The head request becomes the one worked on.
    void startJob();
    void readNextHeader();
    void loadNextFile();
    void loadNextFrame();
    void finishJob();
    void goOnOrFinish(EX_CMD_ID id, quint64 serial);
    bool onOwnThread(); // false after re-posting the call to the loader's thread
    // A request or a multi-frame file is in hand.
    bool busy() const { return !jobs.isEmpty() || !frameFile.isEmpty(); }

    QList<LoadJob> jobs; // the head is the request being worked on
    int frameCount = 1;  // frames of the file looked at last
    QString frameFile;   // the multi-frame file being read; empty when none
    qint64 index = 0; // position of the next file in the head request
    // The head request's headers are being read; the sizes found so far, with
    // their counts, in the order they were first met.
    bool sizing = false;
    QList<QPair<QSize, int>> sizeCounts;
    bool stepPending = false; // a step event is queued: never more than one

    // The request a multi-frame file came from; it has left the queue.
    qint64 nextFrame = 0;
    int frameSkip = 1;
    ErrPoints frameErrPs;
    EX_CMD_ID frameCmdId = NOT_EX_CMD;
    quint64 frameSerial = 0;
};
