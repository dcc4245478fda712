// Loading and clearing the image stacks, browsing them, and colouring the
// shown image or map through the colour bar.
#include "body.h"

#include "batch/patternfiles.h"
#include "core/globals.h"
#include "core/memorybudget.h"
#include "core/textitems.h"
#include "image/tiffdata.h"
#include "panels/analyzer.h"
#include "render/colorscale.h"
#include "widgets/fieldtext.h"
#include "widgets/imgdispa.h"
#include "widgets/valuegate.h"

#include <QDebug>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace {

QString sizeText(QSize size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

QSize sizeOf(const TiffData &image)
{
    return QSize(image.width, image.height);
}

} // namespace

void Body::readI1Files(const QStringList &files, bool newFile)
{
    readI1FilesFor(files, newFile, 0);
}

void Body::readI0Files(const QStringList &files, bool newFile)
{
    readI0FilesFor(files, newFile, 0);
}

void Body::readI1FilesFor(const QStringList &files, bool newFile, quint64 token)
{
    requestLoad(LOAD_I1_FILES, SelectI1Files->loadJob(files), newFile, token);
}

void Body::readI0FilesFor(const QStringList &files, bool newFile, quint64 token)
{
    requestLoad(LOAD_I0_FILES, SelectI0Files->loadJob(files), newFile, token);
}

void Body::readPatternFor(EX_CMD_ID id, const QString &folder, const QStringList &filters, bool newFile,
                          quint64 token)
{
    LoadJob job = (id == LOAD_I1_FILES ? SelectI1Files : SelectI0Files)->loadJob({});
    job.ofPattern = true;
    job.folder = folder;
    job.filters = filters;
    job.needsFile = true;
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        refuseLoad(id, token, refusalText(job, {LoadRefusal::Why::NoFolder}, token != 0));
        return;
    }
    // Before the loads in hand are stopped for it.
    if (const QStringList distinct = distinctFilters(filters); tooManyFilters(distinct)) {
        refuseLoad(id, token,
                   refusalText(job, {LoadRefusal::Why::TooManyFilters, 0, 0, {}, distinct.size()}, token != 0));
        return;
    }
    requestLoad(id, job, newFile, token);
}

void Body::requestLoad(EX_CMD_ID id, LoadJob job, bool newFile, quint64 token)
{
    const bool i1 = id == LOAD_I1_FILES;
    const ImageStack &stack = i1 ? i1Images : i0Images;
    LoadRequests &requests = i1 ? i1Requests : i0Requests;
    if (newFile && !job.ofPattern) {
        const FileLook look = lookForAFile(job.files);
        if (look == FileLook::NoneThere) {
            refuseLoad(id, token, refusalText(job, {LoadRefusal::Why::NoFile}, token != 0));
            return;
        }
        job.needsFile = look == FileLook::LookFurther;
    }
    // A new series stops the loads before it; the images loaded stay until
    // its first image is taken (takeImage), so that a load that is refused
    // or takes none leaves the series as it was. The memory they hold is
    // freed then.
    if (newFile) {
        stopLoad(i1 ? i1Loader : i0Loader, requests, id);
        for (const TiffData *img : stack)
            job.freesBytes += img->pixelBytes();
    }
    job.loadCmdId = id;
    // The I1 series takes the size most of its own files share when it
    // starts afresh; with I1 images loaded their size is the one for I0.
    job.findCommonSize = i1 ? newFile || i1Images.isEmpty() : i1Images.isEmpty() && (newFile || i0Images.isEmpty());
    job.serial = requests.add(token, newFile);
    reportLoadActivity(id);
    if (i1)
        emit loadI1Files(job);
    else
        emit loadI0Files(job);
}

void Body::refuseLoad(EX_CMD_ID id, quint64 token, const QString &why)
{
    const QString series = seriesName(id);
    qDebug().noquote() << QStringLiteral("%1 load refused, the series is left as it was:").arg(series) << lineHead(why);
    tellUser(tr("%1 series left as it was: %2").arg(series, why));
    // The loader never hears of it, so nothing else would complete the command.
    emit finishBatchExec(id, token);
}

