/*
 * Plots the XAFS spectrum of one image position against energy, beside a standard and further
 * reference spectra, and saves or sends it. The owner hands over the target through
 * setTargetSpectrum, which resets the energy span. The plot's drawImage1 signal then calls draw.
 * draw sets the screen area and picks the axis ranges (raw values, their FFT magnitudes, or the
 * target's). It paints frame and grid, then, clipped to the plot area, the curves, markers and
 * edge names. Mouse drags and wheel turns move or zoom m_current, the shown energy span, while
 * m_full keeps the span to reset to. Saving writes target, standard, references and an optional
 * screen picture as one set, named after the position from currentPosition.
 */
#include "spektrane.h"

#include "core/savefile.h"
#include "core/textitems.h"
#include "core/textutil.h"
#include "render/colortables.h"
#include "render/drawtext.h"
#include "render/pixel.h"
#include "widgets/filedialog.h"

#include <QDebug>
#include <QFileDialog>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// A step in energy wider than this (eV) starts a new piece of the target's curve.
constexpr double curveBreak = 50;
constexpr double maxLabelPoints = 12;
constexpr int centred = Qt::AlignHCenter | Qt::AlignVCenter;

const QColor frameGray(192, 192, 192);
const QColor markerRed(255, 0, 0);

// Takes the pen by value, so the caller's pen keeps its solid line.
QPen dashedPen(QPen pen, const QList<qreal>& pattern)
{
    pen.setDashPattern(pattern);
    return pen;
}

} // namespace

Spektrane::Spektrane(QWidget* parent)
    : QFrame(parent)
{
    setupUi(this);
    toStars_->hide();
    // The plot zooms and pans its energy axis itself.
    Xafs->wheelZoom = false;
    Xafs->panEnabled = false;
    // The target and the standard always lead m_all; addSpectrum appends each reference after
    // them.
    m_all = {&m_target, &standard};

    connect(Xafs, &DispA::drawImage1, this, &Spektrane::draw);
    // The save dialog comes into being only when Save is first clicked.
    connect(Save, &QPushButton::clicked, this, [this] { saveDialog()->show(); });
    connect(Xafs, &DispA::mouseMoved0, this, &Spektrane::onMouseMoved);
    connect(Xafs, &DispA::wheelMoved0, this, &Spektrane::onWheelMoved);
    connect(ResetXScale, &QPushButton::clicked, this, &Spektrane::resetXScale);
    connect(toStars_, &QPushButton::clicked, this, &Spektrane::toStars);
    // The plot reads its switches when it paints: a switch repaints it at once.
    for (QCheckBox* box : {Normalized, ECorrect, ShowRaw, ShowFFT})
        connect(box, &QCheckBox::toggled, this, &Spektrane::update);
}

Spektrane::~Spektrane() = default;

QFileDialog* Spektrane::saveDialog()
{
    // Made on first use: each file dialog keeps a thread of its own that reads folders.
    if (!m_saveDialog) {
        m_saveDialog = std::make_unique<_FileDialog>(QString(), nullptr);
        m_saveDialog->setFileMode(QFileDialog::AnyFile);
        m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_saveDialog->setNameFilters({QStringLiteral("Data File (*.dat)"), QStringLiteral("Any Files (* *.*)")});
        connect(m_saveDialog.get(), &QFileDialog::fileSelected, this, &Spektrane::saveData);
    }
    return m_saveDialog.get();
}

// Returns the target's edge energy minus the standard's, e.g. 8985.2 - 8979.0 = 6.2 eV, or nothing
// when either spectrum is empty.
std::optional<double> Spektrane::setTargetSpectrum(const XafsSpectrum& s)
{
    m_target = s;
    // A fresh target carries no held-back reason, so it may be saved and sent.
    m_heldBack.clear();
    // The span is reset before update so that the repaint already uses it.
    resetXRange();
    update();
    // Against no standard the difference would be the spectrum's own edge energy.
    if (standard.points.isEmpty() || m_target.points.isEmpty())
        return std::nullopt;
    return m_target.midx - standard.midx;
}

