#include "calibration/empfile.h"

#include "analysis/analyzecond.h"
#include "analysis/analyzed2dres.h"
#include "core/chosenfile.h"
#include "core/savefile.h"
#include "core/textfile.h"
#include "core/textitems.h"
#include "core/textutil.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool startsWith(QByteArrayView line, const char *prefix)
{
    return line.startsWith(QByteArrayView(prefix));
}

// The line starting at pos, without its LF or CR LF; pos moves past it.
QByteArrayView nextLine(QByteArrayView bytes, qsizetype &pos)
{
    const qsizetype begin = pos;
    qsizetype end = bytes.indexOf('\n', begin);
    if (end < 0) {
        end = bytes.size();
        pos = end;
    } else {
        pos = end + 1;
    }
    QByteArrayView line = bytes.sliced(begin, end - begin);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

QString firstItemAfter(QByteArrayView line, const char *key)
{
    const QStringList items = itemsAfterKey(QString::fromUtf8(line), QString::fromLatin1(key));
    return items.isEmpty() ? QString() : items.first();
}

int intAfter(QByteArrayView line, const char *key)
{
    bool ok = false;
    const int v = firstItemAfter(line, key).toInt(&ok, 10);
    return ok ? v : 0;
}

double realAfter(QByteArrayView line, const char *key)
{
    bool ok = false;
    const double v = firstItemAfter(line, key).toDouble(&ok);
    return ok ? v : 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads whitespace-separated numbers one after the other. A value, or a run
// of blanks before one, longer than any text line is none a grid holds: the
// grid ends there (a file of gigabytes after its header, such as a sparse
// one of NUL bytes, is then not read through for its first value).
class GridReader
{
public:
    explicit GridReader(QByteArrayView bytes)
        : p_(bytes.data())
        , end_(bytes.data() + bytes.size())
    {
    }

    // The next value; 0 for one that is not a finite number, with *notNumber
    // set; nothing at the end, and from a value or a run of blanks too long on.
    std::optional<double> next(bool &notNumber)
    {
        notNumber = false;
        if (cut_)
            return std::nullopt;
        const char *stop = bounded();
        while (p_ < stop && isBlank(*p_))
            ++p_;
        if (p_ == end_)
            return std::nullopt;
        if (p_ == stop)
            return cut();
        const char *begin = p_;
        stop = bounded();
        while (p_ < stop && !isBlank(*p_))
            ++p_;
        if (p_ == stop && p_ != end_)
            return cut();
        if (*begin == '+' && p_ - begin > 1 && begin[1] != '-')
            ++begin;
        double v = 0;
        const auto [ptr, ec] = std::from_chars(begin, p_, v);
        if (ec != std::errc() || ptr != p_ || !std::isfinite(v)) {
            notNumber = true;
            return 0.0;
        }
        return v;
    }

    // A value or a run of blanks was too long: nothing more is read.
    bool wasCut() const { return cut_; }

private:
    // Where a value or a run of blanks from here may end at most: one byte
    // past the longest, or the end.
    const char *bounded() const
    {
        return p_ + std::min<qint64>(end_ - p_, maxTextLineBytes + 1);
    }

    std::optional<double> cut()
    {
        cut_ = true;
        return std::nullopt;
    }

    const char *p_;
    const char *end_;
    bool cut_ = false;
};

// The sine of the Bragg angle of energy e on spacing d; not finite or beyond 1
// in size when there is no angle.
double braggSine(double e, double d)
{
    if (!(e > 0) || !(d > 0) || !std::isfinite(e) || !std::isfinite(d))
        return std::numeric_limits<double>::quiet_NaN();
    return emp::hc / e / (2 * d);
}

bool hasAngle(double sine)
{
    return std::fabs(sine) <= 1;
}

// The angle in degrees that an energy shift v is written as; 0 for a shift
// that is not finite. The save has checked that E0 - v gives an angle.
double angleOfShift(double v, double e0, double theta0, double d)
{
    if (!std::isfinite(v))
        return 0;
    return emp::braggAngle(e0 - v, d).value_or(theta0) - theta0;
}

void appendKeyLine(QByteArray &out, const char *key, const QByteArray &value)
{
    out += key;
    out += value;
    out += '\n';
}

void appendKeyLine(QByteArray &out, const char *key, int value)
{
    appendKeyLine(out, key, QByteArray::number(value));
}

void appendKeyLine(QByteArray &out, const char *key, double value)
{
    QByteArray text;
    emp::appendNumber(text, value);
    appendKeyLine(out, key, text);
}

// Grid values beyond what the bytes after the header could hold are refused;
// a file this short may still read with zeros for its missing values.
constexpr qint64 shortGridAllowance = 1 << 16;

} // namespace

namespace emp {

std::optional<double> braggAngle(double e, double d)
{
    const double s = braggSine(e, d);
    if (!hasAngle(s))
        return std::nullopt;
    return std::asin(s) / pi * 180;
}

double shiftOfAngle(double a, double e0, double theta0, double d)
{
    return e0 - hc / (2 * std::sin((a + theta0) / 180 * pi) * d);
}

char *writeNumber(char *out, double v)
{
    if (!std::isfinite(v) || v == 0) {
        // Zero of either sign is written "0", as Qt writes it.
        const QByteArray text = v == 0 ? QByteArray("0") : QByteArray::number(v, 'g', 6);
        return std::copy(text.cbegin(), text.cend(), out);
    }
    // Seven significant digits, correctly rounded, decide the sixth except on
    // a 5, where the exact value is needed: Qt rounds exact halves away from
    // zero, which the rest of the program's numbers follow.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6);
    const bool negative = buf[0] == '-';
    const char *m = buf + (negative ? 1 : 0); // d.dddddde+XX
    if (m[7] == '5') {
        const QByteArray text = QByteArray::number(v, 'g', 6);
        return std::copy(text.cbegin(), text.cend(), out);
    }
    char digits[6] = {m[0], m[2], m[3], m[4], m[5], m[6]};
    int exponent = 0;
    std::from_chars(m + 9 + (m[9] == '+' ? 1 : 0), res.ptr, exponent);
    if (m[7] > '5') {
        int i = 5;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0) {
            digits[0] = '1';
            ++exponent;
        } else {
            ++digits[i];
        }
    }
    int n = 6;
    while (n > 1 && digits[n - 1] == '0')
        --n;

    if (negative)
        *out++ = '-';
    if (exponent < -4 || exponent >= 6) {
        *out++ = digits[0];
        if (n > 1) {
            *out++ = '.';
            out = std::copy(digits + 1, digits + n, out);
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int a = std::abs(exponent);
        if (a < 10)
            *out++ = '0';
        return std::to_chars(out, out + 8, a).ptr;
    }
    if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i)
            *out++ = i < n ? digits[i] : '0';
        if (n > exponent + 1) {
            *out++ = '.';
            out = std::copy(digits + exponent + 1, digits + n, out);
        }
        return out;
    }
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -exponent - 1, '0');
    return std::copy(digits, digits + n, out);
}