QString Body::refusalText(const LoadJob &job, const LoadRefusal &why, bool byCommand)
{
    switch (why.why) {
    case LoadRefusal::Why::NoFolder:
        return tr("no folder %1").arg(lineHead(job.folder));
    case LoadRefusal::Why::NoMatch:
    case LoadRefusal::Why::MatchingWork: {
        const QString where = job.folder.isEmpty() ? QStringLiteral(".") : lineHead(job.folder);
        const QString filters = itemsHead(job.filters).join(u' ');
        if (why.why == LoadRefusal::Why::MatchingWork)
            return tr("more work than a load may spend in matching the names in %1 against %2").arg(where, filters);
        if (job.filters.isEmpty())
            return tr("no file in %1").arg(where);
        return tr("no file in %1 matches %2").arg(where, filters);
    }
    case LoadRefusal::Why::NoFile:
        if (!byCommand)
            return tr("none of the selected files exists");
        if (job.files.isEmpty())
            return tr("no file given");
        if (job.files.size() == 1)
            return tr("no file %1").arg(lineHead(job.files.first()));
        return tr("none of its %1 files exists, the first being %2")
            .arg(QString::number(job.files.size()), lineHead(job.files.value(0)));
    case LoadRefusal::Why::LookTime:
        if (job.ofPattern)
            return tr("more time than a load may spend in looking at the entries of %1")
                .arg(job.folder.isEmpty() ? QStringLiteral(".") : lineHead(job.folder));
        return tr("more time than a load may spend in looking for one of its %1 files that exists, the first being %2")
            .arg(QString::number(job.files.size()), lineHead(job.files.value(0)));
    case LoadRefusal::Why::FileLookTime:
        return tr("more time than a load may spend in looking at its %1 files, the first being %2")
            .arg(QString::number(job.files.size()), lineHead(job.files.value(0)));
    case LoadRefusal::Why::BadFilter:
        return tr("%1 is no file name pattern").arg(lineHead(why.filter));
    case LoadRefusal::Why::TooManyFilters:
        return tr("%1 different name filters, more than the %2 a load takes")
            .arg(QString::number(why.filters), QString::number(maxPatternFilters));
    case LoadRefusal::Why::Memory:
        break;
    }
    return tr("not enough memory: its images would take %1 MiB, %2 MiB are left")
        .arg(MemoryBudget::mibUp(why.needed), MemoryBudget::mibDown(why.available));
}

void Body::loadRefused(EX_CMD_ID id, LoadRequests &requests, const LoadJob &job, const LoadRefusal &why)
{
    // A request stopped meanwhile: its command was completed at the stop.
    const std::optional<quint64> token = requests.refuse(job.serial);
    if (!token)
        return;
    const QScopedValueRollback<bool> reportTo(forCommand, *token != 0);
    refuseLoad(id, *token, refusalText(job, why, *token != 0));
    reportLoadActivity(id);
}

void Body::stopLoad(LoadTiff *loader, LoadRequests &requests, EX_CMD_ID id)
{
    loader->stop();
    // The loader reports no end for what it drops: a command waiting for
    // it would wait for ever.
    for (quint64 token : requests.stop())
        emit finishBatchExec(id, token);
    reportLoadActivity(id);
}

void Body::endCommandLoads(quint64 token)
{
    const std::pair<LoadTiff *, const LoadRequests *> series[] = {{i1Loader, &i1Requests}, {i0Loader, &i0Requests}};
    for (auto [loader, requests] : series) {
        if (const std::optional<quint64> serial = requests->serialFor(token)) {
            qDebug() << "the script was stopped: its load" << *serial << "ends";
            loader->endRequest(*serial);
        }
    }
}

void Body::framesMissing(LoadRequests &requests, const QString &file, int present, int counted, quint64 serial)
{
    if (LoadRequests::Notes *notes = requests.notes(serial))
        notes->framesShortfall = tr("%1: %2 of %3 frames present")
                                     .arg(lineHead(QFileInfo(file).fileName()), QString::number(present),
                                          QString::number(counted));
}

void Body::reportLoadActivity(EX_CMD_ID id)
{
    const bool i1 = id == LOAD_I1_FILES;
    reportActivity(i1 ? Stars::Activity::LoadI1 : Stars::Activity::LoadI0,
                   (i1 ? i1Requests : i0Requests).loading());
}

