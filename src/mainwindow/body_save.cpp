// Saving images, maps, view pictures and per-pixel spectra, the sum-up map,
// and sending spectra to the network.
#include "body.h"

#include "analysis/areascanrunner.h"
#include "core/savefile.h"
#include "core/textitems.h"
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

#include <algorithm>
#include <memory>
#include <vector>
#include <utility>

namespace {

// The STARS event text: the event name, a blank, the argument.
QString eventText(const QString &event, const QString &arg)
{
    return QStringLiteral("%1 %2").arg(event, arg);
}

// The files a notice names: all of them, or their count and the first few.
QString namedFiles(const QStringList &files, qsizetype named)
{
    if (files.size() <= named)
        return files.join(QStringLiteral(", "));
    return Body::tr("%1 files, the first %2: %3")
        .arg(QString::number(files.size()), QString::number(named), files.first(named).join(QStringLiteral(", ")));
}

// The folder that holds every one of `files`, however deep.
QString commonFolder(const QStringList &files)
{
    QString folder = QFileInfo(files.first()).absolutePath();
    const auto holds = [](const QString &dir, const QString &file) {
        return file.startsWith(dir.endsWith(u'/') ? dir : dir + u'/');
    };
    for (const QString &f : files) {
        while (!holds(folder, QFileInfo(f).absoluteFilePath())) {
            const QString up = QFileInfo(folder).absolutePath();
            if (up == folder)
                break;
            folder = up;
        }
    }
    return folder;
}

// The files by their names below the folder that holds them all.
QStringList namesBelow(const QStringList &files)
{
    const QDir folder(commonFolder(files));
    QStringList names;
    for (const QString &f : files)
        names << folder.relativeFilePath(QFileInfo(f).absoluteFilePath());
    return names;
}

// Those names (see namedFiles), and that folder, to be told once.
struct NamesInFolder
{
    QString names;
    QString folder;
};

NamesInFolder namesInFolder(const QStringList &files, qsizetype named)
{
    return {namedFiles(namesBelow(files), named), commonFolder(files)};
}

// The files of a notice, the folder told once, so that what the notice says
// of them is not lost behind their paths. One file is named by its path.
QString filesInFolder(const QStringList &files, qsizetype named)
{
    if (files.size() == 1)
        return files.first();
    const NamesInFolder n = namesInFolder(files, named);
    return Body::tr("%1 in %2").arg(n.names, n.folder);
}

// Where the user sets the fixed scale of the maps that Save Data writes.
QString saveDataScaleSetIn()
{
    return Body::tr("with Cfg. beside Save Data, or saveDataCfg_tiff_scale_min and saveDataCfg_tiff_scale_max");
}

} // namespace

Body::SaveReport::SaveReport(Body &body, Told about)
    : m_group(body)
    , m_body(body)
    , m_about(about)
    , m_noticesBefore(body.noticesTold)
{
    ++m_body.openSaveReports;
}

Body::SaveReport::SaveReport(Body &body, Told about, quint64 noticesBefore)
    : m_group(body, noticesBefore)
    , m_body(body)
    , m_about(about)
    , m_noticesBefore(noticesBefore)
{
    ++m_body.openSaveReports;
}

Body::SaveReport::~SaveReport()
{
    if (--m_body.openSaveReports != 0)
        return;
    m_body.tellUnsaved(m_about);
    // Nothing refused, unsaved or clipped: the save succeeded.
    if (m_body.noticesTold == m_noticesBefore)
        m_body.toldDone(m_about);
}

void Body::noteUnsaved(const QString &file, const QString &why)
{
    if (!why.isEmpty() && !unsavedWhy.contains(why))
        unsavedWhy << why;
    unsavedFiles << file;
    if (openSaveReports == 0)
        tellUnsaved(Told::Other);
}

void Body::noteUnsaved(const QStringList &files, const QString &why)
{
    const SaveReport report(*this);
    if (!why.isEmpty() && !unsavedWhy.contains(why))
        unsavedWhy << why;
    for (const QString &file : files)
        noteUnsaved(file);
}