void Spektrane::setRawSpectrum(const Spectrum& s)
{
    m_raw = s;
    update();
}

// Only the pointer is kept, so the spectrum must stay alive while it is listed; a null pointer is
// ignored.
void Spektrane::addSpectrum(XafsSpectrum* s)
{
    if (!s)
        return;
    m_others.append(s);
    m_all.append(s);
    Xafs->update();
}

// While xRangeFlag is off, a new target keeps the present span and zoom.
void Spektrane::resetXRange()
{
    // An empty target has no span to follow.
    if (!xRangeFlag || m_target.points.isEmpty())
        return;
    // The span moves by xShift like the drawn points: xMin 8900, xMax 9100 and shift 100 give 8800
    // to 9000, passed through usablePlotRange.
    const double shift = m_target.xShift();
    m_full = m_current = usablePlotRange(m_target.xMin - shift, m_target.xMax - shift);
}

// Returns to the span set by the last resetXRange.
void Spektrane::resetXScale()
{
    m_current = m_full;
    update();
}

// The check boxes call this on each toggle, so listeners of updated hear of every switch.
void Spektrane::update()
{
    Xafs->update();
    emit updated();
}

void Spektrane::setNormalize(bool f)
{
    Normalized->setChecked(f);
    Xafs->update();
}

void Spektrane::setEnergyCorrection(bool f)
{
    ECorrect->setChecked(f);
    Xafs->update();
}

// Only stored; the position names the saved files and appears in the empty-spectrum notice.
void Spektrane::currentPosition(int ix, int iy, int hw, int vw)
{
    m_ix = ix;
    m_iy = iy;
    m_hw = hw;
    m_vw = vw;
}

// ---- drawing

void Spektrane::setPlotArea()
{
    // Screen y runs from the widget's height at the bottom to 0 at the top, so larger values draw
    // higher.
    m_coord.setScreenRange(0, Xafs->height(), Xafs->width(), 0);
    m_coord.applyMargins();
}

bool Spektrane::plotAreaIsEmpty() const
{
    // Written with negations so that a NaN edge also counts as an empty area.
    return !(m_coord.plotX1() > m_coord.plotX0()) || !(m_coord.plotY0() > m_coord.plotY1());
}

void Spektrane::setRealX(PlotRange r)
{
    // Every range passes through usablePlotRange before it reaches m_coord.
    r = usablePlotRange(r.lo, r.hi);
    m_coord.setRealXRange(r.lo, r.hi);
}

void Spektrane::setRealY(PlotRange r)
{
    r = usablePlotRange(r.lo, r.hi);
    m_coord.setRealYRange(r.lo, r.hi);
}

void Spektrane::addPoint(Line& line, double x, double y)
{
    int sx, sy;
    // A point that toPixel rejects is left out, so the line joins its neighbours across it.
    if (toPixel(m_coord.realToScreenX(x), sx) && toPixel(m_coord.realToScreenY(y), sy))
        line.emplace_back(sx, sy);
}

void Spektrane::drawLine(QPainter* p, Line& line, const QPen& pen)
{
    if (!line.empty()) {
        p->setPen(pen);
        // A point standing alone between two breaks still shows.
        if (line.size() == 1)
            p->drawPoint(line.front());
        else
            p->drawPolyline(line.data(), static_cast<int>(line.size()));
    }
    // The line is emptied even when nothing was drawn, ready for the next piece.
    line.clear();
}

// The clip rectangle is the plot area with its corners put in order, widened by one pixel to the
// right and down so the edge pixels stay visible.
void Spektrane::clipToPlotArea(QPainter* p, bool on)
{
    // Curves and markers outside the range stay out of the margins and labels.
    if (on)
        p->setClipRect(QRectF(QPointF(m_coord.plotX0(), m_coord.plotY1()), QPointF(m_coord.plotX1(), m_coord.plotY0()))
                           .normalized()
                           .adjusted(0, 0, 1, 1));
    else
        p->setClipping(false);
}

