// Saving images, maps, view pictures and per-pixel spectra, the sum-up map,
// and sending spectra to the network.
#include "body.h"

#include "analysis/areascanrunner.h"
#include "image/tiffdata.h"
#include "image/tiffwriter.h"
#include "panels/analyzer.h"
#include "panels/calibctrl.h"
#include "panels/lcfreference.h"
#include "panels/savedatacfg.h"
#include "panels/sumupctrl.h"
#include "saving/imageinfo.h"
#include "saving/mapsave.h"
#include "saving/savenames.h"
#include "saving/spectrafile.h"
#include "saving/spectrumblock.h"
#include "saving/sumup.h"
#include "stack/stackspectra.h"

#include <QDebug>
#include <QDir>
#include <QPainter>
#include <QScopedValueRollback>

#include <memory>
#include <vector>
#include <utility>

namespace {

// The STARS event text: the event name, a blank, the argument.
QString eventText(const QString &event, const QString &arg)
{
    return QStringLiteral("%1 %2").arg(event, arg);
}

} // namespace

Body::SaveReport::SaveReport(Body &body)
    : m_body(body)
{
    ++m_body.openSaveReports;
}

Body::SaveReport::~SaveReport()
{
    if (--m_body.openSaveReports == 0)
        m_body.tellUnsaved();
}

void Body::noteUnsaved(const QString &file)
{
    unsavedFiles << file;
    if (openSaveReports == 0)
        tellUnsaved();
}

void Body::noteUnsaved(const QStringList &files)
{
    const SaveReport report(*this);
    for (const QString &file : files)
        noteUnsaved(file);
}

void Body::tellUnsaved()
{
    if (unsavedFiles.isEmpty())
        return;
    const QStringList files = std::exchange(unsavedFiles, {});
    // Many at once (an automatic save into a full disk) are counted, so the
    // notice keeps to one readable line.
    if (files.size() <= namedInNotice)
        tellUser(tr("Could not save %1").arg(files.join(QStringLiteral(", "))));
    else
        tellUser(tr("Could not save %1 files, the first %2: %3")
                     .arg(QString::number(files.size()), QString::number(namedInNotice),
                          files.first(namedInNotice).join(QStringLiteral(", "))));
}

void Body::showSaveDataDialog()
{
    if (saveDataCfg->SaveAsTiff->isChecked())
        dataSaveDialog->setNameFilters({tr("Tiff File (*.tif)"), tr("Any Files (* *.*)")});
    else
        dataSaveDialog->setNameFilters({tr("Data File (*.dat)"), tr("Any Files (* *.*)")});
    dataSaveDialog->show();
}

void Body::saveImage(const QString &fname)
{
    const SaveReport report(*this);
    const QString name = SaveNames::viewPicture(fname);
    // A file that was not written is never announced.
    if (savePicture(dispA->viewImage(), name)) {
        stars->sendEvent(QString(), eventText(QStringLiteral("SavedImage"), name));
    } else {
        qDebug() << "Can't save the view picture" << name;
        noteUnsaved(name);
    }
    const QString bar = SaveNames::viewColorBar(name);
    if (!savePicture(CBar->barImage(), bar))
        noteUnsaved(bar);
    const QString info = SaveNames::imageInfo(name);
    if (!writeImageInfo(info, dispA->viewWindow()))
        noteUnsaved(info);
}

void Body::saveImageWNum(const QString &fname, const QString &num)
{
    saveImage(SaveNames::viewPictureWithNumber(fname, num));
}

void Body::saveAllImages(const QString &fname)
{
    const SaveReport report(*this);
    // Map type 0 (dMut), then 1 (ratio), of every row that takes part.
    const QList<LCFReference *> &refs = analyzer->lcfRefs();
    for (int t = 0; t < 2; ++t) {
        for (int r = 0; r < refs.size(); ++r) {
            if (!refs[r]->takesPart())
                continue;
            const Analyzed2DRes *map = analyzer->refResultMap(r, t);
            const QString name = SaveNames::referenceMap(fname, r, t);
            if (map && map->hasData() && map->img() && !savePicture(*map->img(), name))
                noteUnsaved(name);
        }
    }
}

bool Body::refusedWithoutResultMap(const QString &file)
{
    if (analyzer->currentResultMap())
        return false;
    qDebug() << "No result map: nothing saved";
    tellUser(tr("Could not save %1: there is no result map").arg(file));
    return true;
}

void Body::saveData(const QString &fname)
{
    const SaveReport report(*this);
    const int n = analyzer->shownRefNo();
    const bool asTiff = saveDataCfg->SaveAsTiff->isChecked();
    // Without a map there is nothing to save, and no colour bar of it either.
    if (refusedWithoutResultMap(asTiff ? SaveNames::mapTiff(fname, n) : SaveNames::mapText(fname, n)))
        return;
    if (asTiff) {
        qDebug() << "selected tiff";
        saveDataAsTiff(fname, n);
        const QString bar = SaveNames::mapColorBar(fname, n);
        if (!savePicture(CBar->barImage(), bar))
            noteUnsaved(bar);
    } else {
        qDebug() << "selected text";
        saveDataAsText(fname, n);
    }
}