void Body::noteUnsaved(const SetWritten &set)
{
    noteUnsaved(set.unwritten, set.why);
}

void Body::spectraNotSaved(const QStringList &files, const QString &why)
{
    const SaveReport report(*this, Told::SpectrumWindow);
    noteUnsaved(files, why);
}

void Body::noteScale(const QString &setIn, double min, double max, const QString &file, const MapTiff &saved)
{
    const bool refused = saved.status == MapTiff::Status::UnusableScale;
    if (!refused && (saved.status != MapTiff::Status::Saved || saved.clipped == 0))
        return;
    auto note = std::find_if(scaleNotes.begin(), scaleNotes.end(), [&](const ScaleNote &n) {
        return n.setIn == setIn && n.refused == refused;
    });
    if (note == scaleNotes.end()) {
        ScaleNote n;
        n.setIn = setIn;
        n.min = min;
        n.max = max;
        n.refused = refused;
        scaleNotes.append(n);
        note = scaleNotes.end() - 1;
    }
    note->files << file;
    note->clipped += saved.clipped;
    note->total += saved.total;
    if (openSaveReports == 0)
        tellUnsaved(Told::Other);
}

void Body::tellUnsaved(Told about)
{
    const QStringList files = std::exchange(unsavedFiles, {});
    const QStringList why = std::exchange(unsavedWhy, {});
    // Many at once (an automatic save into a full disk) are counted, so the
    // notice keeps to one readable line. Their count and what stood in the
    // way come before their names, which may be long.
    if (files.size() > 1 && !why.isEmpty()) {
        QStringList names = namesBelow(files);
        if (names.size() > namedInNotice) {
            names.resize(namedInNotice);
            names << QStringLiteral("…");
        }
        tellAbout(about, tr("Could not save %1 files (%2): %3")
                             .arg(QString::number(files.size()), why.join(QStringLiteral("; ")),
                                  tr("%1 in %2").arg(names.join(QStringLiteral(", ")), commonFolder(files))));
    } else if (files.size() == 1 && !why.isEmpty()) {
        tellAbout(about, tr("Could not save (%1): %2").arg(why.join(QStringLiteral("; ")), files.first()));
    } else if (!files.isEmpty()) {
        tellAbout(about, tr("Could not save %1").arg(filesInFolder(files, namedInNotice)));
    }
    // A fixed scale that turns every value into 0, or some values into its
    // ends, would otherwise go unnoticed until the file is read. The counts
    // and the scale come first: the files may fill the status bar.
    for (const ScaleNote &n : std::exchange(scaleNotes, {})) {
        const QString min = QString::number(n.min);
        const QString max = QString::number(n.max);
        if (n.refused)
            tellAbout(about, tr("Could not save with the fixed scale %1 to %2, which is empty, reversed or not a "
                                "number and is set %3: %4")
                                 .arg(min, max, n.setIn, filesInFolder(n.files, namedInNotice)));
        else
            tellAbout(about, tr("Saved with %1 of %2 values clipped to the fixed scale %3 to %4, which is set %5: %6")
                                 .arg(QString::number(n.clipped), QString::number(n.total), min, max, n.setIn,
                                      filesInFolder(n.files, namedInNotice)));
    }
}

void Body::tellWritten(Told about, const QString &what, const QStringList &files)
{
    if (files.isEmpty())
        return;
    const NamesInFolder n = namesInFolder(files, namedInNotice);
    tellAbout(about, tr("%1: %2 written in %3").arg(what, n.names, n.folder), Weight::Done);
}