void Body::loadEnded(EX_CMD_ID id, const QList<LoadRequests::Ended> &ended)
{
    const NoticeGroup told(*this);
    reportLoadActivity(id);
    // Each load says what it left out before its command completes, so that
    // the line stands above the next command's in the batch log.
    QList<quint64> tokens;
    // Totals in use that no longer reach the I1 series are told with the
    // last load that took images.
    qsizetype lastTaking = -1;
    for (qsizetype i = 0; i < ended.size(); ++i)
        lastTaking = ended.at(i).keptSeries ? lastTaking : i;
    for (qsizetype i = 0; i < ended.size(); ++i) {
        LoadRequests::Ended e = ended.at(i);
        if (i == lastTaking && id == LOAD_I1_FILES)
            e.notes.totalsShortfall = totalI0Shortfall(true);
        const QScopedValueRollback<bool> reportTo(forCommand, e.token != 0);
        if (e.notes.leftOut.count > leftOutInDebug) {
            qDebug().noquote() << QStringLiteral("%1 files in all not taken into the %2 series")
                                      .arg(e.notes.leftOut.count)
                                      .arg(seriesName(id));
        }
        if (e.keptSeries) {
            const QString why = e.notes.isEmpty() ? tr("no image was read") : notesText(e.notes);
            qDebug().noquote() << QStringLiteral("New %1 load took no image, the series is left as it was")
                                      .arg(seriesName(id));
            tellUser(tr("%1 series left as it was: %2").arg(seriesName(id), why));
        } else if (!e.notes.isEmpty()) {
            tellUser(tr("%1 series: %2").arg(seriesName(id), notesText(e.notes)));
        }
        if (e.token != 0)
            tokens << e.token;
    }
    if (tokens.isEmpty())
        emit finishBatchExec(id, 0);
    for (quint64 token : tokens)
        emit finishBatchExec(id, token);
}

QString Body::notesText(const LoadRequests::Notes &notes) const
{
    // The files, or their count and the first few.
    const auto listed = [](const LoadRequests::Listed &items, const QString &few, const QString &many) {
        if (items.count <= items.first.size())
            return few.arg(items.first.join(QStringLiteral(", ")));
        return many.arg(QString::number(items.count), QString::number(items.first.size()),
                        items.first.join(QStringLiteral(", ")));
    };
    QStringList parts;
    if (!notes.leftOut.isEmpty())
        parts << listed(notes.leftOut, tr("not loaded: %1"), tr("%1 files not loaded, the first %2: %3"));
    if (!notes.byPosition.isEmpty()) {
        parts << listed(notes.byPosition, tr("no energy in the file name, its place in the series taken: %1"),
                        tr("no energy in the names of %1 files, their places in the series taken; the first %2: %3"));
    }
    if (!notes.energyFalls.isEmpty()) {
        parts << listed(notes.energyFalls,
                        tr("energies not ascending in load order, spectra take the images in ascending energy: %1"),
                        tr("energies not ascending in load order at %1 images, spectra take the images in ascending "
                           "energy; the first %2: %3"));
    }
    for (const QString &shortfall : {notes.framesShortfall, notes.energyShortfall, notes.totalsShortfall}) {
        if (!shortfall.isEmpty())
            parts << shortfall;
    }
    return parts.join(QStringLiteral("; "));
}

QString Body::seriesName(EX_CMD_ID id)
{
    return id == LOAD_I1_FILES ? QStringLiteral("I1") : QStringLiteral("I0");
}

std::optional<Body::SeriesSize> Body::loadedSize() const
{
    if (!i1Images.isEmpty())
        return SeriesSize{sizeOf(*i1Images.first()), QStringLiteral("I1")};
    if (!i0Images.isEmpty())
        return SeriesSize{sizeOf(*i0Images.first()), QStringLiteral("I0")};
    return std::nullopt;
}

std::optional<Body::SeriesSize> Body::sizeToFit(EX_CMD_ID id, quint64 serial, const LoadRequests &requests) const
{
    // The I1 series decides the size. A series loaded afresh is measured
    // against none of the images it replaces: it takes the size that most of
    // its own files share, so that a stray file coming first does not decide.
    const bool afresh = requests.replacing(serial);
    if (!i1Images.isEmpty() && (id == LOAD_I0_FILES || !afresh))
        return SeriesSize{sizeOf(*i1Images.first()), QStringLiteral("I1")};
    if (id == LOAD_I0_FILES && !afresh && !i0Images.isEmpty())
        return SeriesSize{sizeOf(*i0Images.first()), QStringLiteral("I0")};
    const QSize common = requests.commonSize(serial);
    if (common.isValid())
        return SeriesSize{common, QString()};
    return std::nullopt;
}

