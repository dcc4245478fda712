// The spectrum at a point and the other readers of the stacks, with their
// corrections: the dark image, the dark areas and the per-image I0 totals;
// and the dark check.
#include "body.h"

#include "analysis/analyzecond.h"
#include "core/chosenfile.h"
#include "core/countlimits.h"
#include "core/textitems.h"
#include "core/textutil.h"
#include "image/errpoints.h"
#include "image/tiffdata.h"
#include "panels/analyzer2.h"
#include "stack/darkcheck.h"
#include "stack/darkfiles.h"
#include "widgets/imgdispa.h"
#include "widgets/valuegate.h"

#include <QDebug>
#include <QDir>
#include <QProgressDialog>

#include <bit>
#include <cmath>
#include <utility>

SpectrumSettings Body::spectrumSettings()
{
    if (useI1DarkArea)
        updateI1DarkArea();
    if (useI0DarkArea)
        updateI0DarkArea();
    SpectrumSettings s;
    s.eBins = eBins();
    s.i1ExpTimeMs = SelectI1Files->expTimeMS();
    s.i0ExpTimeMs = SelectI0Files->expTimeMS();
    s.darkExpTimeMs = darkExpTime();
    s.useI0 = UseI0->isChecked();
    s.fluoType = FluoType->isChecked();
    s.imageW = imageW;
    s.imageH = imageH;
    s.darkImage = darkImage;
    s.useI1DarkArea = useI1DarkArea;
    s.useI0DarkArea = useI0DarkArea;
    s.i1DarkAreaVals = i1DarkAreaVals;
    s.i0DarkAreaVals = i0DarkAreaVals;
    s.setTotalI0(totalI0ofI1);
    const DarkScaleInputs inputs{darkSerial, s.darkExpTimeMs, s.i1ExpTimeMs, s.i0ExpTimeMs};
    s.tellUnscaledDark = darkScaleSeen != inputs;
    darkScaleSeen = inputs;
    return s;
}

bool Body::DarkScaleInputs::operator==(const DarkScaleInputs &o) const
{
    const auto same = [](double a, double b) { return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b); };
    return dark == o.dark && same(darkMs, o.darkMs) && same(i1Ms, o.i1Ms) && same(i0Ms, o.i0Ms);
}

Spectrum Body::xafsSpectrumAt(int x, int y, int hw, int vw)
{
    return StackSpectra(i1Images, i0Images, spectrumSettings()).spectrumAt(x, y, hw, vw);
}

Spectrum Body::rawSpectrumAt(int x, int y, int hw, int vw)
{
    return StackSpectra(i1Images, i0Images, spectrumSettings()).rawSpectrumAt(x, y, hw, vw);
}

Spectrum Body::rowProfile(int y, int hw, int vw, bool asAbsorption)
{
    const int imageNo = activePanel()->Selected->currentIndex();
    return StackSpectra(i1Images, i0Images, spectrumSettings()).rowProfile(y, hw, vw, asAbsorption, imageNo);
}

Spectrum Body::columnProfile(int x, int hw, int vw, bool asAbsorption)
{
    const int imageNo = activePanel()->Selected->currentIndex();
    return StackSpectra(i1Images, i0Images, spectrumSettings()).columnProfile(x, hw, vw, asAbsorption, imageNo);
}

void Body::clearDark()
{
    replaceDark(nullptr);
    DarkFileName->clear();
}

void Body::replaceDark(TiffData *dark)
{
    ++darkSerial;
    retireImage(std::exchange(darkImage, dark));
    // The dark-area values were taken less the old dark image's mean.
    rebuildDarkAreaSeries();
    emit spectrumInputsChanged();
}

void Body::selectedDark(const QString &fname)
{
    // A choice that cannot be used leaves the dark image in use as it is.
    std::unique_ptr<TiffData> dark = loadDarkImage(fname);
    const QString why = dark ? darkMisfit(*dark) : tr("it cannot be read");
    if (!why.isEmpty()) {
        const QString name = QFileInfo(fname).fileName();
        qDebug().noquote() << "Dark image not taken:" << lineHead(fname) << why;
        tellAbout(Told::DarkImage, darkImage ? tr("Dark image %1 not loaded: %2; the dark image %3 stays")
                                 .arg(name, why, DarkFileName->text())
                           : tr("Dark image %1 not loaded: %2").arg(name, why));
        return;
    }
    replaceDark(dark.release());
    DarkFileName->setText(QFileInfo(fname).fileName());
    // The user may change it afterwards: spectra read the field.
    ValueGate::of(DarkExpTime)->put(darkExpTimeText(*darkImage));
    toldDone(Told::DarkImage);
}

QString Body::darkAreaRefusal() const
{
    // Without a selection the area is no more than a point at the corner.
    if (!dispA->isAreaSelected())
        return tr("no area is selected");
    const QRectF area = dispA->selectedArea();
    // Held to the image, the area may still be a line on one of its borders.
    if (imageW > 0 && imageH > 0 && !areaMeetsImage(area, imageW, imageH))
        return tr("the area %1 holds no pixel of the images").arg(areaCornersText(area));
    return {};
}

