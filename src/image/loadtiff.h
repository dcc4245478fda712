#pragma once

#include "batch/excmdid.h"
#include "core/walkbudget.h"
#include "image/errpoints.h"
#include "image/tiffdata.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QSize>
#include <QStringList>

#include <memory>

class PatternWalk;

// One load request. It is a value that carries everything the loader needs,
// so the loader thread reads nothing the GUI thread may change meanwhile.
struct LoadJob {
    QStringList files;       // in the order of the series
    bool ignoreLive = false; // pass over files whose name contains "Live"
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
    // A "_of_pattern" load: the loader lists `folder` and reads the files whose
    // names match `filters` (PatternWalk) in place of `files`; each filter is
    // matched once, and one that is no wildcard pattern, or more distinct
    // filters than maxPatternFilters, refuse the request before any name is
    // matched. The folder is walked a step a turn, as files are read; a walk
    // whose matching reaches PatternWalk::maxWork(), or that spends its
    // WalkBudget's time, refuses it there.
    bool ofPattern = false;
    QString folder;
    QStringList filters;
    // Refused when none of its files exists (a pattern load always is), or
    // when looking for one through links spends a WalkBudget's time before
    // one is found.
    bool needsFile = false;
    // Bytes of the images it replaces (a new series), which are freed as its
    // first image is taken: they count as memory it may use.
    qint64 freesBytes = 0;
};

Q_DECLARE_METATYPE(LoadJob)

// Why a request was refused before any of its pixels was read.
struct LoadRefusal {
    enum class Why : quint8 {
        NoFolder, // the folder of a pattern load is not there
        NoMatch,  // no file of the folder matches
        NoFile,   // none of the files named exists
        Memory,   // its images would not fit into the memory left
        BadFilter, // a filter of the pattern is no wildcard pattern
        TooManyFilters, // more distinct filters than maxPatternFilters
        MatchingWork, // matching the folder's names takes more than PatternWalk::maxWork()
        LookTime, // walking the folder, or looking for a file named, spends a WalkBudget's time on links
        FileLookTime, // looking at the files it reads spends a WalkBudget's time on links
    };
    Why why = Why::NoFile;
    qint64 needed = 0;    // Memory: bytes its images and a display image would take
    qint64 available = 0; // Memory: bytes left for it
    QString filter = {};  // BadFilter: the first such filter
    qsizetype filters = 0; // TooManyFilters: how many distinct ones
};

Q_DECLARE_METATYPE(LoadRefusal)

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
//
// Before a request is let in to read pixels it is prepared, one step a turn
// (in turn with the reading of the requests let in before it): the folder of
// a pattern is walked (PatternWalk, a bounded part of it a step), a request
// that needs a file looks for one, and the headers of the files it reads are
// looked at (bounded by their count; the looks through links are timed as a
// walk's: a request whose looks at links spend a WalkBudget's time is
// refused, while plain files are never refused for how slowly they answer).
// What its images would take is then compared with the memory left
// (MemoryBudget); a request that finds no file or would not fit is refused
// whole (refused()) and reads nothing.
//
// The debug stream names at most toldFaults files of one request that gave
// no image, with what the readers write about them; skipped() reports as
// many, and the rest are counted in one debug line and in skippedMore().
class LoadTiff : public QObject
{
    Q_OBJECT

public:
    explicit LoadTiff(QObject *parent = nullptr);
    ~LoadTiff() override;

