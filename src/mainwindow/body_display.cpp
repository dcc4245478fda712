// The spectrum at the cursor, the overlay, the remembered positions and the
// tools of the view.
#include "body.h"

#include "analysis/mapstatistics.h"
#include "calibration/fouriercheck.h"
#include "core/chosenfile.h"
#include "core/textitems.h"
#include "core/textutil.h"
#include "image/tiffdata.h"
#include "panels/analyzer.h"
#include "panels/calibctrl.h"
#include "render/drawtext.h"
#include "widgets/colorbar.h"
#include "widgets/crosssview.h"
#include "widgets/fieldtext.h"
#include "widgets/imgdispa.h"
#include "widgets/valuegate.h"

#include <QDebug>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Image coordinates of the mouse far beyond any image truncate to a defined
// int; a position set by a field or a command beyond that reach is refused.
int truncated(double v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(v, -imageReach, imageReach));
}

bool inside(const ImageStack &stack, int index)
{
    return index >= 0 && index < stack.size();
}

} // namespace

namespace {

// Cuts the last blank-separated item off `text`, which keeps what stands
// before it, trimmed.
QStringView cutLastItem(QStringView &text)
{
    qsizetype k = text.size();
    while (k > 0 && !text.at(k - 1).isSpace())
        --k;
    const QStringView last = text.mid(k);
    text = text.left(k).trimmed();
    return last;
}

std::optional<int> positionOf(QStringView item)
{
    const std::optional<double> v = decimalNumberOf(item);
    if (!v || !withinImageReach(*v))
        return std::nullopt;
    return truncated(*v);
}

// A map value with four decimals and thousands separators, in exponent form
// where that would not fit the read-out.
QString mapValueText(double v)
{
    return fittedReadout(withThousandsSeparators(QStringLiteral("%1").arg(v, 0, 'f', 4)), v,
                         int(widestValueReadout.size()));
}

} // namespace

Body::RememberedPos Body::rememberedPos(const QString &item)
{
    // The label is the user's text and may hold blanks: the numbers are read
    // from the end.
    QStringView rest = QStringView(item).trimmed();
    RememberedPos r;
    r.y = positionOf(cutLastItem(rest));
    r.x = positionOf(cutLastItem(rest));
    r.label = rest.toString();
    return r;
}

void Body::showXafsSpectrum(double x, double y)
{
    curX = truncated(x);
    curY = truncated(y);
    cursorWork.spectrum = true;
    queueCursorWork();
}

void Body::onMouseMovedInDispA()
{
    cursorWork.profiles = true;
    queueCursorWork();
}

void Body::redoCursorWork()
{
    cursorWork.spectrum = true;
    cursorWork.profiles = true;
    queueCursorWork();
}

void Body::queueCursorWork()
{
    // A fast mouse sends many moves per turn of the event loop; the work runs
    // once, after them, for the latest position.
    if (cursorWork.queued)
        return;
    cursorWork.queued = true;
    QMetaObject::invokeMethod(this, &Body::runCursorWork, Qt::QueuedConnection);
}

void Body::settleCursorWork()
{
    if (cursorWork.queued)
        runCursorWork();
}

void Body::analysisOver()
{
    analyzing = false;
    if (std::exchange(cursorWork.owed, false)) {
        cursorWork.spectrum = true;
        queueCursorWork();
    }
}

void Body::runCursorWork()
{
    const bool spectrum = std::exchange(cursorWork.spectrum, false);
    const bool profiles = std::exchange(cursorWork.profiles, false);
    cursorWork.queued = false;
    if (profiles)
        showProfilesAndValues();
    if (spectrum)
        showXafsSpectrum();
}

