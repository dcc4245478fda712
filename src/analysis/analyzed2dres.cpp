#include "analysis/analyzed2dres.h"

#include "core/memorybudget.h"
#include "core/textitems.h"
#include "render/colorscale.h"
#include "render/colormap.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::array<QPoint, 4> crossNeighbours{QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)};
constexpr std::array<QPoint, 8> ringNeighbours{QPoint(-1, -1), QPoint(-1, 0), QPoint(-1, 1), QPoint(0, -1),
                                               QPoint(0, 1),   QPoint(1, -1), QPoint(1, 0),  QPoint(1, 1)};

bool inMap(qint64 x, qint64 y, int width, int height)
{
    return x >= 0 && x < width && y >= 0 && y < height;
}

} // namespace

Analyzed2DRes::Analyzed2DRes(const QString& name)
    : m_name(name)
{
    setObjectName(name);
    clear();
}

Analyzed2DRes::~Analyzed2DRes() = default;

void Analyzed2DRes::setName(const QString& name)
{
    m_name = name;
    setObjectName(name);
}

MapRange Analyzed2DRes::displayRange() const
{
    return rangeWith(m_fixedScale, {m_scaleMin, m_scaleMax});
}

MapRange Analyzed2DRes::rangeWith(bool fixed, const MapRange& fixedRange) const
{
    if (fixed)
        return fixedRange;
    if (m_showProc)
        return {m_procMin, m_procMax};
    return {m_dataMin, m_dataMax};
}

void Analyzed2DRes::setAnalyzeCond(const AnalyzeCond& c)
{
    m_cond = c;
    allocate();
}

void Analyzed2DRes::allocate()
{
    ++m_serial;
    m_image = QImage();
    zeroBuffers();
    m_dataMin = 1e300;
    m_dataMax = -1e300;
    m_procMin = 0;
    m_procMax = 1;
    m_hasData = false;
    m_surfFit.clear();
    m_surfaceFitted = false;
    emit pictureChanged();
}

void Analyzed2DRes::zeroBuffers()
{
    const size_t n = (width() > 0 && height() > 0) ? size_t(width()) * size_t(height()) : 0;
    // The old buffers are given back before the new ones are made: a new
    // buffer assigned over a live one would hold both for a moment, and a
    // map the size of the image is large.
    releaseBuffers();
    m_data.resize(n, 0.0);
    m_procData.resize(n, 0.0);
    m_recorded.resize(n, 0);
}

void Analyzed2DRes::releaseBuffers()
{
    std::vector<double>().swap(m_data);
    std::vector<double>().swap(m_procData);
    std::vector<quint8>().swap(m_recorded);
}

qint64 Analyzed2DRes::bytesFor(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // The picture of a map in heat colours: three bytes a pixel, rows padded
    // to four bytes; and a byte a pixel telling whether it holds a value.
    const qint64 pictureRow = (qint64(width) * 3 + 3) / 4 * 4;
    const qint64 perRow =
        MemoryBudget::plus(MemoryBudget::times(width, 2 * qint64(sizeof(double)) + 1), pictureRow);
    return MemoryBudget::times(perRow, height);
}

qint64 Analyzed2DRes::heldBytes() const
{
    const qint64 buffers =
        qint64(m_data.capacity() + m_procData.capacity()) * qint64(sizeof(double)) + qint64(m_recorded.capacity());
    // A picture shared with a copy stays alive in that copy.
    return buffers + (m_image.isDetached() ? m_image.sizeInBytes() : 0);
}

double Analyzed2DRes::at(const std::vector<double>& buf, int x, int y) const
{
    if (buf.empty() || !inMap(x, y, width(), height()))
        return 0;
    return buf[size_t(y) * size_t(width()) + size_t(x)];
}

bool Analyzed2DRes::holdsValueAt(int x, int y) const
{
    return !m_recorded.empty() && inMap(x, y, width(), height())
           && m_recorded[size_t(y) * size_t(width()) + size_t(x)] != 0;
}

