#include "stats.h"

#include "analysis/analyzed2dres.h"
#include "core/countlimits.h"
#include "render/chcoord.h"
#include "core/textitems.h"
#include "render/drawtext.h"
#include "widgets/fieldtext.h"
#include "widgets/mousec.h"
#include "widgets/valuegate.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

Stats::Stats(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    coord = &DA->coord;
    mouse = &DA->mouse;
    DA->wheelZoom = false;
    DA->panEnabled = false;
    dashPen = QPen(Qt::red);
    dashPen.setDashPattern({8, 2});
    m_binsGate = new ValueGate(Bins, [](const QString &asked, const QString &kept) {
        const QString shown = lineHead(asked.trimmed());
        const QString stay = QString::number(MapStatistics::binsFromText(kept).value_or(100));
        switch (judgeCount(asked, 1, maxHistogramBins)) {
        case CountText::Taken:
            return QString();
        case CountText::Above:
            return tr("Statistics: %1 bins are more than %2; the bins stay %3")
                .arg(shown, QString::number(maxHistogramBins), stay);
        case CountText::NotACount:
        case CountText::Below:
            break;
        }
        // No bin at all, or a word: not the hundred that such a text used to give.
        return tr("Statistics: %1 is no count of bins of at least 1; the bins stay %2").arg(shown, stay);
    });
    // A word read as 0 moved an end of the range the statistics are limited to.
    gateNumberField(MinVal, tr("Statistics"), tr("Min"));
    gateNumberField(MaxVal, tr("Statistics"), tr("Max"));
    m_stats.bins = acceptedBins();
    m_stats.binWidth = 1.0 / m_stats.bins;
    m_stats.histogram = QList<int>(m_stats.bins, 0);
    connect(DA, &DispA::drawImage2, this, &Stats::draw);
    connect(DA, &DispA::mousePressed0, this, &Stats::mousePressed);
    connect(DA, &DispA::mouseMoved0, this, &Stats::mouseMoved);
    connect(DA, &DispA::mouseReleased0, this, &Stats::mouseReleased);
    connect(ShowOverImage, &QCheckBox::toggled, this, &Stats::toggledShowOverImage);
    connect(ShowStatsInSelectedArea, &QCheckBox::toggled, DA, qOverload<>(&QWidget::update));
    connect(Bins, &QLineEdit::editingFinished, this, &Stats::binsEdited);
}

Stats::~Stats()
{
    // A field that loses the focus while the panel goes away finishes its
    // editing; by then there is no panel left to take the text.
    Bins->disconnect(this);
}

int Stats::acceptedBins() const
{
    return MapStatistics::binsFromText(m_binsGate->inForce()).value_or(100);
}

bool Stats::Inputs::operator==(const Inputs &o) const
{
    return map == o.map && picture == o.picture && x0 == o.x0 && x1 == o.x1 && y0 == o.y0 && y1 == o.y1 &&
           xw == o.xw && yw == o.yw && xStep == o.xStep && yStep == o.yStep && bins == o.bins &&
           filter.fixScale == o.filter.fixScale && filter.lo == o.filter.lo && filter.hi == o.filter.hi;
}

Stats::Inputs Stats::inputsOf(const Analyzed2DRes *map, const AnalyzeCond &c) const
{
    Inputs in;
    in.map = map;
    // A new picture is made whenever the values change.
    in.picture = map->img() ? map->img()->cacheKey() : 0;
    in.x0 = c.x0;
    in.x1 = c.x1;
    in.y0 = c.y0;
    in.y1 = c.y1;
    in.xw = c.xw;
    in.yw = c.yw;
    in.xStep = c.xStep;
    in.yStep = c.yStep;
    in.bins = MapStatistics::binsFromText(m_binsGate->usable()).value_or(acceptedBins());
    in.filter.fixScale = FixScale->isChecked();
    // A range typed from its upper end holds the same values.
    const double lo = fieldDouble(ValueGate::of(MinVal)->usable());
    const double hi = fieldDouble(ValueGate::of(MaxVal)->usable());
    in.filter.lo = std::min(lo, hi);
    in.filter.hi = std::max(lo, hi);
    return in;
}

