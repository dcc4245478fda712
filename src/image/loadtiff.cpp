#include "loadtiff.h"

#include "core/textitems.h"
#include "image/tiffdata.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <optional>

namespace {

// The request reads the file at i: the first from cutFirst on, then every
// skip-th one before the files cut at the end.
bool readsFile(const LoadJob &job, qint64 i)
{
    const qint64 count = job.files.size();
    return i < count && (i == job.cutFirst || i < count - job.cutLast);
}

bool passedOver(const LoadJob &job, const QString &file)
{
    return job.ignoreLive && file.contains(QLatin1String("Live"));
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
}

LoadTiff::LoadTiff(QObject *parent)
    : QObject(parent)
{
    registerImageMetaTypes();
    connect(this, &LoadTiff::loadNext, this, &LoadTiff::step, Qt::QueuedConnection);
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
    qDebug() << "load tiffs";
    qDebug() << "load tiffs" << itemsHead(request.files);
    LoadJob job = request;
    // A step below 1 would read one file forever; negative cuts mean none.
    job.skip = std::max(job.skip, 1);
    job.cutFirst = std::max(job.cutFirst, 0);
    job.cutLast = std::max(job.cutLast, 0);
    const bool idle = !busy();
    jobs.append(job);
    if (idle) {
        qDebug() << "emit load next";
        startJob();
    }
}

void LoadTiff::stop()
{
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(this, &LoadTiff::stop, Qt::QueuedConnection);
        return;
    }
    jobs.clear();
    frameFile.clear();
    sizing = false;
    sizeCounts.clear();
}

void LoadTiff::startJob()
{
    index = jobs.first().cutFirst;
    sizing = jobs.first().findCommonSize;
    sizeCounts.clear();
    scheduleStep();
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
    if (!frameFile.isEmpty())
        loadNextFrame();
    else if (sizing)
        readNextHeader();
    else
        loadNextFile();
}

// One header a turn, so that a stop is taken between two files here too.
void LoadTiff::readNextHeader()
{
    if (jobs.isEmpty()) {
        sizing = false;
        return;
    }
    const LoadJob &job = jobs.first();
    if (readsFile(job, index)) {
        const QString &file = job.files.at(index);
        const QSize size = passedOver(job, file) ? QSize() : imageFileSize(file);
        if (size.isValid()) {
            const auto seen = std::find_if(sizeCounts.begin(), sizeCounts.end(),
                                           [&size](const QPair<QSize, int> &c) { return c.first == size; });
            if (seen == sizeCounts.end())
                sizeCounts.append({size, 1});
            else
                ++seen->second;
        }
        index += job.skip;
        scheduleStep();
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
    qDebug() << "most files of the request are" << common;
    sizing = false;
    sizeCounts.clear();
    index = job.cutFirst;
    emit sized(common, job.serial);
    scheduleStep();
}

void LoadTiff::loadNextFile()
{
    qDebug() << "tread ques";
    if (jobs.isEmpty())
        return;
    const LoadJob &job = jobs.first();
    const qint64 count = job.files.size();
    if (index >= count) {
        finishJob();
        return;
    }
    qDebug() << "count treating" << count << index;
    const QString file = job.files.at(index);

    TiffData *image = nullptr;
    std::optional<FileFault> fault;
    if (!passedOver(job, file)) {
        qDebug() << "tq1";
        frameCount = itexFrameCount(file);
        if (frameCount >= 2) {
            // A multi-frame file ends its request: its frames are the series.
            QStringList notRead;
            for (qint64 i = index + job.skip; i < count - job.cutLast; i += job.skip)
                notRead << job.files.at(i);
            if (!notRead.isEmpty())
                qDebug() << "Files after the multi-frame file" << file << "not read:" << notRead;
            frameFile = file;
            frameCmdId = job.loadCmdId;
            frameSerial = job.serial;
            frameErrPs = job.frameErrPs;
            frameSkip = job.skip;
            nextFrame = 0;
            jobs.removeFirst();
            scheduleStep();
            return;
        }
        qDebug() << "tq2";
        image = new TiffData;
        if (image->load(file, &job.errPs, 0)) {
            image->errPoints = nullptr; // the request's list goes with the request
        } else {
            delete image;
            image = nullptr;
            fault = faultOf(file);
        }
    }
    qDebug() << "tq3";
    const qint64 p = index;
    index += job.skip;
    const bool goesOn = index < count - job.cutLast;
    const quint64 serial = job.serial;
    if (image)
        emit loaded(image, int(p), int(count), goesOn || jobs.size() > 1, serial);
    else if (fault)
        emit skipped(file, *fault, serial);
    if (goesOn)
        scheduleStep();
    else
        finishJob();
}

void LoadTiff::loadNextFrame()
{
    if (nextFrame >= frameCount) {
        frameFile.clear();
        goOnOrFinish(frameCmdId, frameSerial);
        return;
    }
    const int fNo = int(nextFrame);
    nextFrame += frameSkip;
    auto *image = new TiffData;
    if (image->load(frameFile, &frameErrPs, fNo)) {
        image->errPoints = nullptr;
        emit loaded(image, fNo, frameCount, !(nextFrame >= frameCount && jobs.isEmpty()), frameSerial);
    } else {
        delete image;
    }
    scheduleStep();
}

void LoadTiff::finishJob()
{
    if (jobs.isEmpty()) // stopped by a receiver of the last image
        return;
    const EX_CMD_ID id = jobs.first().loadCmdId;
    const quint64 serial = jobs.first().serial;
    jobs.removeFirst();
    goOnOrFinish(id, serial);
}

// Starts the next queued request, or reports the end of the queue with the
// request that ended last.
void LoadTiff::goOnOrFinish(EX_CMD_ID id, quint64 serial)
{
    if (jobs.isEmpty())
        emit finishLoadFiles(id, serial);
    else
        startJob();
}