// The line spans the plot area's full height; an energy whose screen position toPixel rejects
// draws nothing.
void Spektrane::drawVertical(QPainter* p, double x)
{
    int sx;
    if (!toPixel(m_coord.realToScreenX(x), sx))
        return;
    p->drawLine(QPointF(sx, m_coord.plotY0()), QPointF(sx, m_coord.plotY1()));
}

QPen Spektrane::referencePen(qsizetype i) const
{
    // References beyond the pens list get a colour chosen by plotColor from their index, with
    // width 1.
    if (i < pens.size())
        return pens.at(i);
    return QPen(plotColor(static_cast<int>(i)), 1);
}

void Spektrane::setTargetRanges(bool normalized)
{
    // The y range follows the normalised curve when that view is on, else the measured one; x
    // always takes the current span.
    const Spectrum& shown = normalized ? m_target.normalized : m_target;
    setRealX(m_current);
    setRealY({shown.yMin, shown.yMax});
}

void Spektrane::draw(QPainter* p)
{
    const bool eCorrect = ECorrect->isChecked();
    const bool normalized = Normalized->isChecked();
    const bool raw = ShowRaw->isChecked();
    setPlotArea();

    // The axes show the target's ranges, or those of the raw view.
    const double* rawValues = nullptr;
    int rawCount = 0;
    // setRawRanges sets both axes itself and hands back the values to draw with their count.
    if (raw)
        rawValues = setRawRanges(rawCount);
    else
        setTargetRanges(normalized);
    // Frame and grid go under everything else, so that no curve or marker at a
    // round value hides behind a grid line.
    drawFrameAndGrid(p);

    clipToPlotArea(p, true);
    if (raw)
        drawRaw(p, rawValues, rawCount);
    else if (normalized)
        drawNormalized(p, eCorrect);
    else
        drawMeasured(p, eCorrect);
    // Markers and names come after the curves, so they stay visible on top of them.
    drawMarkers(p);
    drawElementNames(p);
    clipToPlotArea(p, false);

    // The edge message is refreshed on each paint from the target, whichever view is shown.
    ExtMsg->setText(edgeMessage(m_target));
}

void Spektrane::drawNormalized(QPainter* p, bool eCorrect)
{
    // One y range for all: the target's normalised curve.
    const Spectrum& curve = m_target.normalized;

    // References are drawn at their stored energies, through their normalised
    // values index by index (0 where the curve ends).
    const auto drawReference = [&](const XafsSpectrum& s, const QPen& pen) {
        // References move by their own xShift only; the energy correction applies to the target
        // alone.
        const double shift = s.xShift();
        const QList<QPointF>& norm = s.normalized.points;
        // With 120 points and 100 normalised values, points 100 to 119 are drawn at y 0.
        for (qsizetype i = 0; i < s.points.size(); ++i)
            addPoint(m_curve, s.points.at(i).x() - shift, i < norm.size() ? norm.at(i).y() : 0.0);
        drawLine(p, m_curve, pen);
    };
    // The standard is drawn only when it has normalised points; references are drawn in any case.
    if (!standard.normalized.points.isEmpty())
        drawReference(standard, QPen(QColor(255, 0, 0), 1));
    for (qsizetype i = 0; i < m_others.size(); ++i)
        drawReference(*m_others.at(i), referencePen(i));

    const QPen pen(Qt::black, 2);
    // With xShift 0 and eShift 2.5, a point stored at 8980 is drawn at 8977.5 while ECorrect is
    // checked.
    const double shift = curve.xShift() + (eCorrect ? m_target.eShift : 0.0);
    double previous = 0;
    for (qsizetype j = 0; j < curve.points.size(); ++j) {
        const QPointF& pt = curve.points.at(j);
        const double x = pt.x() - shift;
        // Points at 8990 and 9050 lie 60 eV apart, so the piece up to 8990 is drawn and a new one
        // starts at 9050.
        if (j > 0 && std::abs(x - previous) > curveBreak)
            drawLine(p, m_curve, pen);
        addPoint(m_curve, x, pt.y());
        previous = x;
    }
    drawLine(p, m_curve, pen);
}