void Body::showXafsSpectrum()
{
    // A run's workers share what the spectrum is shown with: the spectrum
    // waits for the run's end, and the one shown is not saved or sent meanwhile.
    if (analyzing) {
        cursorWork.owed = true;
        spektrane->holdBackTarget(tr("the spectrum for the cursor and the settings in force is made when the "
                                     "running 2-D analysis ends"));
    }
    if (analyzing || showingSpectrum)
        return;
    showingSpectrum = true;

    const int shown = activePanel()->Selected->currentIndex();
    const ImageStack &stack = activeStack();
    spektrane->energyMarker = inside(stack, shown) ? stack.at(shown)->energy : -1;
    spektrane->update();

    const double o = eShiftAt(curX, curY);
    const SuggestElm sElm = suggestElm();
    const int hw = viewHWidth();
    const int vw = viewVWidth();
    const StackSpectra spectra(i1Images, i0Images, spectrumSettings());
    const int mode = calibCtrl->TargetBGVictreen->isChecked() ? VictLine::Victoreen : VictLine::Straight;
    Spectrum raw;
    const XafsSpectrum xs(spectra.spectrumAt(curX, curY, hw, vw, &raw), QStringLiteral("body-show"), mode, mode, o, sElm);
    const std::optional<double> dE = spektrane->setTargetSpectrum(xs);
    analyzer->analyzeAndShowSpectrum(xs, sElm);

    for (auto [field, v] : {std::pair{DMut, xs.dMut}, {SigmaPre, xs.pre.rms}, {SigmaPost, xs.post.rms}}) {
        field->setText(QString::number(v, 'g', 4));
        field->setCursorPosition(0);
    }
    qDebug() << "DMut" << xs.dMut;
    PosX->setText(QString::asprintf("% 4d", curX));
    PosY->setText(QString::asprintf("% 4d", curY));
    EShiftOnTbl->setText(QString::asprintf("%6.3f", o));
    // No standard, no difference to show.
    EShiftFromStd->setText(dE ? QString::asprintf("%5.2f", *dE) : QString());
    spektrane->setRawSpectrum(raw);
    // The bin box follows.
    dispA->update();
    emit currentPosition(curX, curY, hw, vw);
    showingSpectrum = false;
}

void Body::showProfilesAndValues()
{
    const QPointF at = dispA->cursorPos();
    const int ix = truncated(at.x());
    const int iy = truncated(at.y());
    const bool asAbsorption = ShowData->isChecked();
    const int shown = activePanel()->Selected->currentIndex();
    {
        const StackSpectra spectra(i1Images, i0Images, spectrumSettings());
        HCross->setProfile(spectra.rowProfile(iy, 1, viewVWidth(), asAbsorption, shown));
        HCross->setPosition(ix);
        VCross->setProfile(spectra.columnProfile(ix, viewHWidth(), 1, asAbsorption, shown));
        VCross->setPosition(imageH - iy);
    }

    Analyzed2DRes *map = analyzer->currentResultMap();
    if (ShowResAnalysis->isChecked()) {
        if (map) {
            const bool in = ix >= 0 && ix < map->width() && iy >= 0 && iy < map->height();
            const double v = map->showProc() ? map->procValueAt(ix, iy) : map->valueAt(ix, iy);
            // No surface fitted to this map's values: none to show.
            const std::optional<double> surface = in ? map->surfaceAt(ix, iy) : std::optional<double>(0.0);
            Value->setText(mapValueText(v));
            Value->setCursorPosition(0);
            Value2->setText(surface ? mapValueText(*surface) : QString());
        }
    } else if (inside(activeStack(), shown)) {
        const double v = activeStack().at(shown)->value(ix, iy);
        Value->setText(withThousandsSeparators(QStringLiteral("%1").arg(v, 0, 'g', 4)));
    }
    // Without a dark image nothing is subtracted: the value of one cleared
    // does not stay.
    if (darkImage)
        DarkValue->setText(withThousandsSeparators(QString::number(darkImage->value(ix, iy), 'g', 6)));
    else
        DarkValue->setText(QStringLiteral("0.0"));
}

void Body::onMousePressedInDispA()
{
}

