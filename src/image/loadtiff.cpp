#include "loadtiff.h"

#include "batch/patternfiles.h"
#include "core/memorybudget.h"
#include "core/readerlog.h"
#include "core/textitems.h"
#include "image/tiffdata.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <optional>

namespace {

// Files looked for in one step of a request that needs one: a stop or a new
// request waits for no more than that many looks, nor longer than a
// WalkBudget step.
constexpr qint64 lookupsPerStep = 256;

// A display image holds at most this many bytes a pixel (three colours, rows
// padded).
constexpr qint64 displayBytesPerPixel = 4;

// The request reads the file at i: the first from cutFirst on, then every
// skip-th one before the files cut at the end.
bool readsFile(const LoadJob &job, qint64 i)
{
    const qint64 count = job.files.size();
    return i < count && (i == job.cutFirst || i < count - job.cutLast);
}

bool passedOver(const LoadJob &job, const QString &file)
{
    // The file's name only: a folder such as "LiveCell" must not pass over
    // every file in it.
    return job.ignoreLive && QFileInfo(file).fileName().contains(QLatin1String("Live"));
}

// Why a file that gave no image gave none.
FileFault faultOf(const QString &file)
{
    const QFileInfo info(file);
    if (info.exists())
        return FileFault::Unreadable;
    return info.dir().exists() ? FileFault::Missing : FileFault::NoFolder;
}

} // namespace

void registerImageMetaTypes()
{
    registerExCmdIdMetaType();
    qRegisterMetaType<TiffData *>("TiffData*");
    qRegisterMetaType<ErrPoints>("ErrPoints");
    qRegisterMetaType<LoadJob>("LoadJob");
    qRegisterMetaType<FileFault>("FileFault");
    qRegisterMetaType<LoadRefusal>("LoadRefusal");
}

LoadTiff::LoadTiff(QObject *parent)
    : QObject(parent)
{
    registerImageMetaTypes();
    connect(this, &LoadTiff::loadNext, this, &LoadTiff::step, Qt::QueuedConnection);
}

LoadTiff::~LoadTiff()
{
    dropAdmitted();
}

bool LoadTiff::onOwnThread()
{
    return QThread::currentThread() == thread();
}

void LoadTiff::loadTiffs(const LoadJob &request)
{
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(this, [this, request] { loadTiffs(request); }, Qt::QueuedConnection);
        return;
    }
    if (request.ofPattern)
        qDebug() << "load tiffs of pattern" << lineHead(request.folder) << itemsHead(request.filters);
    else
        qDebug() << "load tiffs" << request.files.size() << itemsHead(request.files);
    LoadJob job = request;
    // A step below 1 would read one file forever; negative cuts mean none.
    job.skip = std::max(job.skip, 1);
    job.cutFirst = std::max(job.cutFirst, 0);
    job.cutLast = std::max(job.cutLast, 0);
    preparing.append(job);
    if (preparing.size() == 1)
        startPreparing();
    scheduleStep();
}

void LoadTiff::stop()
{
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(this, &LoadTiff::stop, Qt::QueuedConnection);
        return;
    }
    preparing.clear();
    startPreparing();
    dropAdmitted();
    endOwed = false;
}

void LoadTiff::endRequest(quint64 serial)
{
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(this, [this, serial] { endRequest(serial); }, Qt::QueuedConnection);
        return;
    }
    // Each is left with nothing more to do, so that it ends at its next step
    // by the way every request ends.
    for (qsizetype i = 0; i < preparing.size(); ++i) {
        LoadJob &job = preparing[i];
        if (job.serial != serial)
            continue;
        if (i == 0)
            startPreparing(); // its walk or its headers go
        job.files.clear();
        job.ofPattern = false;
        job.needsFile = false;
        job.findCommonSize = false;
        qDebug() << "load request" << serial << "ended before it read anything";
    }
    for (Admitted &a : jobs) {
        if (a.job.serial != serial)
            continue;
        a.job.files.clear();
        MemoryBudget::release(a.reserved);
        a.reserved = 0;
        qDebug() << "load request" << serial << "ended before its last file";
    }
    if (!frameFile.isEmpty() && frameSerial == serial) {
        frameEnd = std::min(frameEnd, nextFrame);
        qDebug() << "load request" << serial << "ended at frame" << frameEnd << "of" << lineHead(frameFile);
    }
    if (busy())
        scheduleStep();
}