QString Body::darkMisfit(const TiffData &dark) const
{
    const std::optional<SeriesSize> loaded = loadedSize();
    if (!loaded || loaded->size == sizeOf(dark))
        return {};
    return tr("it is %1 pixels, the %2 images %3")
        .arg(sizeText(sizeOf(dark)), loaded->series, sizeText(loaded->size));
}

void Body::leaveOut(EX_CMD_ID id, LoadRequests &requests, quint64 serial, const QString &file, const QString &why)
{
    LoadRequests::Notes *notes = requests.notes(serial);
    if (!notes || notes->leftOut.count < leftOutInDebug) {
        qDebug().noquote() << QStringLiteral("Not taken into the %1 series:").arg(seriesName(id)) << lineHead(file)
                           << lineHead(why);
    }
    if (notes)
        notes->leftOut.add(tr("%1 (%2)").arg(lineHead(QFileInfo(file).fileName()), why));
}

void Body::loadSkipped(EX_CMD_ID id, LoadRequests &requests, const QString &file, FileFault fault, quint64 serial)
{
    if (!requests.isCurrent(serial))
        return;
    QString why;
    switch (fault) {
    case FileFault::Missing:
        why = tr("no such file");
        break;
    case FileFault::NoFolder:
        why = tr("no folder %1").arg(QFileInfo(file).path());
        break;
    case FileFault::Unreadable:
        why = tr("cannot be read");
        break;
    }
    leaveOut(id, requests, serial, file, why);
}

void Body::dropImages(ImageStack &stack)
{
    for (const TiffData *img : stack)
        displayImages.forget(img);
    if (longPasses > 0)
        retiredImages << stack.release();
    else
        stack.clear();
    // The images a series was taken from are gone; those loaded next take
    // values of their own.
    rebuildDarkAreaSeries();
    emit spectrumInputsChanged();
}

void Body::retireImage(TiffData *image)
{
    if (longPasses > 0 && image)
        retiredImages << image;
    else
        delete image;
}

void Body::beginLongPass()
{
    ++longPasses;
}

void Body::endLongPass()
{
    if (--longPasses > 0)
        return;
    qDeleteAll(retiredImages);
    retiredImages.clear();
}

bool Body::takeImage(TiffData *data, int fNo, int totalFiles, quint64 serial, LoadRequests &requests,
                     SelectDataFiles *panel, ImageStack &stack)
{
    if (!data)
        return false;
    // An image of a stopped or replaced load.
    if (!requests.isCurrent(serial)) {
        delete data;
        return false;
    }
    const EX_CMD_ID id = &stack == &i1Images ? LOAD_I1_FILES : LOAD_I0_FILES;
    // A wrong file in the selection, or a series of another size than the
    // one loaded: an image of another size would spoil every spectrum. The
    // rest of the load goes on.
    const QSize size = sizeOf(*data);
    const std::optional<SeriesSize> fit = sizeToFit(id, serial, requests);
    if (fit && size != fit->size) {
        leaveOut(id, requests, serial, data->fileName,
                 fit->series.isEmpty()
                     ? tr("%1 pixels, most files of the load %2").arg(sizeText(size), sizeText(fit->size))
                     : tr("%1 pixels, the %2 images %3").arg(sizeText(size), fit->series, sizeText(fit->size)));
        delete data;
        return false;
    }
    const std::optional<SeriesSize> before = loadedSize();
    // The first image of a new series replaces the one loaded.
    if (requests.replacing(serial) && id == LOAD_I1_FILES) {
        dropI1Series();
        // The spectrum windows fit their range to the first spectrum of the new stack.
        spektrane->xRangeFlag = true;
        analyzer->spektrane()->xRangeFlag = true;
    } else if (requests.replacing(serial)) {
        dropI0Series();
    }
    requests.took(serial);
    data->colorBar = CBar;
    data->energy = panel->addFile(data->fileName, fNo, totalFiles);
    if (LoadRequests::Notes *notes = requests.notes(serial)) {
        if (panel->energyFromPlace(data->fileName))
            notes->byPosition.add(
                tr("%1 (%2 eV)").arg(QFileInfo(data->fileName).fileName(), QString::number(data->energy)));
        // Told once: every image of the load meets the same reference.
        if (notes->energyShortfall.isEmpty())
            notes->energyShortfall = panel->energyCountNotice(totalFiles);
        // Spectra take the images in ascending energy, not in this order:
        // names that cross 10 keV unpadded, or a scan that runs down.
        if (!stack.isEmpty() && data->energy < stack.last()->energy)
            notes->energyFalls.add(tr("%1 (%2 eV after %3 eV)")
                                       .arg(QFileInfo(data->fileName).fileName(), QString::number(data->energy),
                                            QString::number(stack.last()->energy)));
    }
    stack.append(data);
    if (!before || before->size != size) {
        const QScopedValueRollback<bool> reportTo(forCommand, requests.waitedFor(serial));
        dropMisfits();
    }
    return true;
}

