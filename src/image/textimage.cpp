// The text image format: '#' header lines with the pixel range, then one
// line per pixel whose third item is the value.

#include "core/readerlog.h"
#include "core/textfile.h"
#include "core/textitems.h"
#include "image/tiffdata.h"

#include <QByteArrayView>
#include <QDebug>
#include <QFile>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

constexpr double valueScale = 500;

// The header is a few short '#' lines before the pixels: a file whose header
// runs on past this is no text image, and is read no further.
constexpr qint64 maxHeaderBytes = 64 * 1024;
// A pixel line holds three short items, some tens of bytes. The pixels are
// read from no more than this much a pixel and one line of any length beside
// (passed over), so that a line that never ends costs no more than the image
// it claims to hold: a file that holds fewer pixel lines within it is refused.
constexpr qint64 maxBytesPerPixel = 256;

// The third blank-separated item of a line, or an empty view.
QByteArrayView thirdItem(QByteArrayView line)
{
    qsizetype i = 0;
    const qsizetype n = line.size();
    for (int item = 0; item < 3; ++item) {
        while (i < n && isItemBlank(QLatin1Char(line[i])))
            ++i;
        const qsizetype start = i;
        while (i < n && !isItemBlank(QLatin1Char(line[i])))
            ++i;
        if (start == i)
            return {};
        if (item == 2)
            return line.sliced(start, i - start);
    }
    return {};
}

// The stored value of a pixel line: item 3 x 500, at least 0. Values that no
// float can hold are read as 0, like items that are no number.
float pixelOfLine(QByteArrayView line)
{
    const QByteArrayView item = thirdItem(line);
    if (item.isEmpty())
        return 0;
    const double v = item.toDouble() * valueScale;
    if (!std::isfinite(v) || v <= 0 || v > double(FLT_MAX))
        return 0;
    return float(v);
}

} // namespace

int TiffData::readTextHeader(const QString &name)
{
    width = height = 0;
    qint64 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool rangeValid = true;
    int count = 0;

    QFile file(name);
    if (!openRegularFile(file)) {
        readerDebug() << "Can not open" << lineHead(name) << "[" << int(file.error()) << "]";
        return -1;
    }
    // Without a name: what a head too long means is told here.
    LineReader in(file, QString(), maxHeaderBytes);
    in.setReadLimit(maxHeaderBytes);
    QString line;
    for (;;) {
        const bool whole = in.readLine(line);
        if (!whole && !in.tooLong() && !in.cutAtLimit())
            break;
        QString items[4];
        QStringView rest = line;
        for (QString &item : items)
            rest = nextItem(rest, item);
        if (!items[0].startsWith(u'#'))
            break;
        // A header line that does not end within the head: no text image.
        if (!whole) {
            readerDebug() << "Header longer than" << maxHeaderBytes << "bytes, not a text image:" << lineHead(name);
            return -1;
        }
        const QString key = items[1].toUpper();
        qint64 *bound = key == QLatin1String("RANGE_X0")   ? &x0
                        : key == QLatin1String("RANGE_X1") ? &x1
                        : key == QLatin1String("RANGE_Y0") ? &y0
                        : key == QLatin1String("RANGE_Y1") ? &y1
                                                           : nullptr;
        if (bound) {
            bool ok = false;
            const double v = std::trunc(items[3].toDouble(&ok));
            // A bound beyond the int range describes no image this program can hold.
            if (ok && !(std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<int>::max())))
                rangeValid = false;
            *bound = ok && rangeValid ? qint64(v) : 0;
        }
        ++count;
    }
    const qint64 fileSize = file.size();
    file.close();

    if (!rangeValid || !(x0 < x1 && y0 < y1))
        return -1;
    const qint64 w = x1 - x0 + 1;
    const qint64 h = y1 - y0 + 1;
    // One line per pixel: a header asking for more pixels than the file has
    // bytes cannot be one.
    if (!sizeWithinLimit(w, h, name))
        return -1;
    if (w > fileSize / h) {
        readerDebug() << "invalid file size. expected (h,w) = " << h << w << lineHead(name);
        return -1;
    }
    width = int(w);
    height = int(h);
    return count;
}

bool TiffData::readText(const QString &name)
{
    freeBuffers();
    kind = NoData;
    const int headerLines = readTextHeader(name);
    if (headerLines < 0)
        return false;
    fileName = name;
    minValue = DBL_MAX;
    maxValue = -DBL_MAX;

    QFile file(name);
    if (!openRegularFile(file)) {
        readerDebug() << "Can not open (2)" << lineHead(name);
        return false;
    }
    if (!allocateStorage(Float32, 2, width, height, false)) {
        readerDebug() << "Can not allocate the image" << height << width << lineHead(name);
        return false;
    }

    LineReader in(file, name);
    const qint64 n = qint64(width) * height;
    in.setReadLimit(maxHeaderBytes + maxTextLineBytes + 2 + n * maxBytesPerPixel, LineReader::LongLines::PassedOver);
    QByteArray line;
    for (int i = 0; i < headerLines; ++i)
        in.readLine(line);
    // A line without a value reads 0; a file that ends before the range's
    // last pixel (a write that stopped) holds no whole image, and is refused.
    auto *p = static_cast<float *>(pixels_.get());
    for (qint64 i = 0; i < n; ++i) {
        if (!in.readLine(line)) {
            readerDebug() << "invalid file size. expected (h,w) = " << height << width << lineHead(name);
            return failRead();
        }
        p[i] = pixelOfLine(line);
    }
    findMinMax();
    return true;
}