bool Body::darkAreaTaken(const QString &series)
{
    const QString why = darkAreaRefusal();
    if (why.isEmpty())
        return true;
    qDebug().noquote() << series << "dark area not set:" << why;
    tellUser(tr("%1 dark area not set: %2; the dark area in use stays").arg(series, why));
    return false;
}

void Body::setI0DarkArea()
{
    if (!darkAreaTaken(QStringLiteral("I0")))
        return;
    useI0DarkArea = true;
    i0DarkArea = dispA->selectedArea();
    SelectI0Files->darkArea(i0DarkArea);
    // Taking a dark area leaves the analysis area as it was.
    dispA->recallOldSelectedArea();
    i0DarkAreaVals.clear();
    updateI0DarkArea();
    emit spectrumInputsChanged();
}

void Body::setI1DarkArea()
{
    if (!darkAreaTaken(QStringLiteral("I1")))
        return;
    useI1DarkArea = true;
    i1DarkArea = dispA->selectedArea();
    SelectI1Files->darkArea(i1DarkArea);
    dispA->recallOldSelectedArea();
    i1DarkAreaVals.clear();
    updateI1DarkArea();
    emit spectrumInputsChanged();
}

void Body::clearUpdateI0DarkArea()
{
    if (!useI0DarkArea)
        return;
    i0DarkAreaVals.clear();
    updateI0DarkArea();
    emit spectrumInputsChanged();
}

void Body::clearUpdateI1DarkArea()
{
    if (!useI1DarkArea)
        return;
    i1DarkAreaVals.clear();
    updateI1DarkArea();
    emit spectrumInputsChanged();
}

void Body::clearI0DarkArea()
{
    useI0DarkArea = false;
    i0DarkAreaVals.clear();
    emit spectrumInputsChanged();
}

void Body::clearI1DarkArea()
{
    useI1DarkArea = false;
    i1DarkAreaVals.clear();
    emit spectrumInputsChanged();
}

void Body::rebuildDarkAreaSeries()
{
    i0DarkAreaVals.clear();
    i1DarkAreaVals.clear();
    if (useI0DarkArea)
        updateI0DarkArea();
    if (useI1DarkArea)
        updateI1DarkArea();
}

void Body::updateI0DarkArea()
{
    updateDarkAreaSeries(i0DarkAreaVals, i0Images.images(), i0DarkArea, darkImage);
}

void Body::updateI1DarkArea()
{
    updateDarkAreaSeries(i1DarkAreaVals, i1Images.images(), i1DarkArea, darkImage);
}

void Body::newTotalI0ofI1File(const QString &fname)
{
    takeTotalI0File(fname, totalI0ofI1, TotalI0ofI1XAFS, QStringLiteral("I1"));
}

void Body::newTotalI0ofI0File(const QString &fname)
{
    takeTotalI0File(fname, totalI0ofI0, TotalI0ofI0XAFS, QStringLiteral("I0"));
}

void Body::takeTotalI0File(const QString &fname, XafsSpectrum &totals, XafsFileSelect *chooser, const QString &series)
{
    XafsSpectrum::ReadDefects defects;
    const bool kept = !totals.points.isEmpty();
    // Refusals go through the chooser's gate: the totals taken next end them.
    ValueGate *gate = ValueGate::on(chooser);
    if (readTotalI0File(fname, totals, &defects)) {
        gate->take(fname);
        emit spectrumInputsChanged();
        tellSpectrumReadInPart(fname, defects);
        if (const QString shortfall = &totals == &totalI0ofI1 ? totalI0Shortfall(false) : QString();
            !shortfall.isEmpty())
            tellUser(shortfall);
        return;
    }
    // The totals read before stay in use, under their own name.
    qDebug().noquote() << "Total I0 not taken: no I0 values read from" << lineHead(fname);
    if (kept)
        chooser->putBack();
    gate->refuse(notTakenNotice(tr("Total I0 of %1").arg(series),
                                givesNothingWhy(defects.yield, QFileInfo(fname).fileName(), totalI0EntryWords()),
                                kept ? tr("the previous totals stay in use") : QString()));
}

QString Body::totalI0Shortfall(bool inLoadNotice) const
{
    // Row m of the totals is the I0 of I1 image m, and a group of EBins
    // images takes the mean of its images' rows; a group past the rows takes
    // an I0 of 0. Only the angle format has the rows; a file without them is
    // not taken.
    const qsizetype images = i1Images.size();
    if (images == 0 || totalI0ofI1.points.isEmpty())
        return {};
    const FileYield totals{FileYield::State::Read, totalI0ofI1.rowI0.size()};
    if (totals.verdict(images) == FileYield::Verdict::Whole)
        return {};
    return (inLoadNotice
                ? tr("the total I0 of I1 lists %1 I0 values for %2 images; the images past them take an I0 of 0")
                : tr("Total I0 of I1 lists %1 I0 values for %2 images; the images past them take an I0 of 0"))
        .arg(totals.entries)
        .arg(images);
}

void Body::tellSpectrumReadInPart(const QString &fname, const XafsSpectrum::ReadDefects &defects)
{
    if (defects.any())
        tellUser(spectrumReadNotice(fname, defects));
}