void Stats::calcStatistics(Analyzed2DRes *map, const AnalyzeCond &c)
{
    if (!map)
        return;
    const Inputs in = inputsOf(map, c);
    if (m_last && *m_last == in)
        return;
    m_last = in;
    m_map = map;
    cond = c;
    m_stats.calculate(*map, cond, in.bins, in.filter);
    commitSelection();
}

void Stats::commitSelection()
{
    if (m_stats.commit())
        emit rangeSelected();
    showFields();
    DA->update();
}

void Stats::showFields()
{
    Num->setText(QString::number(m_stats.count));
    Mean->setText(fieldText(m_stats.mean));
    Sigma->setText(fieldText(m_stats.sigma));
    SelMean->setText(fieldText(m_stats.selMean));
    SelSigma->setText(fieldText(m_stats.selSigma));
    SelMin->setText(fieldText(m_stats.markerLo));
    SelMax->setText(fieldText(m_stats.markerHi));
}

void Stats::showCursorFields()
{
    const double w = m_stats.binWidth > 0 ? m_stats.binWidth : 1.0;
    const double x = coord->screenToRealX(mouse->pos.x());
    X->setText(fieldText(x));
    const double index = std::floor((x - m_stats.minValue) / w);
    const int i = !(index > 0) ? 0 : index >= m_stats.bins ? m_stats.bins - 1 : int(index);
    const int c = i < m_stats.histogram.size() ? m_stats.histogram[i] : 0;
    // A fraction of the tallest bar: integer division would show 0 for all but it.
    Val->setText(m_stats.maxCount > 0 ? QString::number(double(c) / m_stats.maxCount, 'g', 4) : QStringLiteral("0"));
}

