/*
 * Writes the spectra of an analysis grid to one text file: a header from spectraFileHeader, then
 * one line per window centred in the map, built by appendSpectraLine. writeSpectraFile walks the
 * grid in batches of whole rows and formats each batch on up to eight threads through appendLines.
 * It hands the buffer to a WholeSaveFile in pieces of about a megabyte and commits only at the
 * end, so a failed write or a cancel through the progress callback keeps nothing.
 */
#include "spectrafile.h"

#include "core/savefile.h"
#include "core/textitems.h"
#include "saving/numbertext.h"
#include "stack/stackspectra.h"

#include <QDebug>

#include <algorithm>
#include <exception>
#include <new>
#include <thread>
#include <vector>

namespace {

const char *title(SpectraKind kind)
{
    // Raw breaks out to the final return, so it and any value outside the enum get the raw title.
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
    // Each point is written as " x y", with x taken from effectiveX rather than the stored point.
    for (qsizetype i = 0; i < s.points.size(); ++i) {
        out += ' ';
        appendG6(out, s.effectiveX(i));
        out += ' ';
        appendG6(out, s.points.at(i).y());
    }
}

// Buffered output, handed to the file in large pieces.
constexpr size_t flushAt = size_t(1) << 20;
// Windows formatted at once, shared out among the threads.
constexpr size_t batchWindows = 2048;

// A piece that does not reach the file whole ends the file: what follows it
// would stand where the piece should have been.
bool flush(WholeSaveFile &file, std::string &buf)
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
    // The empty label makes the range line read "x0 x1 steps"; the same holds for y below.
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
    // Raw lines hold the centre and the points only. The other kinds put the shift between the
    // centre and the points.
    if (spec.kind == SpectraKind::Raw) {
        appendPoints(out, spectra.rawSpectrumAt(cx, cy, spec.binHW, spec.binVW));
        out += '\n';
        return;
    }
    // With no ShiftAt callback, every shift is 0.
    const double shift = shiftAt ? shiftAt(cx, cy) : 0.0;
    out += ' ';
    appendG6(out, shift);
    const Spectrum s = spectra.spectrumAt(cx, cy, spec.binHW, spec.binVW);
    if (spec.kind == SpectraKind::RawXafs) {
        appendPoints(out, s);
    } else {
        const XafsSpectrum xs(s, QStringLiteral("Body-SaveEach"), spec.bgMode, spec.bgMode, shift, spec.sElm);
        // Normalized lines take x from the XafsSpectrum's own points and y from postLocal. Where
        // postLocal is shorter, the missing y values are written as 0.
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

namespace {

struct Centre {
    int cx;
    int cy;
};

// Formats the lines of `centres` in `threads` contiguous parts at once, each
// into its own buffer, and appends them in order.
void appendLines(std::string &out, const std::vector<Centre> &centres, unsigned threads, const SpectraFileSpec &spec,
                 const StackSpectra &spectra, const ShiftAt &shiftAt)
{
    const size_t n = centres.size();
    // For example, 3 centres on 8 threads give 3 parts. With one centre, none or a single thread,
    // the lines are formatted on the calling thread.
    const size_t parts = std::min<size_t>(threads, n);
    if (parts <= 1) {
        for (const Centre &c : centres)
            appendSpectraLine(out, spec, spectra, shiftAt, c.cx, c.cy);
        return;
    }
    std::vector<std::string> texts(parts);
    // A part that runs out of memory is handed to the caller's thread, whose
    // pass ends there; thrown out of a worker, it would end the program.
    std::vector<std::exception_ptr> failures(parts);
    {
        // The braces end the jthreads' scope, which joins every worker before texts and failures
        // are read.
        std::vector<std::jthread> workers;
        for (size_t t = 0; t < parts; ++t)
            workers.emplace_back([&, t] {
                try {
                    // Each part takes a contiguous slice n·t/parts up to n·(t+1)/parts. For n = 10
                    // and 4 parts this gives 0..2, 2..5, 5..7 and 7..10, so the appended texts
                    // keep grid order.
                    for (size_t i = n * t / parts; i < n * (t + 1) / parts; ++i)
                        appendSpectraLine(texts[t], spec, spectra, shiftAt, centres[i].cx, centres[i].cy);
                } catch (const std::bad_alloc &) {
                    failures[t] = std::current_exception();
                }
            });
    }
    // The first failure found is rethrown on the caller's thread before anything is appended, so
    // out is left as it was.
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    for (const std::string &t : texts)
        out += t;
}

// Ends a write that failed: nothing of it is kept.
SpectraFileResult writeFailed(WholeSaveFile &file, const QString &name, QString *why)
{
    file.failed(0);
    qDebug() << "Save Xafs Spectra : could not write" << lineHead(name) << file.why();
    if (why)
        *why = file.why();
    return SpectraFileResult::WriteFailed;
}

} // namespace

SpectraFileResult writeSpectraFile(const QString &name, const SpectraFileSpec &spec, const StackSpectra &spectra,
                                   const ShiftAt &shiftAt, const SpectraProgress &progress, QString *why)
{
    WholeSaveFile file(name);
    if (!file.openForWriting(QIODevice::Text)) {
        qDebug() << "Can't open" << lineHead(name);
        if (why)
            *why = file.why();
        return SpectraFileResult::CantOpen;
    }
    std::string buf = spectraFileHeader(spec);
    // hardware_concurrency may report 0; the clamp keeps at least one thread and at most eight.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    AnalyzeCond g = spec.grid;
    const qint64 total = g.windowCount();
    qint64 done = 0;
    // A grid of one row has yRange 0, which is why the progress percentage is guarded.
    const double yRange = g.y1 - g.y0;
    std::vector<Centre> batch;
    bool more = true;
    g.start();
    while (more) {
        // Whole rows, until the batch is large enough to share out.
        batch.clear();
        do {
            // A batch is cut only at a row start once it holds batchWindows centres. A batch
            // therefore ends on a whole row and may run past 2048 by up to one row. The window
            // that stopped the batch has not been advanced past, so it opens the next batch.
            if (g.newRow) {
                if (batch.size() >= batchWindows)
                    break;
                qDebug() << "Save Xafs Spectra : Progress" << (yRange != 0 ? (g.cy - g.y0) / yRange * 100 : 0.0);
            }
            // A window centred outside the images has no spectrum: no line.
            if (g.centreInMap())
                batch.push_back({g.cx, g.cy});
            // done counts every window, those outside the map too, so it reaches total at the end.
            ++done;
            more = g.next();
        } while (more);
        appendLines(buf, batch, threads, spec, spectra, shiftAt);
        // The buffer is written only once it reaches about a megabyte; smaller leftovers wait for
        // the final flush.
        if (buf.size() >= flushAt && !flush(file, buf))
            return writeFailed(file, name, why);
        if (progress && !progress(done, total)) {
            // A cancel after any batch discards what was written so far instead of leaving a
            // partial file.
            file.cancelWriting();
            qDebug() << "Save Xafs Spectra : stopped, nothing kept of" << lineHead(name);
            return SpectraFileResult::Cancelled;
        }
    }
    // The last piece is flushed before committing, and a failure in either discards the whole
    // file.
    if (!flush(file, buf) || !commitWhole(file))
        return writeFailed(file, name, why);
    return SpectraFileResult::Written;
}