void Body::useErrPMaskToggled(bool f)
{
    // Load requests take copies of the list, so no loader sees this change
    // half way.
    globalErrPoints.use = f;
}

bool Body::runLongPass(const QString &label, const std::function<void(const PassProgress &)> &pass)
{
    QProgressDialog dialog(label, tr("Cancel"), 0, 1, this);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(1000);
    dialog.setAutoReset(false);
    const PassProgress progress = [&dialog](qsizetype done, qsizetype total) {
        // The dialog's bar counts in int.
        const double scale = total > 1000000 ? 1000000.0 / double(total) : 1.0;
        dialog.setMaximum(int(double(total) * scale));
        dialog.setValue(int(double(done) * scale));
        QCoreApplication::processEvents();
        return !dialog.wasCanceled();
    };
    beginLongPass();
    // What is done meanwhile (a command, a load's end) is an action of its
    // own: what it tells is shown at once, not with the action of the pass.
    const int groups = std::exchange(openNoticeGroups, 0);
    QList<Notice> pending = std::exchange(pendingNotices, {});
    const bool completed = MemoryBudget::completes([&] { pass(progress); });
    openNoticeGroups = groups;
    pendingNotices = std::move(pending);
    endLongPass();
    if (!completed)
        qDebug().noquote() << label << QStringLiteral(": not enough memory, ended there");
    return completed;
}

void Body::darkCheck()
{
    // Each refusal goes with the next check that is made.
    if (i1Images.isEmpty()) {
        tellAbout(Told::DarkCheck, tr("Dark check not made: no I1 image"));
        return;
    }
    const auto tooManyBins = [this](const QString &bins) {
        tellAbout(Told::DarkCheck, tr("Dark check not made: %1 histogram bins are more than %2")
                                       .arg(bins, QString::number(maxHistogramBins)));
    };
    // A count beyond 32 bits is too many, not the 0 its reading gives; no
    // bin at all would count every pixel in one.
    const QString binsText = analyzer2->HistgBins->text().trimmed();
    switch (judgeCount(binsText, 1, maxHistogramBins)) {
    case CountText::Taken:
        break;
    case CountText::Above:
        qDebug() << "dark check:" << binsText << "histogram bins are more than" << maxHistogramBins;
        tooManyBins(binsText);
        return;
    case CountText::NotACount:
    case CountText::Below:
        qDebug() << "dark check:" << binsText << "is no count of histogram bins";
        tellAbout(Told::DarkCheck, tr("Dark check not made: %1 is no count of histogram bins of at least 1")
                                       .arg(lineHead(binsText)));
        return;
    }
    // A threshold or an upper end that means nothing would list every pixel
    // or bin every count into one: no check, and no file written.
    {
        const NoticeGroup told(*this);
        if (!analyzer2->takeDarkCheckFields()) {
            qDebug() << "dark check: a threshold or histogram end refused, no file written";
            tellAbout(Told::DarkCheck, tr("Dark check not made: no file written"));
            return;
        }
    }
    DarkCheckSettings settings;
    settings.darkTh = analyzer2->darkTh();
    settings.histgMax = analyzer2->histgMax();
    settings.histgBins = analyzer2->histgBins();
    // Copies: images loaded meanwhile join the stack, not this check.
    const QList<TiffData *> images = i1Images.images();
    const ErrPoints errPoints = globalErrPoints;
    DarkCheckResult result;
    // The hot pixels it lists are as many as the first image has above
    // DarkTh, which is known only once it has looked.
    if (!runLongPass(tr("Dark check"), [&](const PassProgress &progress) {
            result = ::darkCheck(images, settings, errPoints, progress);
        })) {
        tellAbout(Told::DarkCheck, tr("Dark check not made: %1; no file written").arg(MemoryBudget::failedText()));
        return;
    }
    if (result.status == DarkCheckResult::Cancelled) {
        qDebug() << "dark check cancelled: no file written";
        return;
    }
    if (result.status == DarkCheckResult::Refused) {
        tooManyBins(QString::number(settings.histgBins));
        return;
    }
    if (result.status != DarkCheckResult::Done)
        return;
    const SaveReport report(*this, Told::DarkCheck);
    const QString folder = QDir::currentPath();
    const SetWritten written = writeDarkCheckFiles(result, folder);
    if (!written.unwritten.isEmpty()) {
        noteUnsaved(written);
    } else if (result.histogramOnly()) {
        const QString histogram = QDir(folder).filePath(result.files.first().first);
        qDebug() << "dark check: no pixel hot in every image, only" << histogram << "written";
        tellUser(tr("Dark check: only %1 written; no pixel is above DarkTh %2 in every image")
                     .arg(histogram, analyzer2->DarkTh->text().trimmed()));
    } else {
        qDebug() << "dark check: files written in" << lineHead(folder);
        QStringList written;
        for (const auto &file : std::as_const(result.files))
            written << QDir(folder).absoluteFilePath(file.first);
        tellWritten(Told::DarkCheck, tr("Dark check"), written);
    }
}