void Stats::draw(QPainter *p)
{
    const MapStatistics &s = m_stats;
    coord->applyMargins();
    coord->setRealRange(s.minValue, 0, s.maxValue, s.maxCount);
    const double w = s.binWidth > 0 ? s.binWidth : 1.0;
    const double bottom = coord->plotY0();
    const double top = coord->plotY1();
    auto vline = [&](double v, double y0, double y1) {
        const double x = coord->realToScreenX(v);
        p->drawLine(QPointF(x, y0), QPointF(x, y1));
    };

    p->setPen(QPen(Qt::black, 3));
    // Bars that fall on one pixel column are drawn once, as the tallest of
    // them, so that a repaint draws no more lines than the plot is wide.
    double barX = 0;
    int barCount = -1;
    const auto drawBar = [&] {
        if (barCount >= 0)
            p->drawLine(QPointF(barX, coord->realToScreenY(barCount)), QPointF(barX, bottom));
    };
    for (int i = 0; i < s.histogram.size(); ++i) {
        const double x = coord->realToScreenX(s.minValue + (i + 0.5) * w);
        if (barCount >= 0 && std::floor(x) == std::floor(barX)) {
            if (s.histogram[i] > barCount) {
                barCount = s.histogram[i];
                barX = x;
            }
            continue;
        }
        drawBar();
        barX = x;
        barCount = s.histogram[i];
    }
    drawBar();

    p->setPen(QPen(Qt::black, 1));
    // A step of at least one bin, so that the ticks advance.
    const int step = std::max(1, s.bins / 10);
    for (int c = 0; c <= s.bins; c += step) {
        const double v = c * w + s.minValue;
        const double x = coord->realToScreenX(v);
        p->drawLine(QPointF(x, bottom), QPointF(x, bottom + 10));
        // The label reads downward in the room below the tick; the font is
        // fitted to both sides of its box.
        const double room = std::max(10.0, DA->height() - bottom - 14);
        const QString label = QString::number(v, 'g', 4);
        QRectF measured;
        const double points = DrawText::fittedPointSize(p, QSizeF(room, 14), p->font(),
                                                        Qt::AlignLeft | Qt::AlignVCenter, label, 16, measured);
        QFont font = p->font();
        if (points > 0)
            font.setPointSizeF(points);
        // Hinted glyphs at the fitted size may run a little longer than the
        // trial size scaled, which would cut the label's end at the border.
        const double length = QFontMetricsF(font, p->device()).horizontalAdvance(label);
        if (points > 0 && length > room)
            font.setPointSizeF(points * room / length);
        DrawText::drawRotatedText(p, 90, QRectF(x, bottom + 12 + room / 2, room, 14), font,
                                  Qt::AlignLeft | Qt::AlignVCenter, false, label, 16);
    }

    auto meanLines = [&](double m, double sd, const QPen &red, const QPen &yellow) {
        p->setPen(red);
        vline(m, bottom + 10, top);
        p->setPen(yellow);
        vline(m - sd, bottom, top);
        vline(m + sd, bottom, top);
    };
    meanLines(s.mean, s.sigma, QPen(QColor(255, 0, 0)), QPen(QColor(200, 200, 0)));
    if (ShowStatsInSelectedArea->isChecked()) {
        QPen yellow = dashPen;
        yellow.setColor(QColor(200, 200, 0));
        meanLines(s.selMean, s.selSigma, dashPen, yellow);
    }

    p->setPen(QColor(0, 200, 200));
    p->drawLine(QPointF(mouse->pos.x(), bottom), QPointF(mouse->pos.x(), top));

    p->setPen(QColor(0, 0, 255));
    vline(s.markerLo, bottom, top);
    vline(s.markerHi, bottom, top);

    if (m_map && !s.histogram.isEmpty()) {
        p->setPen(QPen(QColor(0, 200, 0), 5));
        const int i = s.binOf(m_cursorValue);
        const double x = coord->realToScreenX(s.minValue + (i + 0.5) * w);
        p->drawLine(QPointF(x, coord->realToScreenY(s.histogram[i])), QPointF(x, bottom));
    }
}

void Stats::setMarkers(double lo, double hi)
{
    m_stats.markerLo = lo;
    m_stats.markerHi = hi;
    DA->update();
}

void Stats::mousePressed()
{
    const int mx = mouse->pos.x();
    if (std::abs(coord->realToScreenX(m_stats.markerLo) - mx) < 20)
        dragged = &m_stats.markerLo;
    if (std::abs(coord->realToScreenX(m_stats.markerHi) - mx) < 20)
        dragged = &m_stats.markerHi;
}

void Stats::mouseMoved()
{
    showCursorFields();
    if (dragged) {
        *dragged = coord->screenToRealX(mouse->pos.x());
        commitSelection();
    }
    DA->update();
}

void Stats::mouseReleased()
{
    dragged = nullptr;
    m_stats.orderMarkers();
}

void Stats::pointedAt(double x, double y)
{
    if (!m_map)
        return;
    m_cursorValue = m_map->valueAt(int(std::clamp(x, -1.0, 1e9)), int(std::clamp(y, -1.0, 1e9)));
    DA->update();
}

void Stats::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    emit shown();
}

void Stats::toggledShowOverImage(bool)
{
    emit rangeSelected();
}

void Stats::setBins(int bins)
{
    setBins(QString::number(bins));
}

void Stats::setBins(const QString &count)
{
    if (m_binsGate->offer(count) && m_map) {
        // Shown at once, not only when the statistics are asked for again.
        calcStatistics(m_map, cond);
    }
}

void Stats::binsEdited()
{
    setBins(Bins->text());
}

void Stats::setOverImage(bool f)
{
    ShowOverImage->setChecked(f);
}

void Stats::setCalcInSelectedRegion(bool f)
{
    ShowStatsInSelectedArea->setChecked(f);
}