void appendNumber(QByteArray &out, double v)
{
    char buf[maxNumberLength];
    out.append(buf, writeNumber(buf, v) - buf);
}

} // namespace emp

EMPHeader parseEMPHeader(QByteArrayView file, double edgeEV, qsizetype *gridStart)
{
    const QByteArrayView bytes = file.first(std::min(file.size(), emp::maxHeaderBytes));
    EMPHeader h;
    // A byte-order mark, which editors may put before the magic, is skipped
    // as a text stream skips it.
    qsizetype pos = bytes.startsWith(QByteArrayView("\xEF\xBB\xBF")) ? 3 : 0;
    const auto finish = [&](const EMPHeader &result) {
        if (gridStart)
            *gridStart = pos;
        return result;
    };

    const QByteArrayView first = nextLine(bytes, pos);
    if (!startsWith(first, emp::shortMagic) && !startsWith(first, emp::magic)) {
        qDebug() << "Not a emp file.";
        return finish(EMPHeader());
    }

    bool separator = false;
    bool hasEdge = false;
    bool hasSpacing = false;
    bool hasWidth = false;
    bool hasHeight = false;
    const struct {
        const char *key;
        int EMPHeader::*field;
    } intKeys[] = {
        {emp::keyXOffset, &EMPHeader::xOffset},
        {emp::keyYOffset, &EMPHeader::yOffset},
        {emp::keyBinHalfWidth, &EMPHeader::binHalfWidth},
        {emp::keyBinHalfHeight, &EMPHeader::binHalfHeight},
        {emp::keyAreaX0, &EMPHeader::areaX0},
        {emp::keyAreaX1, &EMPHeader::areaX1},
        {emp::keyAreaY0, &EMPHeader::areaY0},
        {emp::keyAreaY1, &EMPHeader::areaY1},
    };
    while (pos < bytes.size()) {
        const QByteArrayView line = nextLine(bytes, pos);
        if (startsWith(line, emp::separator)) {
            separator = true;
            break;
        }
        // Most lines of a large map's header are its "Map Width" lines: they
        // and every other line without a key are passed over as bytes.
        if (startsWith(line, emp::keyStdEdgeEnergy)) {
            h.stdEdgeEnergy = realAfter(line, emp::keyStdEdgeEnergy);
            hasEdge = true;
        } else if (startsWith(line, emp::keySpacing)) {
            h.spacing = realAfter(line, emp::keySpacing);
            hasSpacing = true;
        } else if (startsWith(line, emp::keyWidth)) {
            h.width = intAfter(line, emp::keyWidth);
            hasWidth = true;
            qDebug() << "emp W" << h.width;
        } else if (startsWith(line, emp::keyHeight)) {
            h.height = intAfter(line, emp::keyHeight);
            hasHeight = true;
            qDebug() << "emp H" << h.height;
        } else if (startsWith(line, emp::keyStdFileName)) {
            // Written as it stands, blanks and all.
            h.stdFileName = QString::fromUtf8(line.sliced(qsizetype(sizeof emp::keyStdFileName) - 1));
        } else {
            for (const auto &k : intKeys) {
                if (startsWith(line, k.key)) {
                    h.*k.field = intAfter(line, k.key);
                    break;
                }
            }
        }
    }

    if (!separator && bytes.size() < file.size())
        qDebug().noquote() << QStringLiteral("EMP header longer than %1 bytes").arg(emp::maxHeaderBytes);
    h.valid = separator && hasEdge && hasSpacing && hasWidth && hasHeight;
    if (!h.valid)
        return finish(h);
    if (h.width > EMPHeader::maxSide || h.height > EMPHeader::maxSide) {
        qDebug().noquote() << QStringLiteral("EMP map size beyond %1 a side : %2 x %3")
                                  .arg(EMPHeader::maxSide)
                                  .arg(h.width)
                                  .arg(h.height);
        h.valid = false;
    }
    const double e0 = edgeEV > 0 ? edgeEV : h.stdEdgeEnergy;
    if (!emp::braggAngle(e0, h.spacing)) {
        qDebug().noquote() << QStringLiteral("EMP edge energy %1 eV and spacing %2 give no Bragg angle")
                                  .arg(e0)
                                  .arg(h.spacing);
        h.valid = false;
    }
    return finish(h);
}