void Body::fvPicturesNotSaved(const QStringList &files, const QString &why)
{
    const SaveReport report(*this, Told::FVPictures);
    noteUnsaved(files, why);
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
    const SaveReport report(*this, Told::SaveImage);
    const QString name = SaveNames::viewPicture(fname);
    const QString bar = SaveNames::viewColorBar(name);
    const QString info = SaveNames::imageInfo(name);
    const MemoryBudget::Ask memory = MemoryBudget::ask(dispA->viewImageBytes());
    if (!memory.fits()) {
        tellAbout(Told::SaveImage, tr("Could not save (%1): %2").arg(memory.refusal(), name));
        return;
    }
    // The picture, its colour bar and the window it shows are one set: all
    // are replaced or none, so that no picture stands beside another's bar.
    const SetWritten written = writeMadeSet({{name, pictureBytes(dispA->viewImage(), name)},
                                             {bar, pictureBytes(CBar->barImage(), bar)},
                                             {info, imageInfoText(dispA->viewWindow()), QIODevice::Text}});
    // A file that was not written is never announced.
    if (written.unwritten.isEmpty())
        stars->sendEvent(QString(), eventText(QStringLiteral("SavedImage"), name));
    else
        qDebug() << "Can't save the view picture" << lineHead(name);
    noteUnsaved(written);
}

void Body::saveImageWNum(const QString &fname, const QString &num)
{
    saveImage(SaveNames::viewPictureWithNumber(fname, num));
}

void Body::saveAllImages(const QString &fname)
{
    const SaveReport report(*this, Told::SaveAllImages);
    // Map type 0 (dMut), then 1 (ratio), of every row that takes part; the
    // pictures of one run are one set.
    QList<WholeFile> set;
    const QList<LCFReference *> &refs = analyzer->lcfRefs();
    for (int t = 0; t < 2; ++t) {
        for (int r = 0; r < refs.size(); ++r) {
            if (!refs[r]->takesPart())
                continue;
            const Analyzed2DRes *map = analyzer->refResultMap(r, t);
            const QString name = SaveNames::referenceMap(fname, r, t);
            if (map && map->hasData() && map->img())
                set.append({name, pictureBytes(*map->img(), name)});
        }
    }
    if (set.isEmpty()) {
        qDebug() << "No LCF reference map: nothing saved";
        tellAbout(Told::SaveAllImages, tr("Could not save the LCF reference maps (no reference that takes part has "
                                          "a map): %1")
                                           .arg(lineHead(QFileInfo(fname).absoluteFilePath())));
        return;
    }
    noteUnsaved(writeMadeSet(set));
}

Analyzed2DRes *Body::mapToSave(const QString &file)
{
    // The map as selected, drawn or not: a run without "Disp. on Time" draws
    // its maps only at its end, and its values are there before.
    Analyzed2DRes *map = analyzer->selectedMap();
    if (map && !map->data().empty() && map->windowsHoldingValues() > 0)
        return map;
    qDebug() << "No result map: nothing saved";
    // A map that holds values elsewhere is named, with what selects it.
    const QString select = analyzer->selectionWithValues();
    if (select.isEmpty())
        tellAbout(Told::SaveData, tr("Could not save (there is no result map): %1").arg(file));
    else
        tellAbout(Told::SaveData, tr("Could not save (there is no result map; select %1): %2").arg(select, file));
    return nullptr;
}

void Body::noteWindowsHeld(const QString &file, const Analyzed2DRes &map)
{
    // The file writes 0 for a window without a value, which no reader can
    // tell from a value: the save says how many hold one. The file was
    // written, so this is what was done, not a failure, and it stays shown
    // when the save ends.
    const qint64 held = map.windowsHoldingValues();
    const qint64 windows = map.cond().windowCount();
    if (held >= windows)
        return;
    tellAbout(Told::Other, tr("Saved %1 of %2 windows with values; the other %3 hold none (not computed, "
                                 "no result, or off the images) and are written as 0: %4")
                                  .arg(QString::number(held), QString::number(windows),
                                       QString::number(windows - held), file),
              Weight::Done);
}