qint64 Analyzed2DRes::windowsHoldingValues() const
{
    if (m_recorded.empty())
        return 0;
    qint64 n = 0;
    AnalyzeCond c = m_cond;
    c.start();
    do
        n += holdsValueAt(c.cx, c.cy) ? 1 : 0;
    while (c.next());
    return n;
}

void Analyzed2DRes::markRecorded(int ix, int iy, int xw, int yw)
{
    if (m_recorded.size() != size_t(std::max(width(), 0)) * size_t(std::max(height(), 0)))
        return;
    const ClippedWindow w = clipWindow(width(), height(), ix, iy, xw, yw);
    for (qint64 y = w.y0; y <= w.y1; ++y) {
        quint8* row = m_recorded.data() + y * width();
        std::fill(row + w.x0, row + w.x1 + 1, quint8(1));
    }
}

double Analyzed2DRes::centreValue(const std::vector<double>& buf, const AnalyzeCond& c) const
{
    return at(buf, c.cx, c.cy);
}

void Analyzed2DRes::copyFrom(const Analyzed2DRes* other)
{
    if (!other || other == this)
        return;
    m_no = other->m_no;
    m_name = other->m_name;
    setObjectName(m_name);
    m_cond = other->m_cond;
    m_hasData = other->m_hasData;
    m_imageFormat = other->m_imageFormat;
    m_dataMin = other->m_dataMin;
    m_dataMax = other->m_dataMax;
    m_scaleMin = other->m_scaleMin;
    m_scaleMax = other->m_scaleMax;
    m_fixedScale = other->m_fixedScale;
    m_procMin = other->m_procMin;
    m_procMax = other->m_procMax;
    m_deglitchF = other->m_deglitchF;
    m_deglitchR = other->m_deglitchR;
    m_showProc = other->m_showProc;
    // The surface sums stay behind: the copy has no fitted surface of its values.
    m_surfaceFitted = false;
    ++m_serial;

    m_image = QImage();
    if (!m_hasData) {
        // Nothing to show yet, but whoever writes into the copy later must find
        // buffers of its size.
        zeroBuffers();
    } else {
        // The buffers this map held go before the copies are made.
        releaseBuffers();
        m_data = other->m_data;
        m_procData = other->m_procData;
        m_recorded = other->m_recorded;
        m_image = other->m_image;
    }
    emit pictureChanged();
}

void Analyzed2DRes::clear()
{
    m_cond.reset();
    allocate();
}

void Analyzed2DRes::setNo(int no)
{
    m_no = no;
}

void Analyzed2DRes::setData(int ix, int iy, int xw, int yw, double t)
{
    // Non-finite values are stored but kept out of the range and the surface,
    // where one of them would spoil every later result.
    const bool finite = std::isfinite(t);
    if (finite) {
        if (t > m_dataMax)
            m_dataMax = t;
        if (t < m_dataMin)
            m_dataMin = t;
    }
    fillMapWindow(m_data, width(), height(), ix, iy, xw, yw, t);
    markRecorded(ix, iy, xw, yw);
    if (finite) {
        m_surfFit.addPoint(ix, iy, t);
        m_surfaceFitted = false;
    }
}

void Analyzed2DRes::setDataOutsideRange(int ix, int iy, int xw, int yw, double t)
{
    // "Undefined here" is no value of the map: counts, extremes and
    // neighbours leave the window out as one never reached.
    fillMapWindow(m_data, width(), height(), ix, iy, xw, yw, t);
}

