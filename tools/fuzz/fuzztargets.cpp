#include "fuzztargets.h"

#include "batchscript.h"
#include "empfuzz.h"
#include "itemchecks.h"
#include "remotefuzz.h"
#include "batch/patternfiles.h"
#include "core/paramstore.h"
#include "core/startup.h"
#include "image/energyrule.h"
#include "image/errpoints.h"
#include "image/tiffdata.h"
#include "image/tiffdevice.h"
#include "spectrum/xafsspectrum.h"
#include "stack/darkfiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace fuzztargets {
namespace {

QString scratchPath(const QString &name)
{
    static const QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vk-fuzz-XXXXXX"));
    return dir.filePath(name);
}

QString scratchFile(const QString &name, QByteArrayView bytes)
{
    const QString path = scratchPath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes.data(), bytes.size());
    return path;
}

// A list in use, so that every image read is repaired: points inside small
// images, on their edges and far outside.
const ErrPoints &repairList()
{
    static const ErrPoints list = [] {
        ErrPoints l;
        for (const QPoint &p : {QPoint(0, 0), QPoint(1, 0), QPoint(1, 1), QPoint(3, 2), QPoint(-1, 5),
                                QPoint(100000, 3), QPoint(2, -7)})
            l.addPoint(p);
        l.use = true;
        return l;
    }();
    return list;
}

void readImage(QByteArrayView bytes, bool (TiffData::*reader)(const QString &))
{
    const QString path = scratchFile(QStringLiteral("image"), bytes);
    imageFileFacts(path);
    TiffData img;
    img.errPoints = &repairList();
    (img.*reader)(path);
}

void tiff(QByteArrayView bytes)
{
    readImage(bytes, &TiffData::readTiff);
}

void itex(QByteArrayView bytes)
{
    readImage(bytes, &TiffData::readItex);
}

void textImage(QByteArrayView bytes)
{
    readImage(bytes, &TiffData::readText);
}

// A file as the loader reads it: what its header says it would hold, the
// frame count, then frames by number through the reader chosen by the first
// bytes. What the loader counts before it reads must cover what is read: a
// frame read never holds more than the header said, and a frame that the
// file does not hold is never read.
void his(QByteArrayView bytes)
{
    const QString path = scratchFile(QStringLiteral("frames.his"), bytes);
    const ImageFileFacts facts = imageFileFacts(path);
    const int frames = itexFrameCount(path);
    std::vector<int> wanted = {0, 1, 2, frames - 1, frames};
    for (int frame : wanted) {
        TiffData img;
        if (!img.load(path, &repairList(), frame))
            continue;
        if (img.pixelBytes() > facts.frameBytes)
            std::abort();
        if (facts.frames >= 2 && frame >= facts.framesInFile && frame < facts.frames)
            std::abort();
    }
    // As the loader reads a multi-frame file: its header once, then frames
    // by number from it. Every frame it counts as present reads, and none
    // past them, however many the header claims.
    if (frames >= 2) {
        const ItexLayout layout = readItexLayout(path);
        const int present = layout.framesPresent();
        require(present == facts.framesInFile);
        for (int frame : {0, 1, present - 1, present}) {
            TiffData img;
            img.errPoints = &repairList();
            const bool read = img.readItexFrame(path, layout, frame);
            require(read == (frame >= 0 && frame < present));
            require(!read || img.pixelBytes() <= facts.frameBytes);
        }
    }
}

void badPixels(QByteArrayView bytes)
{
    const QString path = scratchFile(QStringLiteral("badpixels.txt"), bytes);
    ErrPoints list;
    FileYield yield;
    list.load(path, false, nullptr, &yield);
    // Every point of the list is a usable entry: no word marks a pixel.
    require(yield.entries == list.points().size());
    list.load(path, true);
}