void Body::saveData(const QString &fname)
{
    const SaveReport report(*this, Told::SaveData);
    const int n = analyzer->shownRefNo();
    const bool asTiff = saveDataCfg->SaveAsTiff->isChecked();
    const QString file = asTiff ? SaveNames::mapTiff(fname, n) : SaveNames::mapText(fname, n);
    // Without a map there is nothing to save, and no colour bar of it either.
    Analyzed2DRes *map = mapToSave(file);
    if (!map)
        return;
    bool written = false;
    if (asTiff) {
        qDebug() << "selected tiff";
        written = saveDataAsTiff(file, map, saveDataCfg->TiffAsAnalyzed->isChecked(),
                                 saveDataCfg->TiffFixedScale->isChecked(), saveDataCfg->tiffScaleMin(),
                                 saveDataCfg->tiffScaleMax(), SaveNames::mapColorBar(fname, n));
    } else {
        qDebug() << "selected text";
        written = saveDataAsText(QFileInfo(file), map, saveDataCfg->TiffAsAnalyzed->isChecked(),
                                 saveDataCfg->DataCommaSeparated->isChecked(), saveDataCfg->DataXYVal->isChecked());
    }
    if (written)
        noteWindowsHeld(file, *map);
}

void Body::saveDataAsText(const QString &fname, int ext)
{
    const SaveReport report(*this, Told::SaveData);
    const QString file = SaveNames::mapText(fname, ext);
    Analyzed2DRes *map = mapToSave(file);
    if (map && saveDataAsText(QFileInfo(file), map, saveDataCfg->TiffAsAnalyzed->isChecked(),
                              saveDataCfg->DataCommaSeparated->isChecked(), saveDataCfg->DataXYVal->isChecked()))
        noteWindowsHeld(file, *map);
}

void Body::saveDataAsTiff(const QString &fname, int ext)
{
    const SaveReport report(*this, Told::SaveData);
    const QString file = SaveNames::mapTiff(fname, ext);
    Analyzed2DRes *map = mapToSave(file);
    if (!map)
        return;
    if (saveDataAsTiff(file, map, saveDataCfg->TiffAsAnalyzed->isChecked(), saveDataCfg->TiffFixedScale->isChecked(),
                       saveDataCfg->tiffScaleMin(), saveDataCfg->tiffScaleMax()))
        noteWindowsHeld(file, *map);
}

bool Body::saveDataAsText(const QFileInfo &fo, Analyzed2DRes *a2dr, bool, bool csv, bool xyv)
{
    // No map, nothing written: the save failed all the same.
    QString why;
    const QString written =
        a2dr && !a2dr->data().empty() ? Analyzed2DRes::saveAsText(a2dr, fo, csv, xyv, &why) : QString();
    if (!written.isEmpty())
        stars->sendEvent(QString(), eventText(QStringLiteral("SavedDataAsText"), written));
    else
        noteUnsaved(fo.filePath(), why);
    return !written.isEmpty();
}

bool Body::saveDataAsTiff(const QString &fname, Analyzed2DRes *a2dr, bool asAnalyzed, bool isFixedScale, double min,
                          double max, const QString &colorBar)
{
    const SaveReport report(*this, Told::SaveData);
    // Values are what is saved; the picture may not be drawn yet.
    if (!a2dr || a2dr->data().empty()) {
        noteUnsaved(fname);
        return false;
    }
    const MapTiff tiff = mapTiffBytes(fname, a2dr, asAnalyzed, isFixedScale, min, max);
    // Refused with the reason; the colour bar of a map not saved is not either.
    if (tiff.status == MapTiff::Status::UnusableScale) {
        qDebug() << "Unusable fixed scale, nothing saved:" << min << max;
        noteScale(saveDataScaleSetIn(), min, max, fname, tiff);
        return false;
    }
    if (tiff.status == MapTiff::Status::NoMemory) {
        qDebug().noquote() << "map not saved:" << tiff.memoryRefusal;
        tellAbout(Told::SaveData, tr("Could not save (%1): %2").arg(tiff.memoryRefusal, fname));
        return false;
    }
    // The map and its colour bar are one set, put in place together or not
    // at all.
    QList<WholeFile> set{{fname, tiff.bytes}};
    if (!colorBar.isEmpty())
        set.append({colorBar, pictureBytes(CBar->barImage(), colorBar)});
    const SetWritten written = writeMadeSet(set);
    if (written.unwritten.isEmpty())
        noteScale(saveDataScaleSetIn(), min, max, fname, tiff);
    else
        qDebug() << "Can't save the map" << lineHead(fname);
    noteUnsaved(written);
    return written.unwritten.isEmpty();
}