void LoadTiff::dropAdmitted()
{
    for (const Admitted &a : std::as_const(jobs))
        MemoryBudget::release(a.reserved);
    jobs.clear();
    MemoryBudget::release(frameReserved);
    frameReserved = 0;
    frameFile.clear();
    faults = 0;
}

void LoadTiff::startPreparing()
{
    walk.reset();
    lookBudget = WalkBudget();
    headerStepOpen = false;
    stage = Stage::Files;
    prepIndex = 0;
    sizeCounts.clear();
    neededBytes = 0;
    largestPixels = 0;
    multiFrameMet = false;
}

void LoadTiff::startJob()
{
    index = jobs.first().job.cutFirst;
    faults = 0;
}

// A step event still queued when the loading stops serves the next request,
// so one chain of steps runs at a time and each file is read once.
void LoadTiff::scheduleStep()
{
    if (stepPending)
        return;
    stepPending = true;
    emit loadNext();
}

void LoadTiff::step()
{
    stepPending = false;
    const bool reading = !frameFile.isEmpty() || !jobs.isEmpty();
    if (!preparing.isEmpty() && (!reading || prepareTurn))
        prepareStep();
    else if (!frameFile.isEmpty())
        loadNextFrame();
    else if (!jobs.isEmpty())
        loadNextFile();
    prepareTurn = !prepareTurn;
    if (busy())
        scheduleStep();
}

void LoadTiff::prepareStep()
{
    LoadJob &job = preparing.first();
    if (stage == Stage::Files) {
        if (!findFiles(job))
            return;
        stage = Stage::Headers;
        prepIndex = job.cutFirst;
        // Looking for files was the work of this turn.
        if (job.ofPattern || job.needsFile)
            return;
    }
    // The looks at its files are bounded by their count, but those through
    // links are timed as a walk's are, in steps of a step's time across
    // turns: a list of names the system takes long to resolve is refused
    // once their looks hold a walk's time, however slowly plain files answer.
    if (!headerStepOpen) {
        lookBudget.startStep();
        headerStepOpen = true;
    }
    const bool more = readNextHeader(job);
    if (more && !lookBudget.stepOver())
        return;
    lookBudget.endStep();
    headerStepOpen = false;
    if (lookBudget.walkOver())
        refuse({LoadRefusal::Why::FileLookTime});
    else if (!more)
        admit();
}

bool LoadTiff::findFiles(LoadJob &job)
{
    if (job.ofPattern) {
        if (!walk) {
            if (!job.folder.isEmpty() && !QFileInfo(job.folder).isDir()) {
                refuse({LoadRefusal::Why::NoFolder});
                return false;
            }
            const QStringList filters = distinctFilters(job.filters);
            if (tooManyFilters(filters)) {
                refuse({LoadRefusal::Why::TooManyFilters, 0, 0, {}, filters.size()});
                return false;
            }
            walk = std::make_unique<PatternWalk>(job.folder, filters);
            if (const std::optional<QString> bad = walk->invalidFilter()) {
                refuse({LoadRefusal::Why::BadFilter, 0, 0, *bad});
                return false;
            }
        }
        // A step of the folder a turn: a stop or a new request is taken
        // between two, however large the folder.
        if (!walk->step())
            return false;
        // The requests behind it wait for no more than a bounded matching,
        // nor a walk longer than a WalkBudget's time.
        if (walk->tooMuchWork()) {
            refuse({LoadRefusal::Why::MatchingWork});
            return false;
        }
        if (walk->tooMuchTime()) {
            refuse({LoadRefusal::Why::LookTime});
            return false;
        }
        job.files = walk->files();
        walk.reset();
        qDebug() << "files of the pattern" << job.files.size();
        if (job.files.isEmpty()) {
            refuse({LoadRefusal::Why::NoMatch});
            return false;
        }
    } else if (job.needsFile) {
        const qint64 end = std::min<qint64>(prepIndex + lookupsPerStep, job.files.size());
        bool found = false;
        lookBudget.startStep();
        for (; prepIndex < end && !found && !lookBudget.stepOver(); ++prepIndex)
            found = lookIsFile(job.files.at(prepIndex));
        lookBudget.endStep();
        if (!found) {
            if (prepIndex >= job.files.size())
                refuse({LoadRefusal::Why::NoFile});
            else if (lookBudget.walkOver())
                refuse({LoadRefusal::Why::LookTime});
            return false;
        }
    }
    return true;
}