    // Files of one request that gave no image and are named one by one.
    static constexpr int toldFaults = 10;

public slots:
    // Both may be called from any thread; they take effect in the loader's
    // thread, in the order they were called.
    void loadTiffs(const LoadJob &job);
    // Drops every request and a multi-frame file in progress, without a
    // completion. Images already handed on keep their request's serial.
    void stop();
    // Ends the request of this serial between two of its steps, as if its
    // files (or the frames of its multi-frame file) ran out there: the
    // images it handed on stay, and its end is reported as every end is.
    // The requests around it go on. Nothing happens once it has ended.
    void endRequest(quint64 serial);

signals:
    // One image read; the receiver owns it. fNo and totalFiles place it in its
    // request's file list, or in its multi-frame file. busy is false with the
    // last image before the queue runs empty.
    void loaded(TiffData *data, int fNo, int totalFiles, bool busy, quint64 serial);
    // A file of the request gave no image (a file passed over as "Live" is no
    // fault); for the first toldFaults of them.
    void skipped(const QString &file, FileFault why, quint64 serial);
    // So many more files of the request gave no image; sent at its end.
    void skippedMore(qint64 count, quint64 serial);
    // The multi-frame file of the request holds fewer frames than its header
    // counts (a file cut short): only the present ones are read. Sent
    // before its first frame.
    void framesMissing(const QString &file, int present, int counted, quint64 serial);
    // The request was refused before it read anything; nothing else of it
    // comes, not even an end (the job is handed back as it was sent, its
    // files listed for a pattern load).
    void refused(const LoadJob &job, const LoadRefusal &why);
    // The size that most files of a request with findCommonSize share, sent
    // before its first image; empty when no header could be read. The first
    // of several sizes that are equally common wins.
    void sized(QSize size, quint64 serial);
    // The queue ran empty; id and serial are those of the request that ended
    // last (not of a refused one).
    void finishLoadFiles(EX_CMD_ID id, quint64 serial);
    // Schedules the next step as a new event of the loader's thread.
    void loadNext();

private slots:
    void step();

private:
    // A request let in, with the memory it holds until it has read it.
    struct Admitted {
        LoadJob job;
        qint64 reserved = 0;
    };
    // How the head of the requests to prepare gets on.
    enum class Stage { Files, Headers };

    void scheduleStep();
    // One step of the head request to prepare: its files, or one header.
    void prepareStep();
    void startPreparing(); // of the next head request to prepare
    // The pattern's files listed, or one of the files named found where the
    // request needs one; false when it is refused, or until that is done.
    bool findFiles(LoadJob &job);
    // Looks at the next header; false once every header is looked at.
    bool readNextHeader(const LoadJob &job);
    // The head request to prepare leaves the queue: let in or refused.
    void admit();
    void refuse(const LoadRefusal &why);
    // The head request let in becomes the one read.
    void startJob();
    void loadNextFile();
    void loadNextFrame();
    void finishJob();
    void goOnOrFinish(EX_CMD_ID id, quint64 serial);
    // Drops every request let in and a multi-frame file in progress.
    void dropAdmitted();
    // The image just read no longer needs its share of what was reserved.
    static void releaseFor(qint64 &reserved, const TiffData *image);
    // A file or frame gave no image: named while few have, else counted.
    bool faultTold();
    // The faults of the request or frame file just ended that were not named.
    void tellUntold(const QString &what, quint64 serial, bool signal);
    bool onOwnThread(); // false after re-posting the call to the loader's thread
    // A request or a multi-frame file is in hand, or one waits to be let in.
    bool busy() const { return !jobs.isEmpty() || !frameFile.isEmpty() || !preparing.isEmpty(); }

    // Requests not let in yet, in the order they came; the head is prepared.
    QList<LoadJob> preparing;
    Stage stage = Stage::Files;
    std::unique_ptr<PatternWalk> walk; // the folder of its pattern, while it is walked
    WalkBudget lookBudget;             // the looks for one of its files, and at each of them
    bool headerStepOpen = false;       // a step of lookBudget spans turns of the header looks
    qint64 prepIndex = 0;
    // The sizes found so far, with their counts, in the order first met.
    QList<QPair<QSize, int>> sizeCounts;
    qint64 neededBytes = 0;   // by the images of the files looked at
    qint64 largestPixels = 0; // of one of them: its display image counts too
    bool multiFrameMet = false; // no file after one adds anything
    bool prepareTurn = false; // preparing and reading take turns

    QList<Admitted> jobs; // the head is the request being worked on
    int frameCount = 1;   // frames of the file looked at last, as its header counts them
    QString frameFile;    // the multi-frame file being read; empty when none
    // Its header, read once for all its frames, and the frame where reading
    // ends: the first one past what the file holds, or where a stop cut it.
    ItexLayout frameLayout;
    qint64 frameEnd = 0;
    qint64 index = 0; // position of the next file in the head request
    bool stepPending = false; // a step event is queued: never more than one
    // A request that ended and was not reported while another waited to be
    // let in: told when that one is refused and nothing else goes on.
    bool endOwed = false;
    EX_CMD_ID owedId = NOT_EX_CMD;
    quint64 owedSerial = 0;

    // Files (or frames) of the request in hand that gave no image.
    qint64 faults = 0;

    // The request a multi-frame file came from; it has left the queue.
    qint64 nextFrame = 0;
    int frameSkip = 1;
    ErrPoints frameErrPs;
    EX_CMD_ID frameCmdId = NOT_EX_CMD;
    quint64 frameSerial = 0;
    qint64 frameReserved = 0;
};