QImage Body::screenImage()
{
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
    return screen;
}

void Body::saveScreenAs(const QString &fname)
{
    const SaveReport report(*this, Told::SaveScreen);
    const QString name = SaveNames::screenPicture(fname);
    QString why;
    if (savePicture(screenImage(), name, &why)) {
        savedScreen(name);
    } else {
        qDebug() << "Can't save the screen picture" << lineHead(name) << why;
        noteUnsaved(name, why);
    }
}

void Body::savedScreen(const QString &fname)
{
    stars->sendEvent(QString(), eventText(QStringLiteral("SavedScreen"), fname));
}

void Body::savedXafsData(const QString &fname)
{
    toldDone(Told::SpectrumWindow);
    qDebug() << "saved xafs data" << lineHead(fname);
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
    const SaveReport report(*this, Told::SaveFlatDark);
    const QString flat = QDir::current().absoluteFilePath(QStringLiteral("flat.dat"));
    const QString dark = QDir::current().absoluteFilePath(QStringLiteral("dark.dat"));
    // Before any image the size is unknown: a file of no size is no image.
    if (imageW < 1 || imageH < 1) {
        qDebug() << "No image: flat.dat and dark.dat are not written";
        noteUnsaved(QStringList{flat, dark});
        return;
    }
    // Both files are made before either is written: each is its pixels, and
    // the bytes of a 16-bit TIFF of them while it is made.
    const qint64 pixelBytes = MemoryBudget::times(qint64(imageW) * imageH, sizeof(quint16));
    const MemoryBudget::Ask memory = MemoryBudget::ask(MemoryBudget::times(pixelBytes, 6));
    if (!memory.fits()) {
        qDebug().noquote() << "flat.dat and dark.dat not written:" << memory.refusal();
        tellAbout(Told::SaveFlatDark,
                  tr("Could not save (%1): %2").arg(memory.refusal(), filesInFolder({flat, dark}, namedInNotice)));
        return;
    }
    TiffWriter writer;
    // Used as a pair: both are replaced, or neither, so that they keep one size.
    SetWritten written;
    const bool made = MemoryBudget::completes([&] {
        written = writeMadeSet({{flat, writer.filledBytes(flat, imageW, imageH, 1)},
                                {dark, writer.filledBytes(dark, imageW, imageH, 0)}});
    });
    if (!made) {
        qDebug() << "flat.dat and dark.dat not written: not enough memory";
        tellAbout(Told::SaveFlatDark, tr("Could not save (%1): %2")
                                          .arg(MemoryBudget::failedText(), filesInFolder({flat, dark}, namedInNotice)));
        return;
    }
    for (const QString &name : written.unwritten)
        qDebug() << "Can't save" << lineHead(name);
    noteUnsaved(written);
    // Their names are fixed: the user learns where they went.
    if (written.unwritten.isEmpty())
        tellWritten(Told::SaveFlatDark, tr("Save Flat Dark"), {flat, dark});
}