void Body::draw(QPainter *p)
{
    const ChCoord &c = dispA->coord;
    // The rectangle of image pixels from (x, y) of w x h pixels on the canvas.
    auto screenRect = [&c](double x, double y, double w, double h) {
        return QRectF(c.realToScreenX(x), c.realToScreenY(y), c.realToScreenDX(w), c.realToScreenDY(h));
    };
    if (p->device() == dispA && dispA->shownPicture())
        lastPaintSize = dispA->size();
    const int hw = viewHWidth();
    const int vw = viewVWidth();
    p->save();
    p->setBrush(Qt::NoBrush);

    p->setPen(QPen(QColor(255, 0, 0), 2));
    // In double: half sizes go up to INT_MAX, where 2 hw + 1 has no int.
    p->drawRect(screenRect(double(curX) - hw, double(curY) - vw, 2.0 * hw + 1, 2.0 * vw + 1));

    p->setPen(QPen(QColor(192, 192, 0), 1));
    p->drawLine(QPointF(c.realToScreenX(curX), c.realToScreenY(0)),
                QPointF(c.realToScreenX(curX), c.realToScreenY(imageH)));
    p->drawLine(QPointF(c.realToScreenX(0), c.realToScreenY(curY)),
                QPointF(c.realToScreenX(imageW), c.realToScreenY(curY)));

    if (dispA->isAreaSelected() || dispA->isSelecting()) {
        const QRectF a = dispA->selectedArea();
        p->setPen(QColor(192, 192, 255));
        p->drawRect(screenRect(a.x(), a.y(), a.width(), a.height()));
        BoxSize->setText(QString::asprintf("(% 4d, % 4d)-(% 4d, % 4d)", truncated(a.x()), truncated(a.y()),
                                           truncated(a.x() + a.width()), truncated(a.y() + a.height())));
    }
    if (useI0DarkArea) {
        p->setPen(QColor(192, 255, 192));
        p->drawRect(screenRect(i0DarkArea.x(), i0DarkArea.y(), i0DarkArea.width(), i0DarkArea.height()));
    }
    if (useI1DarkArea) {
        p->setPen(QColor(255, 192, 192));
        p->drawRect(screenRect(i1DarkArea.x(), i1DarkArea.y(), i1DarkArea.width(), i1DarkArea.height()));
    }
    CBar->update();

    if (statsHighlight && stats.ShowOverImage->isChecked()) {
        p->setPen(QColor(255, 200, 200));
        for (const QRectF &r : highlightedWindows())
            p->drawRect(screenRect(r.x(), r.y(), r.width(), r.height()));
    }
    if (!analyzing)
        showStatistics();

    drawPositions(p);
    p->restore();
}

void Body::drawPositions(QPainter *p)
{
    if (PosSelect->count() == 0)
        return;
    const ChCoord &c = dispA->coord;
    const int hw = viewHWidth();
    const int vw = viewVWidth();
    p->save();
    // Drawn twice, the marks vanish: no blending that XOR could not undo.
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::TextAntialiasing, false);
    p->setPen(QColor(200, 128, 0));
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QFont font = p->font();
    font.setStyleStrategy(QFont::NoAntialias);
    for (int i = 0; i < PosSelect->count(); ++i) {
        const RememberedPos pos = rememberedPos(PosSelect->itemText(i));
        // An entry that names no position has no place to be marked.
        if (!pos.x || !pos.y)
            continue;
        const double x = *pos.x;
        const double y = *pos.y;
        p->drawRect(QRectF(c.realToScreenX(x - hw), c.realToScreenY(y - vw), c.realToScreenDX(2.0 * hw + 1),
                           c.realToScreenDY(2.0 * vw + 1)));
        const QRectF box(c.realToScreenX(x) - 1000, c.realToScreenY(y + vw), 2000, 15);
        DrawText::drawTextInRect(p, box, font, Qt::AlignCenter, true, pos.label, 15);
    }
    p->restore();
}

const QList<QRectF> &Body::highlightedWindows()
{
    Analyzed2DRes *map = analyzer->currentResultMap();
    AnalyzeCond ac;
    if (!map || !setupAnalyzeCond(ac)) {
        highlight = {};
        return highlight.windows;
    }
    HighlightKey key{map, map->img() ? map->img()->cacheKey() : 0, ac.x0, ac.x1, ac.y0, ac.y1, ac.xw, ac.yw,
                     ac.xStep, ac.yStep, viewHWidth(), viewVWidth(), statsRangeLo, statsRangeHi};
    // Walked again only when the map, the area or the range changed.
    if (highlight.key && *highlight.key == key)
        return highlight.windows;
    highlight.key = key;
    highlight.windows.clear();
    const int hw = key.hw;
    const int vw = key.vw;
    // As the statistics count them: the map's own windows in the area that
    // hold a value of it.
    forEachWindowInArea(*map, ac, [&](int cx, int cy, double v) {
        if (v >= statsRangeLo && v <= statsRangeHi)
            highlight.windows.append(QRectF(double(cx) - hw, double(cy) - vw, 2.0 * hw, 2.0 * vw));
    });
    return highlight.windows;
}