void Body::saveDataAsText(const QString &fname, int ext)
{
    saveDataAsText(QFileInfo(SaveNames::mapText(fname, ext)), analyzer->currentResultMap(),
                   saveDataCfg->TiffAsAnalyzed->isChecked(), saveDataCfg->DataCommaSeparated->isChecked(),
                   saveDataCfg->DataXYVal->isChecked());
}

void Body::saveDataAsTiff(const QString &fname, int ext)
{
    if (refusedWithoutResultMap(SaveNames::mapTiff(fname, ext)))
        return;
    saveDataAsTiff(SaveNames::mapTiff(fname, ext), analyzer->currentResultMap(),
                   saveDataCfg->TiffAsAnalyzed->isChecked(), saveDataCfg->TiffFixedScale->isChecked(),
                   saveDataCfg->tiffScaleMin(), saveDataCfg->tiffScaleMax());
}

void Body::saveDataAsText(const QFileInfo &fo, Analyzed2DRes *a2dr, bool, bool csv, bool xyv)
{
    // No map, nothing written: the save failed all the same.
    const QString written =
        a2dr && !a2dr->data().empty() ? Analyzed2DRes::saveAsText(a2dr, fo, csv, xyv) : QString();
    if (!written.isEmpty())
        stars->sendEvent(QString(), eventText(QStringLiteral("SavedDataAsText"), written));
    else
        noteUnsaved(fo.filePath());
}

void Body::saveDataAsTiff(const QString &fname, Analyzed2DRes *a2dr, bool asAnalyzed, bool isFixedScale, double min,
                          double max)
{
    if (!a2dr || !a2dr->hasData()) {
        noteUnsaved(fname);
        return;
    }
    if (!saveMapTiff(fname, a2dr, asAnalyzed, isFixedScale, min, max)) {
        qDebug() << "Can't save the map" << fname;
        noteUnsaved(fname);
    }
}

void Body::saveScreenAs(const QString &fname)
{
    const QString name = SaveNames::screenPicture(fname);
    // The view's canvas, at the size it last painted a picture, with the
    // picture and the overlay over it; nothing before the first picture.
    QImage screen;
    if (!lastPaintSize.isEmpty()) {
        screen = QImage(lastPaintSize, QImage::Format_RGB32);
        screen.fill(Qt::black);
        QPainter p(&screen);
        dispA->drawImage(&p);
        draw(&p);
    }
    if (savePicture(screen, name)) {
        stars->sendEvent(QString(), eventText(QStringLiteral("SavedScreen"), name));
    } else {
        qDebug() << "Can't save the screen picture" << name;
        noteUnsaved(name);
    }
}

void Body::savedXafsData(const QString &fname)
{
    qDebug() << "saved xafs data" << fname;
    stars->sendEvent(QString(), eventText(QStringLiteral("SavedXafsData"), fname));
}

void Body::sendXafsDataToStars(const QByteArray &data)
{
    SpectrumBlockInfo info;
    if (!i1Images.isEmpty())
        info.i1File = i1Images.first()->fileName;
    if (!i0Images.isEmpty())
        info.i0File = i0Images.first()->fileName;
    info.x = curX;
    info.y = curY;
    info.viewHW = viewHWidth();
    info.viewVW = viewVWidth();
    info.analyzeHW = analyzeHWidth();
    info.analyzeVW = analyzeVWidth();
    const QByteArray block = spectrumBlock(info, data);
    if (useStars)
        stars->sendEvent(QString(), eventText(QStringLiteral("SendXafsData"), spectrumBlockEvent(block)));
    if (client->isEnabled())
        client->send(block);
}

void Body::saveFlatDark()
{
    const SaveReport report(*this);
    const QString flat = QStringLiteral("flat.dat");
    const QString dark = QStringLiteral("dark.dat");
    // Before any image the size is unknown: a file of no size is no image.
    if (imageW < 1 || imageH < 1) {
        qDebug() << "No image: flat.dat and dark.dat are not written";
        noteUnsaved(QDir::current().absoluteFilePath(flat));
        noteUnsaved(QDir::current().absoluteFilePath(dark));
        return;
    }
    TiffWriter writer;
    const auto failed = [this](const QString &name) {
        qDebug() << "Can't save" << QDir::current().absoluteFilePath(name);
        noteUnsaved(QDir::current().absoluteFilePath(name));
    };
    if (!writer.writeFlat(flat, imageW, imageH))
        failed(flat);
    if (!writer.writeDark(dark, imageW, imageH))
        failed(dark);
}