// One per-pixel spectrum file of the given kind over the analysis grid,
// written behind a progress dialog that can stop it.
void Body::writeEachSpectrum(const QString &fname, SpectraKind kind)
{
    SpectraFileSpec spec;
    spec.kind = kind;
    if (const QString why = analysisAreaRefusal(spec.grid); !why.isEmpty()) {
        qDebug().noquote() << "spectra not saved:" << why;
        tellAbout(Told::SaveSpectra, tr("Could not save (%1): %2").arg(why, SaveNames::spectraFile(fname)));
        return;
    }
    spec.binHW = viewHWidth();
    spec.binVW = viewVWidth();
    if (kind == SpectraKind::Normalized) {
        spec.sElm = suggestElm();
        spec.bgMode = calibCtrl->TargetBGVictreen->isChecked() ? VictLine::Victoreen : VictLine::Straight;
    }
    const QString name = SaveNames::spectraFile(fname);
    const ScanGrid grid(spec.grid);
    // The energy shift of every window is taken first.
    const MemoryBudget::Ask memory =
        MemoryBudget::ask(kind == SpectraKind::Raw ? 0 : MemoryBudget::times(grid.count(), sizeof(double)));
    if (!memory.fits()) {
        qDebug().noquote() << "spectra not saved:" << memory.refusal();
        tellAbout(Told::SaveSpectra, tr("Could not save (%1): %2").arg(memory.refusal(), name));
        return;
    }
    // The pass lets events run: a load, a clear or a new energy-shift map
    // arriving meanwhile must not reach the file half way, so it is written
    // from the stacks and the shifts as they stand when it begins.
    const std::shared_ptr<const StackSpectra> spectra =
        StackSpectra::snapshot(i1Images, i0Images, spectrumSettings());
    SpectraFileResult result = SpectraFileResult::Cancelled;
    QString why;
    const bool completed =
        runLongPass(tr("Saving spectra to %1").arg(name), [&](const PassProgress &progress) {
            ShiftAt shift;
            if (kind != SpectraKind::Raw) {
                auto shifts = std::make_shared<std::vector<double>>(size_t(grid.count()));
                for (qint64 i = 0; i < grid.count(); ++i) {
                    const ScanWindow w = grid.window(i);
                    (*shifts)[size_t(i)] = eShiftAt(w.cx, w.cy);
                }
                shift = [grid, shifts](int x, int y) {
                    const qint64 i = grid.indexOf(x, y);
                    return i < 0 ? 0.0 : (*shifts)[size_t(i)];
                };
            }
            result = writeSpectraFile(name, spec, *spectra, shift,
                                      [&progress](qint64 done, qint64 total) { return progress(done, total); },
                                      &why);
        });
    if (!completed)
        tellAbout(Told::SaveSpectra, tr("Could not save (%1): %2").arg(MemoryBudget::failedText(), name));
    // A pass the user cancelled is no failure.
    else if (result == SpectraFileResult::CantOpen || result == SpectraFileResult::WriteFailed)
        noteUnsaved(name, why);
}

void Body::saveEachSpectrum(const QString &fname)
{
    const SaveReport report(*this, Told::SaveSpectra);
    if (SaveAsNormalizedXAFS->isChecked())
        saveEachNormalizedXafsSpectrum(fname);
    if (SaveAsRawXAFS->isChecked())
        saveEachRawXafsSpectrum(fname);
    if (SaveAsRaw->isChecked())
        saveEachRawSpectrum(fname);
}

void Body::saveEachNormalizedXafsSpectrum(const QString &fname)
{
    writeEachSpectrum(fname, SpectraKind::Normalized);
}

void Body::saveEachRawXafsSpectrum(const QString &fname)
{
    writeEachSpectrum(fname, SpectraKind::RawXafs);
}

void Body::saveEachRawSpectrum(const QString &fname)
{
    writeEachSpectrum(fname, SpectraKind::Raw);
}

