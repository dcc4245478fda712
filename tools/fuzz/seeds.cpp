// Writes a seed corpus for every fuzz target, made with the program's own
// writers where it has one (TIFF, spectra, energy-shift maps) and with the test fixtures for the
// other layouts:
//   fuzz-seeds <output folder>    one folder per target
//   fuzz-seeds --list             the target names, one a line

#include "fuzztargets.h"
#include "../outputarg.h"

#include "analysis/analyzecond.h"
#include "analysis/analyzed2dres.h"
#include "batch/batchfile.h"
#include "batch/patternfiles.h"
#include "calibration/empfile.h"
#include "core/textfile.h"
#include "image/tiffwriter.h"
#include "remote/stars.h"
#include "remote/tcpserver.h"
#include "spectrum/units.h"
#include "spectrum/xafsspectrum.h"
#include "support/imagefixtures.h"

#include <QBuffer>
#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QDir>
#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using fixtures::TiffSpec;

class SeedWriter
{
public:
    explicit SeedWriter(const QString &root)
        : root_(root)
    {
    }

    void add(const char *target, const QString &name, const QByteArray &bytes)
    {
        const QString folder = folderOf(target);
        ok_ = fixtures::writeFile(QDir(folder).filePath(name), bytes) && ok_;
    }

    QString folderOf(const char *target)
    {
        const QString folder = QDir(root_).filePath(QString::fromLatin1(target));
        ok_ = QDir().mkpath(folder) && ok_;
        return folder;
    }

    void check(bool written) { ok_ = written && ok_; }
    bool ok() const { return ok_; }

private:
    QString root_;
    bool ok_ = true;
};

// 6 x 4 samples of `bytes` bytes, every byte different.
QByteArray ramp(int samples, int bytes)
{
    QByteArray b(samples * bytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < b.size(); ++i)
        b[i] = char(17 + 3 * i);
    return b;
}

void tiffSeeds(SeedWriter &out)
{
    const QString folder = out.folderOf("tiff");
    QList<quint16> pixels;
    for (int i = 0; i < 24; ++i)
        pixels << quint16(1000 + 37 * i);
    out.check(TiffWriter().write(QDir(folder).filePath("writer.tif"), 6, 4, pixels.constData()));
    out.check(TiffWriter().writeWithExposure(QDir(folder).filePath("writer-exposure.tif"), 6, 4, pixels.constData(), 50));

    struct Layout {
        const char *name;
        int bits, samples, format, compression, rowsPerStrip;
        bool bigEndian;
    };
    const Layout layouts[] = {
        {"int16.tif", 16, 1, 2, 1, 0, false},    {"half.tif", 16, 1, 3, 1, 0, false},
        {"uint32.tif", 32, 1, 1, 1, 0, false},   {"float.tif", 32, 1, 3, 1, 0, false},
        {"two-samples.tif", 16, 2, 1, 1, 0, false}, {"big-endian.tif", 16, 1, 1, 1, 0, true},
        {"lzw.tif", 16, 1, 1, 5, 0, false},      {"deflate.tif", 32, 1, 1, 8, 0, false},
        {"packbits.tif", 16, 1, 1, 32773, 0, false}, {"strips.tif", 16, 1, 1, 1, 1, false},
    };
    for (const Layout &l : layouts) {
        TiffSpec spec;
        spec.width = 6;
        spec.height = 4;
        spec.bitsPerSample = l.bits;
        spec.samplesPerPixel = l.samples;
        spec.sampleFormat = l.format;
        spec.compression = l.compression;
        spec.rowsPerStrip = l.rowsPerStrip;
        spec.bigEndian = l.bigEndian;
        spec.data = ramp(24 * l.samples, l.bits / 8);
        out.check(fixtures::writeTiff(QDir(folder).filePath(l.name), spec));
    }
}

void itexSeeds(SeedWriter &out)
{
    for (int type : {0, 1, 3}) {
        fixtures::ItexSpec spec;
        spec.width = 6;
        spec.height = 4;
        spec.fileType = type;
        spec.originX = 2;
        spec.originY = 1;
        spec.comment = type == 1 ? QByteArray("ExposureTime=0.05 s,Gain=2") : QByteArray("ExposureTime=250 us");
        out.add("itex", QStringLiteral("type%1.img").arg(type), fixtures::itexFile(spec));
        spec.frames = 3;
        out.add("his", QStringLiteral("type%1-3frames.his").arg(type), fixtures::itexFile(spec));
    }
}