namespace {

// One per-pixel spectrum file of the given kind over the analysis grid,
// written behind a progress dialog that can stop it.
void writeEachSpectrum(Body &b, const QString &fname, SpectraKind kind)
{
    SpectraFileSpec spec;
    spec.kind = kind;
    if (!b.setupAnalyzeCond(spec.grid)) {
        b.noteUnsaved(SaveNames::spectraFile(fname)); // no I1 image
        return;
    }
    spec.binHW = b.viewHWidth();
    spec.binVW = b.viewVWidth();
    if (kind == SpectraKind::Normalized) {
        spec.sElm = b.suggestElm();
        spec.bgMode = b.calibCtrl->TargetBGVictreen->isChecked() ? VictLine::Victoreen : VictLine::Straight;
    }
    const QString name = SaveNames::spectraFile(fname);
    // The pass lets events run: a load, a clear or a new energy-shift map
    // arriving meanwhile must not reach the file half way, so it is written
    // from the stacks and the shifts as they stand now.
    const std::shared_ptr<const StackSpectra> spectra =
        StackSpectra::snapshot(b.i1Images, b.i0Images, b.spectrumSettings());
    ShiftAt shift;
    if (kind != SpectraKind::Raw) {
        const ScanGrid grid(spec.grid);
        auto shifts = std::make_shared<std::vector<double>>(size_t(grid.count()));
        for (qint64 i = 0; i < grid.count(); ++i) {
            const ScanWindow w = grid.window(i);
            (*shifts)[size_t(i)] = b.eShiftAt(w.cx, w.cy);
        }
        shift = [grid, shifts](int x, int y) {
            const qint64 i = grid.indexOf(x, y);
            return i < 0 ? 0.0 : (*shifts)[size_t(i)];
        };
    }
    SpectraFileResult result = SpectraFileResult::Cancelled;
    b.runLongPass(Body::tr("Saving spectra to %1").arg(name), [&](const Body::PassProgress &progress) {
        result = writeSpectraFile(name, spec, *spectra, shift,
                                  [&progress](qint64 done, qint64 total) { return progress(done, total); });
    });
    // A pass the user cancelled is no failure.
    if (result == SpectraFileResult::CantOpen || result == SpectraFileResult::WriteFailed)
        b.noteUnsaved(name);
}

} // namespace

void Body::saveEachSpectrum(const QString &fname)
{
    const SaveReport report(*this);
    if (SaveAsNormalizedXAFS->isChecked())
        saveEachNormalizedXafsSpectrum(fname);
    if (SaveAsRawXAFS->isChecked())
        saveEachRawXafsSpectrum(fname);
    if (SaveAsRaw->isChecked())
        saveEachRawSpectrum(fname);
}

void Body::saveEachNormalizedXafsSpectrum(const QString &fname)
{
    writeEachSpectrum(*this, fname, SpectraKind::Normalized);
}

void Body::saveEachRawXafsSpectrum(const QString &fname)
{
    writeEachSpectrum(*this, fname, SpectraKind::RawXafs);
}

void Body::saveEachRawSpectrum(const QString &fname)
{
    writeEachSpectrum(*this, fname, SpectraKind::Raw);
}

void Body::doSumUp()
{
    // The analysis panel stays usable while the pass runs: a second sum-up
    // started meanwhile would end first and then be overwritten by this one.
    if (sumUpRunning) {
        qDebug() << "sum-up already running";
        tellUser(tr("A sum-up is already running"));
        return;
    }
    const QScopedValueRollback running(sumUpRunning, true);
    AnalyzeCond ac;
    setupAnalyzeCond(ac); // with no I1 image the grid stays empty, and so does the map
    // Copies: images loaded or cleared and ranges edited while the pass lets
    // events run do not reach it.
    const QList<TiffData *> images = i1Images.images();
    const QList<SumUpRange> ranges = analyzer->SumUpC->ranges;
    // Ranges only typed into "From" and "To" are not in the list: a sum of
    // nothing would replace the last picture by a blank one.
    if (ranges.isEmpty()) {
        qDebug() << "sum-up without a range: nothing summed";
        tellUser(tr("Sum up not made: no range has been added (From, To, then Add)"));
        return;
    }
    Analyzed2DRes *map = &analyzer->sumUpMap;
    bool summed = false;
    runLongPass(tr("Sum up"), [&](const PassProgress &progress) {
        summed = sumUp(ac, images, ranges, *map, [&progress](qint64 done, qint64 total) {
            return progress(done, total);
        });
    });
    // Cancelled: the map and the picture of the last sum-up stay, still a pair.
    if (!summed) {
        qDebug() << "sum-up cancelled: the map and sumUpImg.png are kept";
        return;
    }
    map->genImg();
    const QString name = QDir::current().absoluteFilePath(QStringLiteral("sumUpImg.png"));
    // Replaced whole or not at all.
    if (!map->img() || !savePicture(*map->img(), name)) {
        qDebug() << "Can't save" << name;
        noteUnsaved(name);
    }
}