EMPLoadResult loadEMP(QByteArrayView bytes, const QString &fname, Analyzed2DRes &map, const EMPLoadOptions &options)
{
    EMPLoadResult result;
    result.yield.state = textStateOf(bytes);
    qsizetype gridStart = 0;
    result.header = parseEMPHeader(bytes, options.edgeEV, &gridStart);
    EMPHeader &h = result.header;
    const auto refuse = [&](EMPLoadResult::Status status) {
        h.valid = false;
        result.status = status;
        return result;
    };
    // A binary file gives nothing, whatever header it may begin with.
    if (!h.valid || result.yield.state != FileYield::State::Read) {
        qDebug().noquote() << QStringLiteral("Invalid Energy Map Data File : ") + lineHead(fname);
        return refuse(EMPLoadResult::Invalid);
    }

    if (options.checkSize && (h.width != options.imageW || h.height != options.imageH)) {
        if (options.imageW >= 0 || options.imageH >= 0) {
            qDebug().noquote() << QStringLiteral(
                                      "Loading Energy Map size : %1 x %2 : is not matched to the current image size : %3 x %4")
                                      .arg(h.width)
                                      .arg(h.height)
                                      .arg(options.imageW)
                                      .arg(options.imageH);
            return refuse(EMPLoadResult::SizeMismatch);
        }
        result.adoptsImageSize = true;
    }

    const qint64 w = std::max(h.width, 0);
    const qint64 hh = std::max(h.height, 0);
    const qint64 values = w * hh;
    const qint64 room = (bytes.size() - gridStart) / 2 + shortGridAllowance;
    if (values > room) {
        qDebug().noquote() << QStringLiteral("EMP grid of %1 x %2 values is larger than the file's %3 bytes")
                                  .arg(h.width)
                                  .arg(h.height)
                                  .arg(bytes.size());
        qDebug().noquote() << QStringLiteral("Invalid Energy Map Data File : ") + lineHead(fname);
        result.adoptsImageSize = false;
        return refuse(EMPLoadResult::Invalid);
    }

    // A grid without a value that reads as a number gives nothing: the map
    // in use stays. A map's first value settles it; only such a file is
    // looked through.
    bool anyValue = false;
    GridReader probe(bytes.sliced(gridStart));
    for (qint64 k = 0; k < values && !anyValue; ++k) {
        bool notNumber = false;
        const std::optional<double> a = probe.next(notNumber);
        if (!a)
            break;
        anyValue = !notNumber;
    }
    if (!anyValue) {
        qDebug().noquote() << QStringLiteral("No map value in Energy Map Data File : ") + lineHead(fname);
        result.values = values;
        result.missingValues = values;
        result.adoptsImageSize = false;
        return refuse(EMPLoadResult::NoValues);
    }

    const double e0 = options.edgeEV > 0 ? options.edgeEV : h.stdEdgeEnergy;
    const double d = h.spacing;
    const double theta0 = *emp::braggAngle(e0, d);
    result.edgeEV = e0;

    // The map is made anew over the header's size, once the one it replaces
    // has gone.
    result.memory = MemoryBudget::ask(Analyzed2DRes::bytesFor(h.width, h.height), map.heldBytes());
    if (!result.memory.fits()) {
        qDebug().noquote() << QStringLiteral("EMP map of %1 x %2 values not loaded:")
                                  .arg(h.width)
                                  .arg(h.height)
                              << result.memory.refusal();
        result.adoptsImageSize = false;
        return refuse(EMPLoadResult::NoMemory);
    }

    debugWithTime(QStringLiteral("Start Reading EMP file "));
    // The header's area is held to its map: the map's walks (statistics,
    // deglitching) then never go beyond the values the file holds.
    AnalyzeCond cond;
    const QRectF area(h.areaX0, h.areaY0, double(h.areaX1) - h.areaX0, double(h.areaY1) - h.areaY0);
    result.headerArea = area.normalized();
    result.heldArea = areaHeldToImage(area, h.width, h.height);
    cond.setArea(h.width, h.height, h.binHalfWidth, h.binHalfHeight, result.heldArea, -1, -1);
    map.setAnalyzeCond(cond);

    GridReader grid(bytes.sliced(gridStart));
    for (int iy = 0; iy < hh; ++iy) {
        for (int ix = 0; ix < w; ++ix) {
            bool notNumber = false;
            const std::optional<double> a = grid.next(notNumber);
            if (!a)
                ++result.missingValues;
            if (notNumber)
                ++result.unreadValues;
            double shift = emp::shiftOfAngle(a.value_or(0.0), e0, theta0, d);
            if (!std::isfinite(shift))
                shift = 0;
            map.setDataOutsideRange(ix, iy, 0, 0, shift);
        }
    }
    // The grid has a number for every pixel, 0 where the run that wrote it
    // recorded nothing: the values are those of the windows of its area and
    // bin half sizes, and the surface is fitted to their centres, as the run
    // had them. A header whose area no run could have walked (none given,
    // or one beside the map) says nothing of where the values are: every
    // pixel holds one. The area is judged as the header gives it: held to
    // the map, one beside it would become a line on its border. All four
    // corners 0 is how a header says no area was walked.
    AnalyzeCond walked;
    walked.setAreaOnImage(h.width, h.height, h.binHalfWidth, h.binHalfHeight, area);
    const bool noArea = h.areaX0 == 0 && h.areaY0 == 0 && h.areaX1 == 0 && h.areaY1 == 0;
    if (!noArea && areaWalkRefusal(walked).isEmpty()) {
        map.keepWindowsOf(cond);
    } else {
        AnalyzeCond everyPixel;
        everyPixel.setArea(h.width, h.height, 0, 0, QRectF(0, 0, h.width, h.height), -1, -1);
        map.keepWindowsOf(everyPixel);
    }
    if (grid.wasCut())
        qDebug().noquote() << QStringLiteral("EMP grid value or blanks longer than %1 bytes, the rest is not read:")
                                  .arg(maxTextLineBytes)
                           << lineHead(fname);
    if (result.missingValues > 0)
        qDebug().noquote() << QStringLiteral("run out! %1 of %2 values missing").arg(result.missingValues).arg(values);
    if (result.unreadValues > 0)
        qDebug().noquote() << QStringLiteral("%1 of %2 values not numbers").arg(result.unreadValues).arg(values);
    result.values = values;
    result.yield.entries = values - result.missingValues - result.unreadValues;

    map.genImg();
    debugWithTime(QStringLiteral("End Reading EMP file   "));
    result.status = EMPLoadResult::Loaded;
    return result;
}