void Body::doSumUp()
{
    // The analysis panel stays usable while the pass runs: a second sum-up
    // started meanwhile would end first and then be overwritten by this one.
    if (sumUpRunning) {
        qDebug() << "sum-up already running";
        tellAbout(Told::SumUp, tr("A sum-up is already running"));
        return;
    }
    const QScopedValueRollback running(sumUpRunning, true);
    // A refusal told before goes once a sum-up is made and its picture saved;
    // one told meanwhile (a second sum-up asked for) stays.
    const quint64 noticesBefore = noticesTold;
    AnalyzeCond ac;
    const QString areaRefusal = analysisAreaRefusal(ac);
    // Copies: images loaded or cleared and ranges edited while the pass lets
    // events run do not reach it.
    const QList<TiffData *> images = i1Images.images();
    const QList<SumUpRange> ranges = analyzer->SumUpC->ranges;
    // Ranges only typed into "From" and "To" are not in the list: a sum of
    // nothing would replace the last picture by a blank one.
    if (ranges.isEmpty()) {
        qDebug() << "sum-up without a range: nothing summed";
        tellAbout(Told::SumUp, tr("Sum up not made: no range has been added (From, To, then Add)"));
        return;
    }
    // A range past the stack, or of no image (From at To), adds nothing: a
    // sum of such ranges alone would be a blank picture that looks like one.
    if (!images.isEmpty()) {
        QStringList empty;
        for (const SumUpRange &r : ranges) {
            const SumUpRange in = sumUpRangeIn(r, images.size());
            if (in.from >= in.to)
                empty << sumUpRangeText(r);
        }
        const QString stack = tr("the I1 images are 0 to %1").arg(images.size() - 1);
        if (empty.size() == ranges.size()) {
            qDebug() << "sum-up: no range holds an image";
            tellAbout(Told::SumUp, tr("Sum up not made: no range holds an image (%1; %2)")
                                       .arg(itemsHead(empty).join(QStringLiteral(", ")), stack));
            return;
        }
        if (!empty.isEmpty())
            tellAbout(Told::SumUp, tr("Sum up: ranges that hold no image left out: %1; %2")
                                       .arg(itemsHead(empty).join(QStringLiteral(", ")), stack));
    }
    // Sums of windows that lie past the images would be a blank picture too.
    if (!areaRefusal.isEmpty()) {
        qDebug().noquote() << "sum-up refused:" << areaRefusal;
        tellAbout(Told::SumUp, tr("Sum up not made: %1").arg(areaRefusal));
        return;
    }
    Analyzed2DRes *map = &analyzer->sumUpMap;
    // The sums of the windows are held beside the last map, which goes before
    // the new one is made.
    const MemoryBudget::Ask memory = MemoryBudget::ask(sumUpBytes(ac, map->heldBytes()));
    if (!memory.fits()) {
        qDebug().noquote() << "sum-up refused:" << memory.refusal();
        tellAbout(Told::SumUp, tr("Sum up not made: %1").arg(memory.refusal()));
        return;
    }
    bool summed = false;
    const bool completed = runLongPass(tr("Sum up"), [&](const PassProgress &progress) {
        summed = sumUp(ac, images, ranges, *map, [&progress](qint64 done, qint64 total) {
            return progress(done, total);
        });
    });
    if (!completed) {
        // A map begun anew holds no sum yet; the last one, when the sums ran
        // short, stays with its picture.
        if (!map->hasData())
            map->clear();
        tellAbout(Told::SumUp, tr("Sum up not made: %1").arg(MemoryBudget::failedText()));
        return;
    }
    // Cancelled: the map and the picture of the last sum-up stay, still a pair.
    if (!summed) {
        qDebug() << "sum-up cancelled: the map and sumUpImg.png are kept";
        return;
    }
    const SaveReport report(*this, Told::SumUp, noticesBefore);
    map->genImg();
    const QString name = QDir::current().absoluteFilePath(QStringLiteral("sumUpImg.png"));
    // Replaced whole or not at all.
    QString why;
    if (!map->img() || !savePicture(*map->img(), name, &why)) {
        qDebug() << "Can't save" << lineHead(name) << why;
        noteUnsaved(name, why);
    } else {
        tellWritten(Told::SumUp, tr("Sum up"), {name});
    }
}