void Body::dropMisfits()
{
    const NoticeGroup told(*this);
    // The I1 series sets the size: an I0 series of another size would spoil
    // every spectrum, a dark image of another size would be subtracted from
    // the wrong pixels.
    if (!i1Images.isEmpty() && !i0Images.isEmpty()) {
        const QSize i1 = sizeOf(*i1Images.first());
        const QSize i0 = sizeOf(*i0Images.first());
        if (i0 != i1) {
            qDebug().noquote() << "I0 series cleared:" << sizeText(i0) << "pixels, the I1 images" << sizeText(i1);
            tellUser(tr("I0 series cleared: its images are %1 pixels, the I1 images %2")
                         .arg(sizeText(i0), sizeText(i1)));
            dropI0Series();
        }
    }
    const QString misfit = darkImage ? darkMisfit(*darkImage) : QString();
    if (!misfit.isEmpty()) {
        qDebug().noquote() << "Dark image cleared:" << lineHead(darkImage->fileName) << misfit;
        tellUser(tr("Dark image %1 cleared: %2").arg(DarkFileName->text(), misfit));
        clearDark();
    }
}

void Body::loadedI1(TiffData *data, int fNo, int totalFiles, bool busy, quint64 serial)
{
    if (!takeImage(data, fNo, totalFiles, serial, i1Requests, SelectI1Files, i1Images))
        return;
    // While a load runs only the list grows; the view follows its last image.
    if (busy && !SelectI1Files->showLatest()) {
        i1ViewBehind = true;
        return;
    }
    takeI1View();
}

void Body::takeI1View()
{
    i1ViewBehind = false;
    const TiffData *first = i1Images.first();
    imageW = first->width;
    imageH = first->height;
    imgXOffset = first->originX;
    imgYOffset = first->originY;
    SeekBar->setMaximum(int(i1Images.size() - 1));
    // Without "show latest" the choice stays with the slider, so that the
    // view never jumps to an image the slider does not stand at.
    if (SelectI1Files->showLatest())
        showData(int(i1Images.size() - 1));
    else
        SelectI1Files->select(SeekBar->value());
}

void Body::loadedI0(TiffData *data, int fNo, int totalFiles, bool busy, quint64 serial)
{
    if (!takeImage(data, fNo, totalFiles, serial, i0Requests, SelectI0Files, i0Images))
        return;
    if (busy && !SelectI0Files->showLatest())
        return;
    showXafsSpectrum();
}

void Body::finishedLoadI1Files()
{
    curX = curY = 0;
    showXafsSpectrum();
    // The next load fits the spectrum windows' energy range again only when asked.
    spektrane->xRangeFlag = false;
    analyzer->spektrane()->xRangeFlag = false;
    if (i1Images.isEmpty())
        return;
    // The last image may have been announced with more to come and then
    // never come (a file that cannot be read): the view still follows it.
    if (i1ViewBehind)
        takeI1View();
    const ImageStack::Exposure t = i1Images.exposure();
    SelectI1Files->setExpTimeMS(t.ms, t.common);
    clearUpdateI1DarkArea();
}

void Body::finishedLoadI0Files()
{
    curX = curY = 0;
    showXafsSpectrum();
    if (i0Images.isEmpty())
        return;
    const ImageStack::Exposure t = i0Images.exposure();
    SelectI0Files->setExpTimeMS(t.ms, t.common);
    clearUpdateI0DarkArea();
}

void Body::dropViewOf(const ImageStack &stack)
{
    // Only a record about to be deleted leaves the view: clearing one stack
    // (a new load of I0 does) must not blank the picture of the other one or
    // a map that is being looked at.
    if (std::find(stack.begin(), stack.end(), dispA->data()) != stack.end())
        showImage(nullptr);
}