void Spektrane::drawBackgroundLines(QPainter* p, const XafsSpectrum& s, const QPen& dashed)
{
    const double shift = s.xShift();
    // The pre- and post-edge lines are evaluated at the same shifted energy they are drawn at, in
    // the y range the caller set.
    for (const QPointF& pt : s.points) {
        const double e = pt.x() - shift;
        addPoint(m_preLine, e, s.pre.value(e));
        addPoint(m_postLine, e, s.post.value(e));
    }
    drawLine(p, m_preLine, dashed);
    drawLine(p, m_postLine, dashed);
}

void Spektrane::drawMeasured(QPainter* p, bool eCorrect)
{
    // Every spectrum in its own y range, so each fills the plot's height.
    const auto drawReference = [&](const XafsSpectrum& s, const QPen& dashed, const QPen& pen) {
        // Each reference sets its own y range, which is why the target's range has to be set again
        // after them.
        setRealY({s.yMin, s.yMax});
        drawBackgroundLines(p, s, dashed);
        const double shift = s.xShift();
        for (const QPointF& pt : s.points)
            addPoint(m_curve, pt.x() - shift, pt.y());
        drawLine(p, m_curve, pen);
    };
    if (!standard.points.isEmpty())
        drawReference(standard, dashedPen(QPen(QColor(220, 192, 0), 1), {6, 2}), QPen(QColor(255, 0, 0), 1));
    for (qsizetype i = 0; i < m_others.size(); ++i) {
        const QPen pen = referencePen(i);
        drawReference(*m_others.at(i), dashedPen(pen, {6, 2}), pen);
    }

    // The target last, in the y range of the axes.
    setRealY({m_target.yMin, m_target.yMax});
    const QPen curvePen(Qt::black, 2);
    const QPen prePen = dashedPen(QPen(QColor(0, 192, 220), 1), {8, 3});
    const QPen postPen = dashedPen(QPen(QColor(0, 220, 192), 1), {8, 3, 3, 3});
    const auto flush = [&] {
        drawLine(p, m_preLine, prePen);
        drawLine(p, m_postLine, postPen);
        drawLine(p, m_curve, curvePen);
    };
    const double offset = m_target.xShift();
    const double eShift = eCorrect ? m_target.eShift : 0.0;
    double previous = 0;
    for (qsizetype j = 0; j < m_target.points.size(); ++j) {
        const QPointF& pt = m_target.points.at(j);
        const double e = pt.x() - offset;
        // e keeps the uncorrected energy for the background fits; x is where all three lines are
        // drawn.
        const double x = e - eShift;
        // A break flushes all three lines together, so pre-edge line, post-edge line and curve
        // break at the same place.
        if (j > 0 && std::abs(x - previous) > curveBreak)
            flush();
        // The background lines go where their curve is drawn, shifted with it.
        addPoint(m_preLine, x, m_target.pre.value(e));
        addPoint(m_postLine, x, m_target.post.value(e));
        addPoint(m_curve, x, pt.y());
        previous = x;
    }
    flush();
}

void Spektrane::drawMarkers(QPainter* p)
{
    // An energyMarker of 0 or below draws no green line.
    if (energyMarker > 0) {
        p->setPen(QPen(QColor(0, 224, 0), 1));
        drawVertical(p, energyMarker);
    }
    // With elemRows unset, neither edge lines nor their names are drawn.
    if (elemRows) {
        p->setPen(QPen(markerRed, 1));
        for (const EdgeMark& mark : elemRows())
            drawVertical(p, mark.eng);
    }
    p->setPen(QPen(markerRed, 2));
    // The target's edge goes last and thickest, at midx with no shift applied.
    drawVertical(p, m_target.midx);
}