void Analyzed2DRes::keepWindowsOf(const AnalyzeCond& walk)
{
    if (!hasBuffers())
        return;
    std::fill(m_recorded.begin(), m_recorded.end(), quint8(0));
    m_dataMin = 1e300;
    m_dataMax = -1e300;
    m_surfFit.clear();
    m_surfaceFitted = false;
    AnalyzeCond c = walk;
    c.start();
    do {
        if (!inMap(c.cx, c.cy, width(), height()))
            continue;
        const ClippedWindow w = clipWindow(width(), height(), c.cx, c.cy, c.xw, c.yw);
        for (qint64 y = w.y0; y <= w.y1; ++y) {
            const double* row = m_data.data() + y * width();
            for (qint64 x = w.x0; x <= w.x1; ++x) {
                if (!std::isfinite(row[x]))
                    continue;
                m_dataMin = std::min(m_dataMin, row[x]);
                m_dataMax = std::max(m_dataMax, row[x]);
            }
        }
        markRecorded(c.cx, c.cy, c.xw, c.yw);
        const double centre = valueAt(c.cx, c.cy);
        if (std::isfinite(centre)) {
            m_surfFit.addPoint(c.cx, c.cy, centre);
            m_surfaceFitted = false;
        }
    } while (c.next());
    // What no window reached is no value of the map: it reads 0, as in a map
    // the run made.
    for (size_t i = 0; i < m_data.size(); ++i)
        if (!m_recorded[i])
            m_data[i] = 0;
}

void Analyzed2DRes::genImg()
{
    m_image = QImage();
    const int w = width();
    const int h = height();
    const std::vector<double>& src = shownBuffer();
    if (w > 0 && h > 0 && src.size() == size_t(w) * size_t(h)) {
        // The picture takes the bar's mode, so that a map in heat colours
        // matches the bar beside it; the buffer is sized for that mode.
        const ColorWindow window = currentColorWindow();
        m_imageFormat = window.mode == HeatMode ? QImage::Format_RGB888 : QImage::Format_Grayscale8;
        QImage image(w, h, m_imageFormat);
        if (!image.isNull()) {
            // An empty, reversed or unusable range shows every value at t = 0.
            const MapRange r = displayRange();
            const bool usable = r.hi > r.lo;
            const ColorMapper mapper(window, usable ? r.lo : 0, usable ? r.hi : 0);
            const qsizetype stride = image.bytesPerLine();
            for (int y = 0; y < h; ++y) {
                uchar* row = image.scanLine(y);
                uchar* end = mapper.putRow(src.data() + size_t(y) * size_t(w), w, row);
                std::fill(end, row + stride, uchar(0));
            }
            m_image = std::move(image);
        }
    }
    m_hasData = true;
    m_surfaceFitted = m_surfFit.solve();
    emit pictureChanged();
}

std::optional<double> Analyzed2DRes::surfaceAt(double x, double y) const
{
    if (!m_surfaceFitted)
        return std::nullopt;
    return m_surfFit.value(x, y);
}

template <typename Good>
double Analyzed2DRes::neighbourMean(const AnalyzeCond& c, std::span<const QPoint> offsets, Good good,
                                    double fallback) const
{
    const qint64 xs = std::max(c.xStep, 1);
    const qint64 ys = std::max(c.yStep, 1);
    double sum = 0;
    int n = 0;
    for (const QPoint& o : offsets) {
        const qint64 x = c.cx + o.x() * xs;
        const qint64 y = c.cy + o.y() * ys;
        if (!inMap(x, y, width(), height()) || !holdsValueAt(int(x), int(y)))
            continue;
        const double v = m_data[size_t(y) * size_t(width()) + size_t(x)];
        if (good(v)) {
            sum += v;
            ++n;
        }
    }
    return n > 0 ? sum / n : fallback;
}

template <typename Visit>
void Analyzed2DRes::forEachCentreInMap(const char* label, Visit visit) const
{
    AnalyzeCond c = m_cond;
    DebugLineBudget rows;
    c.start();
    do {
        if (c.newRow && rows.take())
            qDebug() << label << c.cy;
        // Windows centred outside the map, or never recorded, hold no value
        // and are left out.
        if (holdsValueAt(c.cx, c.cy))
            visit(c);
    } while (c.next());
    rows.tellRest("rows");
}

template <typename Replace>
void Analyzed2DRes::replacePass(Replace replace)
{
    m_procMin = 1e300;
    m_procMax = -1e300;
    forEachCentreInMap("deglitch 2", [&](const AnalyzeCond& c) {
        const double v = replace(c, valueAt(c.cx, c.cy));
        if (v < m_procMin)
            m_procMin = v;
        if (v > m_procMax)
            m_procMax = v;
        c.fillWindow(m_procData, v);
    });
    if (m_showProc)
        genImg();
}

