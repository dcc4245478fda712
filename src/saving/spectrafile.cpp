#include "spectrafile.h"

#include "saving/numbertext.h"
#include "stack/stackspectra.h"

#include <QDebug>
#include <QSaveFile>

namespace {

const char *title(SpectraKind kind)
{
    switch (kind) {
    case SpectraKind::Normalized:
        return "# Vendrakola Save Normalized Xafs Spectra 1.0\n";
    case SpectraKind::RawXafs:
        return "# Vendrakola Save Raw Xafs Spectra 1.0\n";
    case SpectraKind::Raw:
        break;
    }
    return "# Vendrakola Save Raw Spectra 1.0\n";
}

void appendPair(std::string &out, const char *label, long long a, long long b)
{
    out += label;
    appendInt(out, a);
    out += ' ';
    appendInt(out, b);
    out += '\n';
}

void appendPoints(std::string &out, const Spectrum &s)
{
    for (qsizetype i = 0; i < s.points.size(); ++i) {
        out += ' ';
        appendG6(out, s.effectiveX(i));
        out += ' ';
        appendG6(out, s.points.at(i).y());
    }
}

// Buffered output, handed to the file in large pieces.
constexpr size_t flushAt = size_t(1) << 20;

bool flush(QSaveFile &file, std::string &buf)
{
    const bool ok = file.write(buf.data(), qint64(buf.size())) == qint64(buf.size());
    buf.clear();
    return ok;
}

} // namespace

std::string spectraFileHeader(const SpectraFileSpec &spec)
{
    const AnalyzeCond &g = spec.grid;
    std::string out = title(spec.kind);
    out += "# X-Range (x0, x1), steps : ";
    appendInt(out, g.x0);
    out += ' ';
    appendPair(out, "", g.x1, g.windowsPerRow());
    out += "# Y-Range (y0, y1), steps : ";
    appendInt(out, g.y0);
    out += ' ';
    appendPair(out, "", g.y1, g.windowRows());
    appendPair(out, "# Full Width, Height      : ", g.width, g.height);
    appendPair(out, "# Bin Half Width, Height  : ", g.xw, g.yw);
    appendPair(out, "# Step dX, dY             : ", g.xStep, g.yStep);
    out += "# End of Header\n";
    return out;
}

void appendSpectraLine(std::string &out, const SpectraFileSpec &spec, const StackSpectra &spectra,
                       const ShiftAt &shiftAt, int cx, int cy)
{
    appendInt(out, cx);
    out += ' ';
    appendInt(out, cy);
    if (spec.kind == SpectraKind::Raw) {
        appendPoints(out, spectra.rawSpectrumAt(cx, cy, spec.binHW, spec.binVW));
        out += '\n';
        return;
    }
    const double shift = shiftAt ? shiftAt(cx, cy) : 0.0;
    out += ' ';
    appendG6(out, shift);
    const Spectrum s = spectra.spectrumAt(cx, cy, spec.binHW, spec.binVW);
    if (spec.kind == SpectraKind::RawXafs) {
        appendPoints(out, s);
    } else {
        const XafsSpectrum xs(s, QStringLiteral("Body-SaveEach"), spec.bgMode, spec.bgMode, shift, spec.sElm);
        const QList<QPointF> &v = xs.postLocal.points;
        for (qsizetype i = 0; i < xs.points.size(); ++i) {
            out += ' ';
            appendG6(out, xs.effectiveX(i));
            out += ' ';
            appendG6(out, i < v.size() ? v.at(i).y() : 0.0);
        }
    }
    out += '\n';
}

SpectraFileResult writeSpectraFile(const QString &name, const SpectraFileSpec &spec, const StackSpectra &spectra,
                                   const ShiftAt &shiftAt, const SpectraProgress &progress)
{
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qDebug() << "Can't open" << name;
        return SpectraFileResult::CantOpen;
    }
    std::string buf = spectraFileHeader(spec);
    buf.reserve(flushAt + (flushAt >> 2));
    AnalyzeCond g = spec.grid;
    const qint64 total = g.windowCount();
    qint64 done = 0;
    const double yRange = g.y1 - g.y0;
    bool ok = true;
    g.start();
    do {
        if (g.newRow) {
            if (done > 0 && progress && !progress(done, total)) {
                file.cancelWriting();
                qDebug() << "Save Xafs Spectra : stopped, nothing kept of" << name;
                return SpectraFileResult::Cancelled;
            }
            qDebug() << "Save Xafs Spectra : Progress" << (yRange != 0 ? (g.cy - g.y0) / yRange * 100 : 0.0);
        }
        appendSpectraLine(buf, spec, spectra, shiftAt, g.cx, g.cy);
        ++done;
        if (buf.size() >= flushAt)
            ok = flush(file, buf);
    } while (ok && g.next());
    if (ok && progress && !progress(done, total)) {
        file.cancelWriting();
        qDebug() << "Save Xafs Spectra : stopped, nothing kept of" << name;
        return SpectraFileResult::Cancelled;
    }
    ok = ok && flush(file, buf);
    if (!ok || !file.commit()) {
        qDebug() << "Save Xafs Spectra : could not write" << name << file.errorString();
        file.cancelWriting();
        return SpectraFileResult::WriteFailed;
    }
    return SpectraFileResult::Written;
}