// One header a turn, so that a stop is taken between two files here too.
// What the readers find wrong shows when the file is read; not twice.
bool LoadTiff::readNextHeader(const LoadJob &job)
{
    // Nothing after a multi-frame file is read.
    if (multiFrameMet || !readsFile(job, prepIndex))
        return false;
    const QString &file = job.files.at(prepIndex);
    prepIndex += job.skip;
    if (passedOver(job, file))
        return true;
    // A name that leads to no file gives no header; it is told when read.
    const NameLook look = lookAtName(file);
    if (!look.found || !S_ISREG(look.info.st_mode))
        return true;
    const MutedReaders muted;
    // Opening it follows its links again: timed as the look was.
    const qint64 started = WalkBudget::wallNow();
    const ImageFileFacts facts = imageFileFacts(file);
    if (look.throughLink)
        WalkBudget::looked(started);
    if (job.findCommonSize && facts.size.isValid()) {
        const auto seen = std::find_if(sizeCounts.begin(), sizeCounts.end(),
                                       [&facts](const QPair<QSize, int> &c) { return c.first == facts.size; });
        if (seen == sizeCounts.end())
            sizeCounts.append({facts.size, 1});
        else
            ++seen->second;
    }
    // A multi-frame file ends its request: every skip-th of the frames it
    // holds is all that the request reads.
    multiFrameMet = facts.frames >= 2;
    if (facts.frameBytes == 0)
        return true;
    largestPixels = std::max<qint64>(largestPixels, qint64(facts.size.width()) * facts.size.height());
    if (multiFrameMet) {
        neededBytes += (facts.framesInFile + job.skip - 1) / job.skip * facts.frameBytes;
    } else {
        neededBytes += facts.frameBytes;
    }
    return true;
}

void LoadTiff::admit()
{
    const LoadJob &head = preparing.first();
    const qint64 needed = neededBytes + largestPixels * displayBytesPerPixel;
    // What the request replaces is freed as it comes in.
    const qint64 left = MemoryBudget::available() + std::max<qint64>(head.freesBytes, 0);
    if (needed > left) {
        refuse({LoadRefusal::Why::Memory, needed, std::max<qint64>(left, 0)});
        return;
    }
    QSize common;
    int most = 0;
    for (const QPair<QSize, int> &c : std::as_const(sizeCounts)) {
        if (c.second > most) {
            common = c.first;
            most = c.second;
        }
    }
    Admitted admitted{preparing.takeFirst(), needed};
    startPreparing();
    const bool findCommonSize = admitted.job.findCommonSize;
    const quint64 serial = admitted.job.serial;
    MemoryBudget::reserve(needed);
    const bool idle = jobs.isEmpty() && frameFile.isEmpty();
    jobs.append(std::move(admitted));
    if (idle)
        startJob();
    if (findCommonSize) {
        qDebug() << "most files of the request are" << common;
        emit sized(common, serial);
    }
}

void LoadTiff::refuse(const LoadRefusal &why)
{
    const LoadJob job = preparing.takeFirst();
    startPreparing();
    qDebug() << "load request refused before reading:" << int(why.why) << why.needed << why.available;
    const bool tellEnd = endOwed && !busy();
    if (tellEnd)
        endOwed = false;
    emit refused(job, why);
    if (tellEnd)
        emit finishLoadFiles(owedId, owedSerial);
}

bool LoadTiff::faultTold()
{
    return ++faults <= toldFaults;
}

void LoadTiff::tellUntold(const QString &what, quint64 serial, bool signal)
{
    const qint64 untold = faults - toldFaults;
    faults = 0;
    if (untold <= 0)
        return;
    qDebug().noquote() << QStringLiteral("%1 more %2 gave no image, not named").arg(untold).arg(what);
    if (signal)
        emit skippedMore(untold, serial);
}

void LoadTiff::releaseFor(qint64 &reserved, const TiffData *image)
{
    const qint64 bytes = std::min(reserved, image->pixelBytes());
    reserved -= bytes;
    MemoryBudget::release(bytes);
}