EMPLoadResult loadEMPFile(const QString &fname, Analyzed2DRes &map, const EMPLoadOptions &options)
{
    QFile file(fname);
    // A pipe or a device under the name would hold or feed the reader for ever.
    if (!openRegularFile(file)) {
        qDebug().noquote() << "Can not open" << lineHead(fname);
        return EMPLoadResult();
    }
    // Mapped where the platform can, so that a large map is not copied first.
    const qint64 size = file.size();
    if (size > 0) {
        if (const uchar *mapped = file.map(0, size))
            return loadEMP(QByteArrayView(mapped, qsizetype(size)), fname, map, options);
    }
    const QByteArray bytes = file.readAll();
    return loadEMP(bytes, fname, map, options);
}

EMPHeader empHeaderOf(const AnalyzeCond &cond, int xOffset, int yOffset, double stdEdgeEnergy, double spacing)
{
    EMPHeader h;
    h.xOffset = xOffset;
    h.yOffset = yOffset;
    h.width = cond.width;
    h.height = cond.height;
    h.binHalfWidth = cond.xw;
    h.binHalfHeight = cond.yw;
    h.areaX0 = cond.x0;
    h.areaX1 = cond.x1;
    h.areaY0 = cond.y0;
    h.areaY1 = cond.y1;
    h.stdEdgeEnergy = stdEdgeEnergy;
    h.spacing = spacing;
    return h;
}