double Analyzed2DRes::glitchMeasure(const AnalyzeCond& c) const
{
    const qint64 xs = std::max(c.xStep, 1);
    const qint64 ys = std::max(c.yStep, 1);
    const double v = valueAt(c.cx, c.cy);
    double terms = 0;
    int n = 0;
    if (holdsValueAt(int(c.cx - xs), c.cy) && holdsValueAt(int(c.cx + xs), c.cy)) {
        terms += std::fabs(2 * v - valueAt(c.cx - xs, c.cy) - valueAt(c.cx + xs, c.cy));
        ++n;
    }
    if (holdsValueAt(c.cx, int(c.cy - ys)) && holdsValueAt(c.cx, int(c.cy + ys))) {
        terms += std::fabs(2 * v - valueAt(c.cx, c.cy - ys) - valueAt(c.cx, c.cy + ys));
        ++n;
    }
    return terms / std::max(n, 1);
}

void Analyzed2DRes::deglitch()
{
    if (!hasBuffers())
        return;

    // Measure pass: the mean measure over the windows.
    double sum = 0;
    qint64 windows = 0;
    forEachCentreInMap("deglitch", [&](const AnalyzeCond& c) {
        sum += glitchMeasure(c);
        ++windows;
    });

    // Replace pass. Each window's measure is taken again from the data rather
    // than read back from procData, where an overlapping window may already
    // have written over it.
    const double threshold = sum / double(std::max<qint64>(windows, 1)) * m_deglitchF;
    const double range = m_dataMax - m_dataMin;
    const double lowBand = m_dataMin + m_deglitchR * range;
    const double highBand = m_dataMax - m_deglitchR * range;
    replacePass([&](const AnalyzeCond& c, double v) {
        if (glitchMeasure(c) > threshold && (v < lowBand || v > highBand))
            return neighbourMean(c, crossNeighbours, [](double) { return true; }, v);
        return v;
    });
}

void Analyzed2DRes::setDeglitchConds(double f, double r)
{
    m_deglitchF = f;
    m_deglitchR = r;
}

void Analyzed2DRes::selectProcImg(bool f)
{
    m_showProc = f;
    genImg();
}

void Analyzed2DRes::deglitch2(double limit)
{
    if (!hasBuffers())
        return;

    // Mean pass over the values within the limit.
    double sum = 0;
    qint64 n = 0;
    forEachCentreInMap("deglitch2", [&](const AnalyzeCond& c) {
        const double v = valueAt(c.cx, c.cy);
        if (std::fabs(v) < limit) {
            sum += v;
            ++n;
        }
    });
    const double mean = sum / double(std::max<qint64>(n, 1));

    // A window with no good neighbour keeps its value: there is nothing to
    // put in its place, and a 0 would read as a measured value (a map with
    // nothing within the limit would be wiped).
    const auto good = [mean, limit](double v) { return std::fabs(v - mean) < limit; };
    replacePass([&](const AnalyzeCond& c, double v) {
        return std::fabs(v - mean) > limit ? neighbourMean(c, ringNeighbours, good, v) : v;
    });
}

void Analyzed2DRes::copyProc2Data()
{
    if (!hasBuffers())
        return;
    m_data = m_procData;
    m_dataMin = m_procMin;
    m_dataMax = m_procMax;
}

void Analyzed2DRes::setUpperLimit(bool useLimit, double limitVal)
{
    m_useUpperLimit = useLimit;
    m_upperLimit = limitVal;
    genImg();
}

void Analyzed2DRes::setFixedScale(bool f)
{
    m_fixedScale = f;
    genImg();
    updateColorBar();
}

void Analyzed2DRes::setScale(double min, double max)
{
    m_scaleMin = min;
    m_scaleMax = max;
    genImg();
    updateColorBar();
}

void Analyzed2DRes::updateColorBar() const
{
    if (!currentColorBar)
        return;
    const MapRange r = displayRange();
    currentColorBar->setDisplayRange(r.lo, r.hi);
}