void Spektrane::drawFrameAndGrid(QPainter* p)
{
    const double left = m_coord.plotX0();
    const double right = m_coord.plotX1();
    const double bottom = m_coord.plotY0();
    const double top = m_coord.plotY1();
    p->setPen(QPen(frameGray, 2));
    p->drawLine(QPointF(left, bottom), QPointF(right, bottom));
    p->drawLine(QPointF(right, bottom), QPointF(right, top));
    p->drawLine(QPointF(right, top), QPointF(left, top));
    p->drawLine(QPointF(left, top), QPointF(left, bottom));

    p->setPen(QPen(frameGray, 1));
    // u is one label column of the plot width scaled by labelFill, and v one label row of its
    // height; each step is cut to whole pixels.
    const double u = std::trunc(std::trunc(std::abs(right - left) / ChCoord::labelColumns) * ChCoord::labelFill);
    const double v = std::trunc(std::abs(bottom - top) / ChCoord::labelRows);
    const double labelHeight = std::trunc(v * ChCoord::labelFill);
    const QFont font;
    int s;
    for (const double t : ChCoord::ticks(m_coord.realX0(), m_coord.realX1())) {
        if (!toPixel(m_coord.realToScreenX(t), s))
            continue;
        p->drawLine(QPointF(s, bottom), QPointF(s, top));
        // X labels are centred on their tick, 10u wide, in the margin from bottom + v -
        // labelHeight down to bottom + v.
        const QRectF box(s - 5 * u, bottom + v - labelHeight, 10 * u, labelHeight);
        DrawText::drawTextInRect(p, box, font, centred, true, QString::number(t, 'g', 6), maxLabelPoints);
    }
    for (const double t : ChCoord::ticks(m_coord.realY0(), m_coord.realY1())) {
        if (!toPixel(m_coord.realToScreenY(t), s))
            continue;
        p->drawLine(QPointF(left, s), QPointF(right, s));
        // Y labels fill the left margin up to u pixels short of the plot, centred on their tick.
        const QRectF box(0, s - v / 2, left - u, v);
        DrawText::drawTextInRect(p, box, font, Qt::AlignRight | Qt::AlignVCenter, true,
                                 QString::number(t, 'g', 6), maxLabelPoints);
    }
}

void Spektrane::drawElementNames(QPainter* p)
{
    if (!elemRows)
        return;
    p->setPen(QPen(QColor(192, 192, 0), 1));
    const double bottom = m_coord.plotY0();
    const double top = m_coord.plotY1();
    const double height = std::abs(bottom - top);
    const double w = std::trunc(std::trunc(height / ChCoord::labelRows) * ChCoord::labelFill);
    const QFont font;
    int s;
    for (const EdgeMark& mark : elemRows()) {
        if (!toPixel(m_coord.realToScreenX(mark.eng), s))
            continue;
        // Reading upward, just left of the row's line.
        const QRectF box(s - std::trunc(w / 2), (bottom + top) / 2, height, w);
        DrawText::drawRotatedText(p, 270, box, font, centred, true, mark.name, maxLabelPoints, false);
    }
}

const double* Spektrane::setRawRanges(int& count)
{
    // The count is capped at the int maximum because the FFT and the drawing loops take int.
    const int n = static_cast<int>(std::min<qsizetype>(m_raw.points.size(), std::numeric_limits<int>::max()));
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    const auto extend = [&](double y) {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    };

    // Only a tenth of the magnitudes is shown: 200 points show terms 0 to 19.
    if (ShowFFT->isChecked()) {
        const int shown = n / 10;
        const double* magnitudes = nullptr;
        if (n > 0) {
            m_fft.setSize(n);
            m_fft.forwardY(m_raw);
            magnitudes = m_fft.magnitudes();
        }
        // An empty raw spectrum gives count 0 and a null pointer, so nothing is drawn.
        count = magnitudes ? shown : 0;
        // The zero-frequency term dwarfs the rest; from 30 points on it and the
        // last shown term are left out of the y range. Below that every shown
        // term counts.
        int from = 0;
        int to = count - 1;
        if (n >= 30) {
            from = 1;
            // With n 200 and shown 20 the y range covers terms 1 to 18. With n 30 and shown 3 it
            // covers term 1 alone. With n 20 it covers terms 0 and 1.
            to = std::max(shown, 3) - 2;
        }
        for (int j = from; j <= to; ++j)
            extend(magnitudes[j]);
        setRealX({0, static_cast<double>(shown)});
        setRealY({lo, hi});
        return magnitudes;
    }

    // The values are copied into a member so the returned pointer still holds when drawRaw reads
    // it.
    m_rawValues.clear();
    for (const QPointF& pt : m_raw.points) {
        m_rawValues.push_back(pt.y());
        extend(pt.y());
    }
    count = n;
    setRealX({0, static_cast<double>(n)});
    setRealY({lo, hi});
    return m_rawValues.data();
}