void Body::savePos()
{
    PosSelect->addItem(QStringLiteral("[%1] %2 %3").arg(PosLbl->text(), PosX->text(), PosY->text()));
    updatePosLbl();
}

void Body::updatePosLbl()
{
    // The label's trailing number counts up in its own width: A00, A01, ...
    static const QRegularExpression trailingNumber(QStringLiteral("\\D*(\\d+)$"));
    const QString label = PosLbl->text();
    const QRegularExpressionMatch m = trailingNumber.match(label);
    if (!m.hasMatch()) {
        PosLbl->setText(label + QStringLiteral("01"));
        return;
    }
    const QString digits = m.captured(1);
    bool ok = false;
    const int n = digits.toInt(&ok);
    const int next = ok && n < std::numeric_limits<int>::max() ? n + 1 : 1;
    PosLbl->setText(label.left(m.capturedStart(1)) + padLeft(QString::number(next), digits.size(), u'0'));
}

void Body::rememberPos()
{
    if (i1Images.isEmpty() || PosSelect->currentIndex() < 0)
        return;
    const RememberedPos pos = rememberedPos(PosSelect->currentText());
    putCursorOnImages(pos.x, pos.y, PosSelect->currentText().simplified());
}

bool Body::putCursorOnImages(std::optional<int> x, std::optional<int> y, const QString &asked)
{
    const TiffData *first = i1Images.first();
    // A position is taken whole or not at all: half of it would put the
    // cursor where nobody asked.
    if (!x || !y || *x < 0 || *x >= first->width || *y < 0 || *y >= first->height) {
        positionGate()->refuse(valueNotTaken(QString(), tr("Position"), asked,
                                             tr("not on the images (%1 x %2)").arg(first->width).arg(first->height),
                                             QStringLiteral("(%1, %2)").arg(curX).arg(curY)));
        return false;
    }
    curX = *x;
    curY = *y;
    positionGate()->take(QStringLiteral("%1 %2").arg(curX).arg(curY));
    showXafsSpectrum();
    return true;
}

void Body::deletePos()
{
    const int k = PosSelect->currentIndex();
    if (k >= 0 && k < PosSelect->count())
        PosSelect->removeItem(k);
    update();
    dispA->update();
}

void Body::newCurPos()
{
    if (i1Images.isEmpty())
        return;
    // A position that is no number, lies beyond the image's reach or off the
    // images leaves the cursor where it is, and the fields show it again.
    const QString asked = QStringLiteral("%1 %2").arg(PosX->text().trimmed(), PosY->text().trimmed());
    for (const QString &typed : {PosX->text(), PosY->text()}) {
        QString notice;
        if (const QString why = numberRefusal(typed); !why.isEmpty())
            notice = valueNotTaken(QString(), tr("Position"), asked, tr("%1 is %2").arg(lineHead(typed.trimmed()), why),
                                   QStringLiteral("(%1, %2)").arg(curX).arg(curY));
        else if (!withinImageReach(fieldDouble(typed)))
            notice = positionTooFar(asked);
        if (!notice.isEmpty()) {
            PosX->setText(QString::asprintf("% 4d", curX));
            PosY->setText(QString::asprintf("% 4d", curY));
            positionGate()->refuse(notice);
            return;
        }
    }
    if (!putCursorOnImages(truncated(fieldDouble(PosX->text())), truncated(fieldDouble(PosY->text())), asked)) {
        PosX->setText(QString::asprintf("% 4d", curX));
        PosY->setText(QString::asprintf("% 4d", curY));
    }
}

ValueGate *Body::positionGate()
{
    return ValueGate::on(PosX);
}

QString Body::positionTooFar(const QString &asked) const
{
    return valueNotTaken(QString(), tr("Position"), asked, tr("too far from the image to put the cursor there"),
                         QStringLiteral("(%1, %2)").arg(curX).arg(curY));
}

