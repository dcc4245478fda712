#include "fuzztargets.h"

#include "batchscript.h"
#include "empfuzz.h"
#include "itemchecks.h"
#include "remotefuzz.h"
#include "core/paramstore.h"
#include "core/startup.h"
#include "image/energyrule.h"
#include "image/errpoints.h"
#include "image/tiffdata.h"
#include "spectrum/xafsspectrum.h"
#include "stack/darkfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

#include <algorithm>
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

// A file as the loader reads it: the size from its header, the frame count,
// then frames by number through the reader chosen by the first bytes.
void his(QByteArrayView bytes)
{
    const QString path = scratchFile(QStringLiteral("frames.his"), bytes);
    imageFileSize(path);
    const int frames = itexFrameCount(path);
    std::vector<int> wanted = {0, 1, 2, frames - 1, frames};
    for (int frame : wanted) {
        TiffData img;
        img.load(path, &repairList(), frame);
    }
}

void badPixels(QByteArrayView bytes)
{
    const QString path = scratchFile(QStringLiteral("badpixels.txt"), bytes);
    ErrPoints list;
    list.load(path, false);
    list.load(path, true);
}

void readSpectrum(const QString &path)
{
    XafsSpectrum s;
    s.readAndNormalize(path);
}

void spectrum(QByteArrayView bytes)
{
    const QString path = scratchFile(QStringLiteral("spectrum.dat"), bytes);
    readSpectrum(path);
    // Read as the total I0: a look at its first points, however many it holds.
    const DebugCount debug;
    XafsSpectrum totals;
    XafsSpectrum::ReadDefects defects;
    readTotalI0File(path, totals, &defects);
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
    readRefAngleFile(scratchFile(QStringLiteral("ref.dat"), bytes), Units::defaultD, &energies);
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
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
}

} // namespace fuzztargets