void Spektrane::drawRaw(QPainter* p, const double* values, int count)
{
    const QPen pen(ShowFFT->isChecked() ? QColor(0, 192, 0) : QColor(192, 0, 0), 1);
    // x is the index j, matching the 0 to count range that setRawRanges set.
    for (int j = 0; j < count; ++j)
        addPoint(m_curve, j, values[j]);
    drawLine(p, m_curve, pen);
}

QString Spektrane::edgeMessage(const XafsSpectrum& s)
{
    // Each flag adds its words only when set; otherwise its place stays empty.
    return QStringLiteral("dMut = %1, Edge %2 [eV] : %3 %4")
        .arg(QString::asprintf("% 6.3e", s.dMut), withThousandsSeparators(QString::number(s.midx, 'g', 6)),
             s.outOfRange ? QStringLiteral("Out of Range midx") : QString(),
             s.noisy ? QStringLiteral("Noizy to decide midx") : QString());
}

// ---- mouse

void Spektrane::onMouseMoved()
{
    if (m_target.points.isEmpty())
        return;
    setPlotArea();
    if (plotAreaIsEmpty())
        return;
    // Ranges are set afresh here, and always from the target, so the readouts refer to the target
    // even in the raw view.
    setTargetRanges(Normalized->isChecked());

    const MouseC& mouse = Xafs->mouse;
    const double x = m_coord.screenToRealX(mouse.pos.x());
    XVal->setText(QString::number(x, 'f', 1));
    YVal->setText(QString::number(m_coord.screenToRealY(mouse.pos.y()), 'f', 3));
    // The cursor energy goes back into stored energies by adding xShift, then picks the nearest
    // target point.
    Position->setText(QString::number(pointIndexAt(m_target, x + m_target.xShift())));

    // A plain left drag carries the curve with the mouse.
    if (mouse.pressed && mouse.pressCode() == 0) {
        // Dragging right from 9000 to 9010 gives d = -10, so the span moves 10 eV down and the
        // curve follows the mouse.
        const double d = m_coord.screenToRealX(mouse.prevPos.x()) - x;
        const PlotRange moved{m_current.lo + d, m_current.hi + d};
        if (isUsablePlotRange(moved.lo, moved.hi))
            m_current = moved;
    }
}

void Spektrane::onWheelMoved()
{
    if (m_target.points.isEmpty())
        return;
    setPlotArea();
    if (plotAreaIsEmpty())
        return;
    // Zoom the energy axis about the energy under the cursor.
    setRealX(m_current);
    const QPoint pos = Xafs->mouse.pos;
    const double a = m_coord.screenToRealX(pos.x());
    // When the zoomed span is not usable, m_current stays as it was.
    const PlotRange zoomed = zoomedAbout(m_current, a, Xafs->zoomFactor);
    if (isUsablePlotRange(zoomed.lo, zoomed.hi)) {
        m_current = zoomed;
        setRealX(m_current);
    }
    XVal->setText(QString::number(m_coord.screenToRealX(pos.x()), 'g', 6));
    YVal->setText(QString::number(m_coord.screenToRealY(pos.y()), 'g', 6));
    update();
}

// With x at 0, 10 and 20, c 4 gives 0, c 6 gives 1 and c 25 gives 2; an empty spectrum gives -1.
qsizetype Spektrane::pointIndexAt(const Spectrum& s, double c)
{
    const QList<QPointF>& pts = s.points;
    const qsizetype n = pts.size();
    for (qsizetype i = 0; i + 1 < n; ++i)
        if (c < (pts.at(i).x() + pts.at(i + 1).x()) / 2)
            return i;
    return n - 1;
}