void Body::clearI1Files()
{
    stopLoad(i1Loader, i1Requests, LOAD_I1_FILES);
    dropI1Series();
}

void Body::clearI0Files()
{
    stopLoad(i0Loader, i0Requests, LOAD_I0_FILES);
    dropI0Series();
}

void Body::dropI1Series()
{
    dropViewOf(i1Images);
    SelectI1Files->clearFiles();
    imgProc.setImgData(nullptr);
    dropImages(i1Images);
    i1ViewBehind = false;
}

void Body::dropI0Series()
{
    dropViewOf(i0Images);
    SelectI0Files->clearFiles();
    dropImages(i0Images);
}

SelectDataFiles *Body::activePanel() const
{
    return ShowData->isChecked() ? SelectI1Files : SelectI0Files;
}

const ImageStack &Body::activeStack() const
{
    return ShowData->isChecked() ? i1Images : i0Images;
}

void Body::showImage(TiffData *image)
{
    displayImages.show(image, currentColorWindow());
    dispA->setData(image);
}

void Body::showData(int no)
{
    SeekBar->setValue(no);
    ValueGate::of(ImgNo)->put(QString::number(no));
    {
        // The panel's choice is the slider's image: what shows or reads "the
        // image chosen" later (a switch of the view, a save, the profiles)
        // takes the image the slider stands at. Said quietly: the choice
        // shows it here.
        SelectDataFiles *panel = ShowI0->isChecked() ? SelectI0Files : SelectI1Files;
        const QSignalBlocker quiet(panel);
        panel->select(no);
    }
    // A map shown stays: the slider and the number follow the stack alone.
    if (!ShowData->isChecked() && !ShowI0->isChecked())
        return;
    dispA->setShowOverLayer(false);
    const ImageStack &stack = activeStack();
    if (no < 0 || no >= stack.size())
        return;
    TiffData *image = stack.at(no);
    showImage(image);
    // The alignment panel measures I1 images only.
    if (ShowData->isChecked())
        imgProc.setImgData(image);
    ImgNo->setToolTip(image->fileName);
    dispA->update();
}

void Body::seekImage(int n)
{
    showData(n);
}

void Body::newImageNo()
{
    if (offerCount(ImgNo, ImgNo->text()))
        showData(fieldInt(ImgNo->text()));
}

void Body::prev()
{
    activePanel()->prev();
}

void Body::next()
{
    activePanel()->next();
}

void Body::sliderMoved(int idx)
{
    const ImageStack &stack = activeStack();
    if (idx >= 0 && idx < stack.size()) {
        spektrane->energyMarker = stack.at(idx)->energy;
        spektrane->update();
    }
    showData(idx);
}

void Body::dispImgSelected(bool)
{
    if (ShowData->isChecked()) {
        showData(SelectI1Files->Selected->currentIndex());
    } else if (ShowI0->isChecked()) {
        showData(SelectI0Files->Selected->currentIndex());
    } else if (ShowShiftMap->isChecked()) {
        dispA->setShowOverLayer(true);
        dispA->setOverlayMap(&eShiftMap);
    } else if (ShowResAnalysis->isChecked()) {
        dispA->setShowOverLayer(true);
        dispA->setOverlayMap(analyzer->currentResultMap());
    }
    dispA->update();
}

void Body::cBarUpdating()
{
    if (ShowShiftMap->isChecked()) {
        if (eShiftMap.hasData())
            eShiftMap.genImg();
    } else if (ShowResAnalysis->isChecked()) {
        setupResAnalysisImage();
    } else {
        const ImageStack &stack = activeStack();
        const int idx = activePanel()->Selected->currentIndex();
        if (idx >= 0 && idx < stack.size())
            displayImages.recolour(stack.at(idx), currentColorWindow());
    }
    dispA->update();
}

void Body::cBarUpdated()
{
    qDebug() << "cBarUpdated" << CBar->displayMin() << CBar->displayMax();
    if (ShowShiftMap->isChecked() || ShowResAnalysis->isChecked()) {
        cBarUpdating();
        return;
    }
    // Only the shown image is drawn now; the others are marked and drawn
    // with these colours when they are shown.
    const ImageStack &stack = activeStack();
    const int idx = activePanel()->Selected->currentIndex();
    if (idx >= 0 && idx < stack.size()) {
        const ColorWindow colours = currentColorWindow();
        for (TiffData *img : stack)
            displayImages.recolour(img, colours);
    }
    dispA->update();
}