std::optional<EMPSaveStatus> empSaveRefusal(const EMPWriteInput &in, const Analyzed2DRes &map)
{
    const EMPHeader &h = in.header;
    if (h.width > EMPHeader::maxSide || h.height > EMPHeader::maxSide) {
        qDebug().noquote() << QStringLiteral("EMP map size beyond %1 a side : %2 x %3, not saved")
                                  .arg(EMPHeader::maxSide)
                                  .arg(h.width)
                                  .arg(h.height);
        return EMPSaveStatus::TooLarge;
    }
    const double e0 = h.stdEdgeEnergy;
    const double d = h.spacing;
    if (!emp::braggAngle(e0, d)) {
        qDebug().noquote() << QStringLiteral("EMP edge energy %1 eV and spacing %2 give no Bragg angle, not saved")
                                  .arg(e0)
                                  .arg(d);
        return EMPSaveStatus::UndefinedAngle;
    }
    const int w = std::min(std::max(h.width, 0), map.width());
    const int hh = std::min(std::max(h.height, 0), map.height());
    for (int y = 0; y < hh; ++y) {
        for (int x = 0; x < w; ++x) {
            const double v = map.valueAt(x, y);
            if (std::isfinite(v) && !hasAngle(braggSine(e0 - v, d))) {
                qDebug().noquote() << QStringLiteral("EMP shift %1 eV at (%2, %3) gives no Bragg angle, not saved")
                                          .arg(v)
                                          .arg(x)
                                          .arg(y);
                return EMPSaveStatus::UndefinedAngle;
            }
        }
    }
    return std::nullopt;
}