void textImageSeeds(SeedWriter &out)
{
    QByteArray text = "#VOLK-CTImg 1.0\n# RANGE_X0 = 10\n# RANGE_X1 = 14\n# RANGE_Y0 = 0\n# RANGE_Y1 = 2\n";
    for (int i = 0; i < 15; ++i)
        text += QByteArray::number(10 + i % 5) + ' ' + QByteArray::number(i / 5) + ' '
                + QByteArray::number(0.01 * i * i, 'g', 6) + '\n';
    out.add("textimage", "ct.dat", text);
}

void badPixelSeeds(SeedWriter &out)
{
    out.add("badpixels", "list.txt", "# Size 256 256\n0 0\n100 100\n101 100 # neighbours\n255 255\n\t17 200\n");
}

// A spectrum of the spectrum writer: a smooth edge at 8980 eV, normalised.
void spectrumSeeds(SeedWriter &out)
{
    Spectrum s;
    for (int i = 0; i < 40; ++i) {
        const double e = 8900 + 5 * i;
        s.append(e, 0.3 + 0.5 + std::atan((e - 8980) / 3) / 3.14159265 - 0.0002 * (e - 8900));
    }
    const XafsSpectrum x(s, QStringLiteral("seed"), 1, 1, 0, SuggestElm());
    QByteArray written;
    x.writeData(written, false);
    out.add("spectrum", "written.dat", written);
    out.add("spectrum", "two-columns.dat", "# E mu\n8900 0.1\n8950 0.2\n8980 0.9\n9000 1.1\n9100 1.05\n");
    // Rows that are no points: not finite, joined by a comma, and the DOS end-of-file byte.
    out.add("spectrum", "no-points.dat", "8900 0.1\n9000 inf\nnan 1\n9000,1.2100\n8950\n9100 1.05\r\n\x1a");

    QByteArray angles = "9809     sample   12C\n  sample  D= 3.1356  deg\nOffset 0 0 0\n";
    for (int i = 0; i < 12; ++i) {
        const double e = 8940 + 8 * i;
        angles += "0 " + QByteArray::number(braggAngle(e, 3.1356), 'f', 6) + " 0 1000 "
                  + QByteArray::number(int(1000 * std::exp(-(e > 8980 ? 1.2 : 0.3)))) + '\n';
    }
    out.add("spectrum", "angles.dat", angles);
    out.add("spectrum-angle", "angles.dat", angles.mid(angles.indexOf('\n') + 1));
    out.add("spectrum-angle", "no-energy.dat", "D= 3.1356\nOffset\n0 0 0 1000 500\n1 nan 0 1000 500\n2 14 0 1e300 1e-300\n\x1a");
}

void refAngleSeeds(SeedWriter &out)
{
    QByteArray plain = "angles\n# one per image\n";
    QByteArray layout = "9809 scan\nD= 3.1356\nName x\n  Offset  0.1 0.2\n";
    for (int i = 0; i < 8; ++i) {
        const QByteArray angle = QByteArray::number(braggAngle(8950 + 10 * i, Units::defaultD), 'f', 6);
        plain += angle + '\n';
        layout += QByteArray::number(i) + ' ' + angle + " 3 4 5\n";
    }
    out.add("refangle", "plain.dat", plain);
    out.add("refangle", "9809.dat", layout);
    out.add("refangle", "no-energy.dat", "angles\n0\n" + plain.mid(plain.lastIndexOf('\n', plain.size() - 2) + 1) + "nan\n\x1a");
}

void configSeeds(SeedWriter &out)
{
    out.add("config", "include.cfg",
            QByteArray("DataRoot \"/data/beam time\"  # where the scans are\nBatchRoot /data/batch\nShowAnalyzer2Button 1\n"
                       "INCLUDE inc.cfg\nINCLUDE main.cfg\nbatch 'load_I1_files' x_*.tif\nErrPoints bad.txt\n")
                + '\0' + "USE_STARS 0\nTcpServer_PORT 6078\nINCLUDE main.cfg\nSTARS_IP localhost\n");
}

void commandLineSeeds(SeedWriter &out)
{
    const char args[] = "-c\0my.cfg\0-config\0other.cfg\0-d\0/data\0-br\0/batch\0-showA2B\0001\0-e\0-x\0-b\0run.txt\0-5\0-.5";
    out.add("cmdline", "all-options", QByteArray(args, sizeof args - 1));
    // Arguments as command lines: quoted items, stray quotes, a comment.
    const char lines[] = "load_I1_files NEW \"/data/a b.tif\" x\" # note\0a\" a\" a\" \"open\0\"\"\0:for i $i$ 1 3";
    out.add("cmdline", "command-lines", QByteArray(lines, sizeof lines - 1));
}