void LoadTiff::loadNextFile()
{
    Admitted &head = jobs.first();
    const LoadJob &job = head.job;
    const qint64 count = job.files.size();
    if (index >= count) {
        finishJob();
        return;
    }
    const QString file = job.files.at(index);

    TiffData *image = nullptr;
    std::optional<FileFault> fault;
    if (!passedOver(job, file)) {
        const MutedReaders muted(faults >= toldFaults);
        frameCount = itexFrameCount(file);
        if (frameCount >= 2) {
            // A multi-frame file ends its request: its frames are the series.
            QStringList notRead;
            qsizetype notReadCount = 0;
            for (qint64 i = index + job.skip; i < count - job.cutLast; i += job.skip, ++notReadCount) {
                if (notRead.size() <= 16)
                    notRead << job.files.at(i);
            }
            if (notReadCount > 0)
                qDebug() << "Files after the multi-frame file" << lineHead(file) << "not read:" << itemsHead(notRead);
            tellUntold(QStringLiteral("files"), job.serial, true);
            // The header once for all frames; a file cut short (an
            // acquisition that stopped) ends where its bytes end.
            frameLayout = readItexLayout(file);
            frameEnd = std::min(frameLayout.framesPresent(), frameCount);
            if (frameEnd < frameCount) {
                qDebug().noquote() << QStringLiteral("%1 of %2 frames present in").arg(frameEnd).arg(frameCount)
                                   << lineHead(file);
                emit framesMissing(file, int(frameEnd), frameCount, job.serial);
            }
            frameFile = file;
            frameCmdId = job.loadCmdId;
            frameSerial = job.serial;
            frameErrPs = job.frameErrPs;
            frameSkip = job.skip;
            frameReserved = head.reserved;
            nextFrame = 0;
            jobs.removeFirst();
            return;
        }
        image = new TiffData;
        if (image->load(file, &job.errPs, 0)) {
            image->errPoints = nullptr; // the request's list goes with the request
            releaseFor(head.reserved, image);
        } else {
            delete image;
            image = nullptr;
            fault = faultOf(file);
        }
    }
    const qint64 p = index;
    index += job.skip;
    const bool goesOn = index < count - job.cutLast;
    const quint64 serial = job.serial;
    if (image)
        emit loaded(image, int(p), int(count), goesOn || jobs.size() > 1 || !preparing.isEmpty(), serial);
    else if (fault && faultTold())
        emit skipped(file, *fault, serial);
    if (!goesOn)
        finishJob();
}

void LoadTiff::loadNextFrame()
{
    if (nextFrame >= frameEnd) {
        const QString file = frameFile;
        frameFile.clear();
        MemoryBudget::release(frameReserved);
        frameReserved = 0;
        tellUntold(QStringLiteral("frames of %1").arg(lineHead(file)), frameSerial, false);
        goOnOrFinish(frameCmdId, frameSerial);
        return;
    }
    const int fNo = int(nextFrame);
    nextFrame += frameSkip;
    auto *image = new TiffData;
    bool read = false;
    {
        const MutedReaders muted(faults >= toldFaults);
        image->errPoints = &frameErrPs;
        read = image->readItexFrame(frameFile, frameLayout, fNo);
    }
    if (read) {
        image->errPoints = nullptr;
        releaseFor(frameReserved, image);
        const bool more = nextFrame < frameEnd || !jobs.isEmpty() || !preparing.isEmpty();
        emit loaded(image, fNo, frameCount, more, frameSerial);
    } else {
        // Every later frame lies further on in the file, which no longer
        // holds this one (or never gives it): none of them is tried.
        delete image;
        faultTold();
        qDebug() << "frame" << fNo << "gave no image, the frames after it are not read:" << lineHead(frameFile);
        frameEnd = nextFrame;
    }
}

void LoadTiff::finishJob()
{
    if (jobs.isEmpty()) // stopped by a receiver of the last image
        return;
    const Admitted done = jobs.takeFirst();
    MemoryBudget::release(done.reserved);
    tellUntold(QStringLiteral("files"), done.job.serial, true);
    goOnOrFinish(done.job.loadCmdId, done.job.serial);
}

// Starts the next request let in, or reports the end of the queue with the
// request that ended last; while a request waits to be let in, that end is
// owed until it is let in or refused.
void LoadTiff::goOnOrFinish(EX_CMD_ID id, quint64 serial)
{
    if (!jobs.isEmpty()) {
        startJob();
        return;
    }
    if (!preparing.isEmpty()) {
        endOwed = true;
        owedId = id;
        owedSerial = serial;
        return;
    }
    endOwed = false;
    emit finishLoadFiles(id, serial);
}