void readSpectrum(const QString &path)
{
    XafsSpectrum s;
    s.readAndNormalize(path);
    // As a chosen file: one that gives nothing leaves no point behind.
    XafsSpectrum chosen;
    XafsSpectrum::ReadDefects defects;
    const bool taken = chosen.readChosenFile(path, &defects);
    require(taken != defects.yield.givesNothing());
    // Every point is a usable entry: no word reads as a point.
    require(taken ? defects.yield.entries == chosen.points.size() : chosen.points.isEmpty());
    // Nor does "inf" or "nan", nor an angle that gives no energy.
    for (const QPointF &p : chosen.points)
        require(std::isfinite(p.x()) && std::isfinite(p.y()));
    // The points come in ascending energy, the angle format's I0 and I1
    // beside them.
    const auto byEnergy = [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); };
    require(std::is_sorted(chosen.points.cbegin(), chosen.points.cend(), byEnergy));
    if (chosen.fileFormat == XafsSpectrum::AngleFormat) {
        require(chosen.i0.points.size() == chosen.points.size() && chosen.i1.points.size() == chosen.points.size());
        for (qsizetype i = 0; i < chosen.points.size(); ++i)
            require(chosen.i0.points.at(i).x() == chosen.points.at(i).x()
                    && chosen.i1.points.at(i).x() == chosen.points.at(i).x());
    }
}

void spectrum(QByteArrayView bytes)
{
    const QString path = scratchFile(QStringLiteral("spectrum.dat"), bytes);
    readSpectrum(path);
    // Read as the total I0: a look at its first points, however many it holds.
    const DebugCount debug;
    XafsSpectrum totals;
    XafsSpectrum::ReadDefects defects;
    // Totals taken list an I0 value for every point.
    if (readTotalI0File(path, totals, &defects))
        require(!totals.i0.points.isEmpty() && totals.i0.points.size() == totals.points.size());
    require(debug.messages <= itemsHeadCount + messagesPerLine + defects.longLines);
    require(debug.longest <= longestQuotedMessage);
}

// The angle format, whatever the first line the fuzzer makes.
void spectrumAngle(QByteArrayView bytes)
{
    readSpectrum(scratchFile(QStringLiteral("spectrum.dat"), QByteArray("9809\n").append(bytes)));
}

void refAngle(QByteArrayView bytes)
{
    QList<double> energies;
    FileYield yield;
    readRefAngleFile(scratchFile(QStringLiteral("ref.dat"), bytes), Units::defaultD, &energies, &yield);
    // Every energy listed is one an image can take.
    require(yield.entries == energies.size());
    for (const double e : energies)
        require(std::isfinite(e));
}

// The configuration file up to the first NUL byte, and "inc.cfg" after it,
// which the first can include by that name.
void config(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArrayView main = nul < 0 ? bytes : bytes.first(nul);
    const QByteArrayView included = nul < 0 ? QByteArrayView() : bytes.sliced(nul + 1);
    scratchFile(QStringLiteral("inc.cfg"), included);
    const QString mainPath = scratchFile(QStringLiteral("main.cfg"), main);
    // Relative names in INCLUDE lines are taken against the working folder;
    // the fuzzer's own relative paths need it back afterwards.
    const QString workingFolder = QDir::currentPath();
    QDir::setCurrent(QFileInfo(mainPath).absolutePath());
    Cfg c, net;
    {
        // Names and keys from the file are quoted as far as their heads.
        const DebugCount debug;
        readStartupConfig(c, net, QStringLiteral("main.cfg"));
        applyStartupSettings(c);
        // The numbers the file may set come out within their ranges, whatever it says.
        const int port = net.wholeNumber(QStringLiteral("TcpServer_PORT"), 6078, 0, 65535);
        require(port >= 0 && port <= 65535);
        require(c.wholeNumber(QStringLiteral("STARS_PORT"), 6057, 1, 65535) >= 1);
        net.switchOn(QStringLiteral("USE_SERVER"), true);
        if (c.readingStopped())
            require(configStopNotice(*c.readingStopped()).size() <= longestQuotedMessage);
        require(debug.longest <= longestQuotedMessage);
    }
    startupFlags(c);
    QDir::setCurrent(workingFolder);
}

// The program's arguments, separated by NUL bytes.
void commandLine(QByteArrayView bytes)
{
    std::vector<QByteArray> items = {QByteArrayLiteral("vendrakola")};
    qsizetype from = 0;
    while (from <= bytes.size()) {
        qsizetype nul = bytes.indexOf('\0', from);
        if (nul < 0)
            nul = bytes.size();
        items.emplace_back(bytes.sliced(from, nul - from).toByteArray());
        from = nul + 1;
    }
    std::vector<const char *> argv;
    for (const QByteArray &item : items)
        argv.push_back(item.constData());
    Cfg c;
    c.init(int(argv.size()), argv.data(), false, QString(), {QStringLiteral("-c"), QStringLiteral("-config")});
    startupConfigFileName(c, scratchPath(QString()));
    applyStartupSettings(c);
    startupFlags(c);
    // Each argument read as a command line as well, as a script line or a
    // peer's line is: item by item, with a bounded debug output.
    for (const QByteArray &item : items) {
        const QString text = QString::fromUtf8(item);
        checkItems(text);
        checkCommandLine(text);
    }
}