void Body::selAreaFull()
{
    dispA->setSelectedArea(0, 0, imageW - 1, imageH - 1);
}

void Body::areaHeldToImage(const QRectF &asked, const QRectF &held)
{
    // A command that set it gets an "Err:" line and goes on with the held area.
    tellUser(tr("Area %1 reaches past the image: held to %2").arg(areaCornersText(asked), areaCornersText(held)));
}

void Body::selectedBG(const QString &fname)
{
    XafsSpectrum read = bgSpectrum;
    XafsSpectrum::ReadDefects defects;
    if (!read.readChosenFile(fname, &defects)) {
        // The background read before stays, under its own name.
        qDebug().noquote() << "Background spectrum not taken: no points read from" << lineHead(fname);
        if (bgLoaded)
            bgFileSelect.putBack();
        // Told through the chooser's gate: the background taken next ends it.
        ValueGate::on(&bgFileSelect)
            ->refuse(notTakenNotice(tr("Background"), spectrumGivesNothingWhy(QFileInfo(fname).fileName(), defects),
                                    bgLoaded ? tr("the previous background stays in use") : QString()));
        return;
    }
    ValueGate::on(&bgFileSelect)->take(fname);
    tellSpectrumReadInPart(fname, defects);
    bgSpectrum = read;
    bgLoaded = true;
    bgView.setTargetSpectrum(bgSpectrum);
    bgView.resetXRange();
}

void Body::clearedBG()
{
    bgLoaded = false;
}

void Body::deglitch()
{
    Analyzed2DRes *map = analyzer->currentResultMap();
    if (!map)
        return;
    map->setDeglitchConds(fieldDouble(deglitchFactorGate->usable()), fieldDouble(deglitchRatioGate->usable()));
    map->selectProcImg(true);
    map->genImg();
    map->deglitch();
    update();
    dispA->update();
}

void Body::selectedNewRef()
{
    dispImgSelected(true);
}

void Body::showAnalyzedVals()
{
    const Analyzed2DRes *map = analyzer->currentResultMap();
    if (!map)
        return;
    qDebug() << "vals of" << map->name();
    for (int i = 0; i < map->height(); ++i)
        for (int j = 0; j < map->width(); ++j)
            qDebug().noquote() << QString::asprintf("%4d %4d %15.6f %15.6f", j, i, map->valueAt(j, i),
                                                    map->procValueAt(j, i));
}

void Body::execFourierA()
{
    if (i1Images.isEmpty())
        return;
    debugWithTime(QStringLiteral("2da FA 1:"));
    // The area is the same for every component: set up once.
    AnalyzeCond ac;
    if (const QString why = analysisAreaRefusal(ac); !why.isEmpty()) {
        tellUser(tr("Fourier check not made: %1").arg(why));
        return;
    }
    // The pass lets events run: a load or a clear meanwhile must not reach
    // the sums half way, so they are taken over the stacks as they stand now.
    const std::shared_ptr<const StackSpectra> spectra = StackSpectra::snapshot(i1Images, i0Images, spectrumSettings());
    const TiffData &first = *i1Images.first();
    const int n = int(i1Images.size());
    QList<FourierCorrelation> sums;
    runLongPass(tr("Fourier check"), [&](const PassProgress &progress) {
        sums = fourierCorrelations(*spectra, first, n, ac, fft, progress);
    });
    for (int i = 0; i < sums.size(); ++i)
        qDebug() << "Res" << i << sums[i].sgg << sums[i].shh << sums[i].sgh << sums[i].r();
}

void Body::showStatistics()
{
    // A closed panel costs nothing: its statistics are taken when it is shown.
    Analyzed2DRes *map = analyzer->currentResultMap();
    if (!map || !stats.isVisible())
        return;
    statsRangeLo = stats.statistics().rangeLo;
    statsRangeHi = stats.statistics().rangeHi;
    AnalyzeCond ac;
    setupAnalyzeCond(ac);
    stats.calcStatistics(map, ac);
}

void Body::selectedRangeInStats()
{
    statsHighlight = true;
    statsRangeLo = stats.statistics().rangeLo;
    statsRangeHi = stats.statistics().rangeHi;
    // Painted later, never from within this paint.
    update();
    dispA->update();
}