namespace {

// writeEMP after its checks have passed.
EMPSaveStatus writeChecked(QIODevice &out, const EMPWriteInput &in, const Analyzed2DRes &map)
{
    const EMPHeader &h = in.header;
    QByteArray buf;
    constexpr qsizetype chunk = 1 << 18;
    buf.reserve(chunk + 4096);
    bool ok = true;
    const auto flush = [&] {
        if (ok && !buf.isEmpty())
            ok = out.write(buf) == buf.size();
        buf.truncate(0);
    };

    buf += emp::magic;
    buf += '\n';
    appendKeyLine(buf, emp::keyRecordDate, in.recordDate.toString(QStringLiteral("yy/MM/dd hh:mm:ss.zzz")).toUtf8());
    appendKeyLine(buf, emp::keyStdEdgeEnergy, h.stdEdgeEnergy);
    appendKeyLine(buf, emp::keySpacing, h.spacing);
    appendKeyLine(buf, emp::keyXOffset, h.xOffset);
    appendKeyLine(buf, emp::keyYOffset, h.yOffset);
    appendKeyLine(buf, emp::keyWidth, h.width);
    appendKeyLine(buf, emp::keyHeight, h.height);
    appendKeyLine(buf, emp::keyBinHalfWidth, h.binHalfWidth);
    appendKeyLine(buf, emp::keyBinHalfHeight, h.binHalfHeight);
    appendKeyLine(buf, emp::keyAreaX0, h.areaX0);
    appendKeyLine(buf, emp::keyAreaX1, h.areaX1);
    appendKeyLine(buf, emp::keyAreaY0, h.areaY0);
    appendKeyLine(buf, emp::keyAreaY1, h.areaY1);
    appendKeyLine(buf, emp::keyStdFileName, in.stdFileName.toUtf8());
    appendKeyLine(buf, emp::keyMapHeight, map.height());
    const QByteArray mapWidth = ' ' + QByteArray::number(map.width()) + '\n';
    for (int i = 0; i < map.height(); ++i) {
        buf += emp::keyMapWidth;
        buf += QByteArray::number(i);
        buf += mapWidth;
        if (buf.size() >= chunk)
            flush();
    }
    buf += emp::separator;
    buf += '\n';

    debugWithTime(QStringLiteral("EMap Write Start : "));
    flush();
    // The grid follows the header's own size, so that every file reads back
    // as written whatever the map's size.
    const double e0 = h.stdEdgeEnergy;
    const double d = h.spacing;
    const double theta0 = *emp::braggAngle(e0, d);
    buf.resize(chunk + emp::maxNumberLength + 2);
    char *const begin = buf.data();
    char *p = begin;
    for (int y = 0; y < h.height && h.width > 0 && ok; ++y) {
        for (int x = 0; x < h.width; ++x) {
            p = emp::writeNumber(p, angleOfShift(map.valueAt(x, y), e0, theta0, d));
            *p++ = ' ';
            if (p - begin >= chunk) {
                ok = ok && out.write(begin, p - begin) == p - begin;
                p = begin;
            }
        }
        *p++ = '\n';
    }
    ok = ok && out.write(begin, p - begin) == p - begin;
    debugWithTime(QStringLiteral("EMap Write End   : "));
    return ok ? EMPSaveStatus::Saved : EMPSaveStatus::WriteFailed;
}

} // namespace

EMPSaveStatus writeEMP(QIODevice &out, const EMPWriteInput &in, const Analyzed2DRes &map)
{
    if (const std::optional<EMPSaveStatus> refusal = empSaveRefusal(in, map))
        return *refusal;
    return writeChecked(out, in, map);
}

QString empFilePath(const QString &fname)
{
    return changeSuffix(fname, QStringLiteral("emp"), true, true);
}

EMPSaveResult saveEMPFile(const QString &fname, const EMPWriteInput &in, const Analyzed2DRes &map)
{
    EMPSaveResult result;
    result.path = empFilePath(fname);
    if (const std::optional<EMPSaveStatus> refusal = empSaveRefusal(in, map)) {
        result.status = *refusal;
        return result;
    }
    WholeSaveFile file(result.path);
    if (!file.openForWriting(QIODevice::Text)) {
        qDebug().noquote() << "Can not open" << lineHead(fname);
        result.status = EMPSaveStatus::CannotOpen;
        result.why = file.why();
        return result;
    }
    result.status = writeChecked(file, in, map);
    if (result.status != EMPSaveStatus::Saved)
        file.failed(0);
    else if (!commitWhole(file))
        result.status = EMPSaveStatus::WriteFailed;
    if (result.status == EMPSaveStatus::WriteFailed) {
        result.why = file.why();
        qDebug().noquote() << "Can not write" << lineHead(fname) << result.why;
    }
    return result;
}