// The filters of a "_of_pattern" line, separated by NUL bytes, over a folder
// of a few files: each distinct filter comes once, and the files chosen are
// plain, not hidden, of the folder and in name order.
void pattern(QByteArrayView bytes)
{
    static const QString folder = [] {
        const QString path = scratchPath(QStringLiteral("pattern"));
        QDir().mkpath(path + QStringLiteral("/sub.tif"));
        for (const char *name : {"a_1.tif", "B_2.TIF", "[x].his", ".hidden.tif", "n\\o.txt"})
            scratchFile(QStringLiteral("pattern/") + QString::fromLatin1(name), "x");
        return path;
    }();
    const QStringList filters =
        bytes.isEmpty() ? QStringList() : QString::fromUtf8(bytes).split(QChar(u'\0'));
    const QStringList distinct = distinctFilters(filters);
    if (QSet<QString>(distinct.cbegin(), distinct.cend()).size() != distinct.size())
        std::abort();
    const std::optional<QString> invalid = invalidFilter(filters);
    if (invalid && !distinct.contains(*invalid))
        std::abort();
    const QStringList files = patternFiles(folder, filters);
    const QStringList plain = patternFiles(folder, {});
    if (!std::is_sorted(files.cbegin(), files.cend()) || files.size() > plain.size())
        std::abort();
    for (const QString &file : files) {
        if (!plain.contains(file))
            std::abort();
    }
    // Every filter, short and of letters whose case forms are plain, means
    // what it meant as a wildcard expression: on the filters given as names,
    // and on a few names of the characters filters are made of.
    const auto plainCase = [](const QString &text) {
        return text.size() <= 64 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
                   return c.unicode() < 0x80 || QStringView(u"éÉüÜαΑωΩ日").contains(c);
               });
    };
    QStringList names{"", "a", "A", "ab", "aXb", "a_1.tif", "B_2.TIF", "[x].his", "-", "]", "[", "!", "^", "\\", ":",
                      "é", "É", "ω", "a-b", "abc", "日"};
    for (const QString &filter : distinct.mid(0, 8)) {
        if (plainCase(filter))
            names << filter;
    }
    // The expression engine gives up on some filters of many stars and then
    // says "no match": a match it gave up on (an invalid match) is no
    // verdict.
    for (const QString &filter : distinct.mid(0, 8)) {
        if (!plainCase(filter))
            continue;
        WildcardFilter now(filter);
        const QRegularExpression reference = QRegularExpression::fromWildcard(filter, Qt::CaseInsensitive);
        if (now.isValid() != reference.isValid())
            std::abort();
        for (const QString &name : std::as_const(names)) {
            const bool matches = now.matches(name);
            if (!now.isValid()) {
                if (matches)
                    std::abort();
                continue;
            }
            const QRegularExpressionMatch verdict = reference.match(name);
            if (verdict.isValid() && matches != verdict.hasMatch())
                std::abort();
        }
    }
}

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

const QList<Target> &all()
{
    static const QList<Target> targets = {
        {"tiff", tiff},
        {"itex", itex},
        {"his", his},
        {"textimage", textImage},
        {"badpixels", badPixels},
        {"spectrum", spectrum},
        {"spectrum-angle", spectrumAngle},
        {"refangle", refAngle},
        {"config", config},
        {"cmdline", commandLine},
        {"pattern", pattern},
        {"batch", fuzzBatchScript},
        {"emp", fuzzEmpFile},
        {"linkline", fuzzLinkLines},
        {"stars", fuzzStarsInput},
    };
    return targets;
}

const Target *find(QStringView name)
{
    const QList<Target> &targets = all();
    const auto it = std::find_if(targets.cbegin(), targets.cend(),
                                 [name](const Target &t) { return name == QLatin1String(t.name); });
    return it == targets.cend() ? nullptr : &*it;
}

void silence()
{
    qInstallMessageHandler(dropMessage);
    // Routed once before, so that opening a TIFF does not route them again.
    routeTiffMessages();
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
}

} // namespace fuzztargets
