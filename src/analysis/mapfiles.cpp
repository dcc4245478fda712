// The exports of a result map: its text file and its 16-bit TIFF samples.

#include "analysis/analyzed2dres.h"
#include "core/savefile.h"
#include "core/textitems.h"

#include <QDateTime>
#include <QDebug>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

QString number(double v)
{
    // Readers of these files expect numbers; a missing value is written as 0.
    if (!std::isfinite(v))
        v = 0;
    return QString::number(v, 'g', 6);
}

// trunc((v - lo) / (hi - lo) * 65535) of v clamped to lo..hi. An empty or
// reversed range, and a value that is not finite, give 0.
quint16 toSample(double v, const MapRange& r)
{
    if (!(r.hi > r.lo) || !std::isfinite(v))
        return 0;
    const double s = (std::clamp(v, r.lo, r.hi) - r.lo) / (r.hi - r.lo) * 65535;
    // Also false for the non-number of an infinite range.
    if (!(s >= 0))
        return 0;
    return static_cast<quint16>(std::min(s, 65535.0));
}

} // namespace

void Analyzed2DRes::writeTextHeader(QTextStream& out, bool csv, bool xyz) const
{
    out << "## 240301\n"
        << "## Vendrakola Analyzed 2D Result\n"
        << "# Date    : " << QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss.zzz")) << "\n"
        << "## Energy : \n"
        << "# Format1 : " << (xyz ? "XYZ" : "VVV") << "\n"
        << "# Format2 : " << (csv ? "CSV" : "SPACE-Separated") << "\n"
        << "# X-NUM " << QString::number(m_cond.windowsPerRow()) << "\n"
        << "# Y-NUM " << QString::number(m_cond.windowRows()) << "\n"
        << "## End of Header ##\n";
}

QString Analyzed2DRes::saveAsText(const Analyzed2DRes* map, const QFileInfo& fileInfo, bool csv, bool xyz,
                                  QString* why)
{
    if (!map)
        return {};
    const QString path = fileInfo.filePath();
    // Written aside and put in place at the end, so that a failed write leaves
    // no truncated file behind and is not reported as saved.
    WholeSaveFile file(path);
    if (!file.openForWriting(QIODevice::Text)) {
        qDebug() << "Can't open" << lineHead(path);
        if (why)
            *why = file.why();
        return {};
    }
    QTextStream out(&file);
    map->writeTextHeader(out, csv, xyz);

    // Always the data values, also while the processed copy is shown.
    const QChar sep = csv ? QLatin1Char(',') : QLatin1Char(' ');
    AnalyzeCond c = map->m_cond;
    c.start();
    do {
        const QString v = number(map->centreValue(map->m_data, c));
        if (xyz)
            out << c.cx << sep << c.cy << sep << v << '\n';
        else // each row on its own line, the first after a blank one
            out << (c.newRow ? QChar(u'\n') : sep) << v;
    } while (c.next());
    if (!xyz)
        out << '\n';

    out.flush();
    // The stream takes a piece that reached the file only in part as
    // written; the file itself does not.
    if (out.status() != QTextStream::Ok)
        file.failed(0);
    if (!commitWhole(file)) {
        qDebug() << "Can't write" << lineHead(path) << file.why();
        if (why)
            *why = file.why();
        return {};
    }
    return path;
}

qint64 Analyzed2DRes::tiffSampleCount(bool asAnalyzed) const
{
    if (shownBuffer().empty())
        return 0;
    return asAnalyzed ? m_cond.windowCount() : qint64(shownBuffer().size());
}

MapSamples Analyzed2DRes::tiffDataForSave(bool fixedScale, double scaleMin, double scaleMax, bool asAnalyzed) const
{
    MapSamples s;
    const std::vector<double>& src = shownBuffer();
    if (src.empty())
        return s;
    // The caller's fixed range in place of the map's own.
    const MapRange range = rangeWith(fixedScale, {scaleMin, scaleMax});

    // A pixel that holds no value is written as 0 was before, but no value
    // of it was clipped.
    const auto sample = [&range, &s](double v, bool held) {
        if (held && !(v >= range.lo && v <= range.hi))
            ++s.clipped;
        return toSample(v, range);
    };

    if (!asAnalyzed) {
        s.width = width();
        s.height = height();
        s.samples.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i)
            s.samples[i] = sample(src[i], i < m_recorded.size() && m_recorded[i]);
        return s;
    }

    // One sample per window: the array is sized by the grid, which may hold
    // more windows than the map has pixels.
    s.width = m_cond.windowsPerRow();
    s.height = m_cond.windowRows();
    s.samples.resize(size_t(s.width) * size_t(s.height));
    AnalyzeCond c = m_cond;
    c.start();
    size_t i = 0;
    do
        s.samples[i++] = sample(centreValue(src, c), holdsValueAt(c.cx, c.cy));
    while (i < s.samples.size() && c.next());
    return s;
}