// ---- export

QString Spektrane::spectrumFileName(const QString& base, const QString& tag)
{
    return changeSuffix(fileNameWithTag(base, tag, true), QStringLiteral("dat"), false, true);
}

bool Spektrane::saveData(const QString& fname)
{
    // The tag reads x-y-wxh, e.g. 12-30-4x4 for position (12,30) with width and height 4.
    const QString tag = QStringLiteral("%2-%3-%4x%5")
                            .arg(QString::number(m_ix), QString::number(m_iy), QString::number(m_hw),
                                 QString::number(m_vw));
    const QString base = fileNameWithTag(fname, tag, true);
    // A position whose bin lies past the images has no spectrum: a file of
    // headers alone would pass for one, and the files saved before stay. A
    // target held back would be saved under settings it was not made with.
    if (const QString why = noSpectrumHere(); !why.isEmpty()) {
        const QString targetFile = spectrumFileName(base, QStringLiteral("T"));
        qDebug() << "saveData: no spectrum for the position and settings, nothing written:" << lineHead(targetFile);
        emit notSaved({targetFile}, why);
        return false;
    }
    // The target, the standard, the references and the picture of where
    // they were taken are one set: all are replaced, or none, so that a
    // standard or a picture never stands beside another save's target.
    QList<WholeFile> set;
    const auto add = [&set](const XafsSpectrum& s, const QString& file, bool subtractShift) {
        // Each file is made in memory first; writeMadeSet then writes the set as a whole.
        WholeFile f{file, {}, QIODevice::Text};
        s.writeData(f.bytes, subtractShift);
        set.append(f);
    };
    const QString targetFile = spectrumFileName(base, QStringLiteral("T"));
    // Only the target is written with its shift subtracted; the standard and the references keep
    // their stored energies.
    add(m_target, targetFile, true);
    add(standard, spectrumFileName(base, QStringLiteral("std")), false);
    for (qsizetype i = 0; i < m_others.size(); ++i)
        add(*m_others.at(i), spectrumFileName(base, QStringLiteral("other%1").arg(i)), false);
    std::optional<QString> picture;
    if (screenPicture) {
        set.append(screenPicture(base));
        picture = set.last().name;
    }
    const SetWritten outcome = writeMadeSet(set);
    const QStringList& unsaved = outcome.unwritten;
    for (const QString& file : unsaved)
        qDebug() << "Can not open" << lineHead(file);
    // Success is judged by the target alone; other files that failed are still reported through
    // notSaved.
    const bool written = !unsaved.contains(targetFile);
    qDebug() << "saveData" << lineHead(base) << lineHead(targetFile);

    // Peers hear of the spectrum only when it is on disk.
    if (written)
        emit savedXafsData(targetFile);
    // Without a picture maker, the owner is asked to save the screen under base instead.
    if (!picture)
        emit saveScreenAs(base);
    else if (!unsaved.contains(*picture))
        emit savedScreen(*picture);
    if (!unsaved.isEmpty())
        emit notSaved(unsaved, outcome.why);
    return written;
}

QString Spektrane::noSpectrumHere() const
{
    // A held-back reason comes before the empty check.
    if (!m_heldBack.isEmpty())
        return m_heldBack;
    if (m_target.points.isEmpty())
        return tr("the spectrum at (%1, %2) holds no point").arg(m_ix).arg(m_iy);
    return {};
}

void Spektrane::toStars()
{
    // Peers take an empty spectrum, or one of other settings, for the one
    // measured here.
    if (const QString why = noSpectrumHere(); !why.isEmpty()) {
        qDebug() << "toStars: no spectrum for the position and settings, nothing sent";
        emit notSent(why);
        return;
    }
    // Sent without subtracting the shift, unlike the target file that saveData writes.
    QByteArray data;
    m_target.writeData(data, false);
    emit sendXafsDataToStars(data);
}