// Filters of a pattern line: wildcards, a class, a repeated one, an invalid one.
void patternSeeds(SeedWriter &out)
{
    const char filters[] = "*.tif\0a_?.TIF\0[[]x].his\0*.tif\0[\0n\\o*";
    out.add("pattern", "filters", QByteArray(filters, sizeof filters - 1));
}

// A script as the batch window saves it.
void batchSeeds(SeedWriter &out)
{
    const QString script = QStringLiteral(
        "clear_I1_files\n"
        "set_i1_energy_pattern \"\\d\\d\\d\\d_\\d\\deV\"\n"
        ":let dir $DataRoot$/scan # where the scan is\n"
        "load_I1_files_of_pattern $dir$ x_*.tif\n"
        ":for i $i$ 1 3\n"
        "save_image map$i$.png\n"
        ":next i\n"
        ":rem_start\nskip_i1 2\n:rem_end\n");
    out.add("batch", "saved.bat", batchFileBytes(script));
    // The same saved as UTF-16 by a desktop editor, with its byte order mark.
    const QString text = QString::fromUtf8(batchFileBytes(script));
    out.add("batch", "utf16.bat",
            "\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
}

// A small energy-shift map as a calibration saves it, 3 x 3 windows over an
// 8 x 6 image with a gentle slope of shifts.
void empSeeds(SeedWriter &out)
{
    AnalyzeCond c;
    c.setArea(8, 6, 1, 1, QRectF(0, 0, 8, 6), -1, -1);
    Analyzed2DRes map;
    map.setAnalyzeCond(c);
    do {
        map.setData(c.cx, c.cy, c.xw, c.yw, 0.25 * c.cx - 0.5 * c.cy);
    } while (c.next());
    EMPWriteInput in;
    in.header = empHeaderOf(map.cond(), 12, 34, 8979, 3.13553);
    in.stdFileName = QStringLiteral("/data/cu foil.dat");
    in.recordDate = QDateTime(QDate(2024, 3, 1), QTime(12, 34, 56));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    writeEMP(buf, in, map);
    out.add("emp", "calibrated.emp", bytes);
}

// A controlling program's session: its name, the three requests, and lines
// the server refuses or ignores.
void linkLineSeeds(SeedWriter &out)
{
    out.add("linkline", "session",
            "\x05myName ctl\nload_I1_files NEW /data/s1/a_0001.tif /data/s1/a_0002.tif\n"
            "load_I1_files_of_pattern NEW $DataRoot$/s1/ a_*.tif # the scan\n"
            "analyzer_exec_2da T1\r\nanalyzer_exec_2da \"run 2\" \\\n");
    out.add("linkline", "refused",
            "\x40load_I1_files NEW \\\\host\\share\\a.tif\nload_I1_files NEW a.tif\n"
            "analyzer_exec_2da ../x\n:end\nquit\nload_I1_files_of_pattern NEW //h/s/ *\n");
    // Items that end in a quote, and one opened by a quote and never closed.
    out.add("linkline", "stray-quotes",
            "\x07" "analyzer_exec_2da " + QByteArray("a\" ").repeated(40) + "\"open\nload_I1_files NEW \"/data/a b.tif\" x\"\n");
}

// A STARS server's side of a session: the key number, the acceptance, then
// requests, answers and events to the node.
void starsSeeds(SeedWriter &out)
{
    out.add("stars", "session",
            "\x10" "7\nSystem>Vendrakola Ok:\nSys>Vendrakola Hello\nSys>Vendrakola Help\n"
            "Sys>Vendrakola Help IsBusy\nSys>Vendrakola.ch1 IsBusy\r\nSys>Vendrakola @Hello hi\n"
            "System>Vendrakola _Event 1 2\nSys>Vendrakola Move \"a b\" c\n");
    out.add("stars", "refused", "\x03-1\nSystem>Vendrakola Er: bad key\nSys>Vendrakola Hello\n");
    // Items that end in a quote, and one opened by a quote and never closed.
    out.add("stars", "stray-quotes",
            "\x10" "0\nSystem>Vendrakola Ok:\nSys>Vendrakola Hello " + QByteArray("a\" ").repeated(40) + "\"tail\n");
    // More short lines than one turn takes.
    out.add("stars", "flood", "\x3f" "0\nSystem>Vendrakola Ok:\n" + QByteArray("x\n").repeated(300)
                                  + "Sys>Vendrakola IsBusy\n");
    // The key file after the NUL: a blank line, blanks and CR LF.
    out.add("stars", "own-keys",
            QByteArray("\x10" "4\nSystem>Vendrakola Ok:\nSys>Vendrakola Hello\n") + '\0'
                + "one\n\n  two  three \r\nlast");
}

// Seeds at the bounds of the readers and just past them: the files the
// harnesses make themselves stay near 4 KiB, so only a seed takes a run to a
// bound. The bounds of the TIFF and text-image heads are those of
// tiffreader.cpp and textimage.cpp.
constexpr qsizetype tiffHeadBytes = qsizetype(4) << 20;
constexpr qsizetype textImageHeaderBytes = 64 * 1024;

// `start` padded with `fill` to `bytes` bytes.
QByteArray padded(const QByteArray &start, qsizetype bytes, char fill)
{
    return start + QByteArray(std::max<qsizetype>(bytes - start.size(), 0), fill);
}

// `before`, a line of `bytes` bytes that begins with `start`, then `after`:
// as "<name>-at-bound" with the line as long as `bytes`, and as
// "<name>-past-bound" one byte longer.
void lineAtBound(SeedWriter &out, const char *target, const QString &name, const QByteArray &before,
                 const QByteArray &start, qsizetype bytes, const QByteArray &after, char fill = 'x')
{
    out.add(target, name + QStringLiteral("-at-bound"), before + padded(start, bytes, fill) + '\n' + after);
    out.add(target, name + QStringLiteral("-past-bound"), before + padded(start, bytes + 1, fill) + '\n' + after);
}

void boundSeeds(SeedWriter &out)
{
    const qsizetype line = maxTextLineBytes;

    // The TIFF head: header, directory and a description that fill it, then
    // one byte more. The description lies past the pixels.
    for (const qsizetype extra : {0, 1}) {
        const quint32 entries = 10;
        const quint32 pixelsAt = 8 + 2 + 12 * entries + 4;
        const quint32 text = quint32(tiffHeadBytes + extra - pixelsAt);
        QByteArray bytes = fixtures::rawTiff({{256, 5},
                                              {257, 4},
                                              {258, 16},
                                              {277, 1},
                                              {259, 1},
                                              {262, 1},
                                              {273, pixelsAt},
                                              {278, 4},
                                              {279, 40},
                                              {270, pixelsAt + 40, text}},
                                             ramp(20, 2));
        out.add("tiff", extra ? QStringLiteral("head-past-bound.tif") : QStringLiteral("head-at-bound.tif"),
                padded(bytes, bytes.size() + text - 1, 'd') + '\0');
    }

    // ITEX and .his: the longest comment a header can announce.
    fixtures::ItexSpec itex;
    itex.width = 6;
    itex.height = 4;
    itex.comment = padded("ExposureTime=0.05 s,", 65535, 'c');
    out.add("itex", QStringLiteral("comment-at-bound.img"), fixtures::itexFile(itex));
    itex.frames = 3;
    out.add("his", QStringLiteral("comment-at-bound-3frames.his"), fixtures::itexFile(itex));

    // The text image's header fills its head, and one byte more; a pixel line
    // as long as a line may be, and one byte more (passed over).
    const QByteArray ranges = "#VOLK-CTImg 1.0\n# RANGE_X0 = 0\n# RANGE_X1 = 2\n# RANGE_Y0 = 0\n# RANGE_Y1 = 1\n";
    const QByteArray pixels = "0 0 1\n1 0 2\n2 0 3\n0 1 4\n1 1 5\n2 1 6\n";
    lineAtBound(out, "textimage", QStringLiteral("header"), ranges, "# note ",
                textImageHeaderBytes - ranges.size() - 1, pixels);
    lineAtBound(out, "textimage", QStringLiteral("pixel-line"), ranges + "0 0 1\n", "1 0 2 ", line,
                "2 0 3\n0 1 4\n1 1 5\n2 1 6\n", '7');

    // Lines as long as a text reader takes, and one byte more (which ends
    // the reading), after a good line and before another.
    lineAtBound(out, "badpixels", QStringLiteral("line"), "1 2\n", "3 4 ", line, "5 6\n", '7');
    lineAtBound(out, "spectrum", QStringLiteral("line"), "8900 0.1\n", "8950 0.2 ", line, "8980 0.9\n9000 1.1\n", '1');
    lineAtBound(out, "spectrum", QStringLiteral("first-line"), {}, "9809 ", line, "Offset\n0 14 0 1000 500\n");
    lineAtBound(out, "spectrum-angle", QStringLiteral("line"), "D= 3.1356\nOffset\n0 14.30 0 1000 500\n",
                "0 14.25 0 1000 400 ", line, "0 14.20 0 1000 300\n", '9');
    const QByteArray angle = QByteArray::number(braggAngle(8950, Units::defaultD), 'f', 6);
    lineAtBound(out, "refangle", QStringLiteral("line"), "angles\n" + angle + '\n', angle + ' ', line,
                angle + '\n', '5');
    lineAtBound(out, "config", QStringLiteral("line"), "DataRoot /data\n", "ErrPoints ", line, "BatchRoot /b\n");
    lineAtBound(out, "batch", QStringLiteral("line"), batchFileBytes(QStringLiteral("seek_image 1\n")),
                "save_image ", line, "seek_image 2\n");

    // The energy-shift map's header fills its head; past it, the separator's
    // last character lies one byte beyond. A grid value as long as a line.
    const QByteArray magic = "###Vendrakola::VNDK\n"
                             "Std Edge Energy [eV]    : 8979\n"
                             "Spacing [nm]            : 3.13553\n"
                             "Width [pix]             : 2\n"
                             "Height [pix]            : 2\n";
    const QByteArray separator = "##-----------------\n";
    for (const qsizetype extra : {0, 2}) {
        const QByteArray filler = padded("Map Width               : ", emp::maxHeaderBytes + extra - magic.size()
                                                                         - separator.size() - 1,
                                         ' ');
        out.add("emp", extra ? QStringLiteral("header-past-bound.emp") : QStringLiteral("header-at-bound.emp"),
                magic + filler + '\n' + separator + "0.001 0.002\n0.003 0.004\n");
    }
    lineAtBound(out, "emp", QStringLiteral("grid-value"), magic + separator + "0.001 ", "0.", line,
                "0.003 0.004\n", '1');

    // Lines from a peer as long as the line server takes, and one byte more
    // (which closes the connection); the same from a STARS server, and in
    // its key file, which is read no further than its bound.
    lineAtBound(out, "linkline", QStringLiteral("line"), "\x3fmyName ctl\n", "analyzer_exec_2da ",
                TcpServer::maxLineLength, "analyzer_exec_2da T1\n");
    lineAtBound(out, "stars", QStringLiteral("line"), "\x3f" "7\nSystem>Vendrakola Ok:\n", "Sys>Vendrakola Hello ",
                Stars::maxLineLength, "Sys>Vendrakola IsBusy\n");
    lineAtBound(out, "stars", QStringLiteral("key-line"),
                QByteArray("\x10" "1\nSystem>Vendrakola Ok:\n") + '\0' + "first\n", "second", Stars::maxKeyLineBytes,
                "third\n");
    out.add("stars", QStringLiteral("key-file-past-bound"),
            QByteArray("\x10" "2\nSystem>Vendrakola Ok:\n") + '\0'
                + QByteArray("key\n").repeated(Stars::maxFileBytes / 4) + "last\n");

    // As many different filters as a pattern line may hold, and one more.
    for (const qsizetype count : {maxPatternFilters, maxPatternFilters + 1}) {
        QByteArrayList filters;
        for (qsizetype i = 0; i < count; ++i)
            filters << "x_" + QByteArray::number(i) + "_*.tif";
        out.add("pattern", count > maxPatternFilters ? QStringLiteral("filters-past-bound") : QStringLiteral("filters-at-bound"),
                filters.join('\0'));
    }
}

} // namespace

int main(int argc, char **argv)
{
    constexpr const char *usage = "usage: fuzz-seeds [--] <output folder> | --list\n";
    const OutputArgument args = outputArgument(argc, argv, usage, {"--list"});
    if (args.exit)
        return *args.exit;
    if (args.option && !args.name) {
        for (const fuzztargets::Target &t : fuzztargets::all())
            std::printf("%s\n", t.name);
        return 0;
    }
    if (args.option || !args.name) {
        std::fputs(usage, stderr);
        return 2;
    }
    SeedWriter out(QString::fromLocal8Bit(args.name));
    tiffSeeds(out);
    itexSeeds(out);
    textImageSeeds(out);
    badPixelSeeds(out);
    spectrumSeeds(out);
    refAngleSeeds(out);
    configSeeds(out);
    commandLineSeeds(out);
    patternSeeds(out);
    batchSeeds(out);
    empSeeds(out);
    linkLineSeeds(out);
    starsSeeds(out);
    boundSeeds(out);
    for (const fuzztargets::Target &t : fuzztargets::all())
        out.folderOf(t.name); // every target gets a folder, seeded or not
    if (!out.ok()) {
        std::fprintf(stderr, "fuzz-seeds: could not write every seed\n");
        return 1;
    }
    return 0;
}
