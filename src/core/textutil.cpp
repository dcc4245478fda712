/*
 * Builds derived file names, checks name lengths and content, formats numbers for narrow read-out
 * fields, and reads numbers and keyed values out of text. The name helpers share splitName, which
 * cuts a name at its last dot and keeps the absolute folder so that joined can return either a
 * bare or an absolute name. The integer readers go through wholeNumberOf, so they share its
 * trimming and its base-10 rule.
 */
#include "textutil.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

struct NameParts {
    QString folder; // absolute
    QString base;   // everything before the last "."
    QString suffix; // everything after the last "."; empty without "."
};

// Only the last dot splits, so "a.tar.gz" gives base "a.tar" and suffix "gz", ".bashrc" gives an
// empty base and suffix "bashrc", and a name ending in "." gives an empty suffix.
NameParts splitName(const QString &name)
{
    const QFileInfo fi(name);
    NameParts p;
    p.folder = fi.absolutePath();
    const QString fileName = fi.fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) {
        p.base = fileName;
    } else {
        p.base = fileName.left(dot);
        p.suffix = fileName.mid(dot + 1);
    }
    return p;
}

QString joined(const NameParts &p, const QString &fileName, bool absolute)
{
    return absolute ? QDir(p.folder).filePath(fileName) : fileName;
}

} // namespace

QString changeSuffix(const QString &name, const QString &suffix, bool keep, bool absolute)
{
    const NameParts p = splitName(name);
    // keep wins only when the name already has a suffix, so "data" with keep and "txt" still gives
    // "data.txt".
    const QString newSuffix = (keep && !p.suffix.isEmpty()) ? p.suffix : suffix;
    return joined(p, p.base + u'.' + newSuffix, absolute);
}

QString fileNameWithTag(const QString &name, const QString &tag, bool absolute)
{
    const NameParts p = splitName(name);
    // The dot is added even when the suffix is empty: "run" with tag "b" gives "run-b.".
    return joined(p, p.base + u'-' + tag + u'.' + p.suffix, absolute);
}

bool fitsNameComponent(const QString &name)
{
    // Counts encoded bytes, not characters, since one letter may take several bytes.
    return QFile::encodeName(name).size() <= maxNameComponentBytes;
}

bool holdsNameWord(QStringView name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c != u'.' && !c.isSpace(); });
}

bool fitsNameComponents(const QString &path)
{
    // An absolute path yields an empty first part, which always fits.
    const QStringList parts = QDir::fromNativeSeparators(path).split(u'/');
    return std::all_of(parts.cbegin(), parts.cend(), fitsNameComponent);
}

QString withThousandsSeparators(const QString &text)
{
    // Only the run of digits after an optional sign is grouped; a fraction,
    // an exponent or anything else after that run stays untouched.
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    if (start < text.size() && (text[start] == u'-' || text[start] == u'+'))
        ++start;
    qsizetype end = start;
    while (end < text.size() && text[end].isDigit())
        ++end;
    const qsizetype digits = end - start;
    // Three digits or fewer need no comma; this also returns text whose first character after
    // blanks and sign is not a digit.
    if (digits <= 3)
        return text;

    QString out = text.left(start);
    // digits / 3 is an upper bound on the commas added.
    out.reserve(text.size() + digits / 3);
    for (qsizetype i = start; i < end; ++i) {
        const qsizetype fromRight = end - i;
        // A comma goes before each digit whose distance from the run's end is a multiple of three:
        // in "1234567", '2' has 6 and '5' has 3, giving "1,234,567".
        if (i > start && fromRight % 3 == 0)
            out += u',';
        out += text[i];
    }
    out += QStringView(text).mid(end);
    return out;
}

QString padLeft(const QString &text, int width, QChar fill)
{
    if (text.size() >= width)
        return text;
    // Text at or beyond the width is returned uncut.
    return QString(width - text.size(), fill) + text;
}

namespace {

// "1.5e+07" -> "1.5e7", "9.9e-05" -> "9.9e-5".
QString shortExponent(const QString &text)
{
    const qsizetype e = text.indexOf(u'e');
    if (e < 0)
        return text;
    QString out = text.left(e + 1);
    qsizetype i = e + 1;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            out += u'-';
        ++i;
    }
    // Leading zeros are dropped but the last digit stays, so "1e+00" becomes "1e0".
    while (i + 1 < text.size() && text[i] == u'0')
        ++i;
    out += QStringView(text).mid(i);
    return out;
}

} // namespace

QString numberInWidth(double value, int width)
{
    const QString text = QString::number(value, 'g', 6);
    if (text.size() <= width)
        return text;
    if (!text.contains(u'e')) {
        const qsizetype point = text.indexOf(u'.');
        const qsizetype integerEnd = point < 0 ? text.size() : point;
        // Cutting is allowed only when the integer part fits whole: "123.457" in width 5 gives
        // "123.4"; in width 4 the cut "123." loses its dot and gives "123".
        if (integerEnd <= width) {
            QString cut = text.left(width);
            if (cut.endsWith(u'.'))
                cut.chop(1);
            return cut;
        }
    }
    QString shortest;
    // Stops at the first mantissa length that fits; if none does, the 0-digit form of the last
    // pass is returned.
    for (int digits = 5; digits >= 0; --digits) {
        shortest = shortExponent(QString::number(value, 'e', digits));
        if (shortest.size() <= width)
            break;
    }
    return shortest;
}

QString valueOfKey(const QByteArray &bytes, const QString &key, char delimiter, const QString &defaultValue)
{
    const QByteArray k = key.toLatin1();
    // The key is matched as Latin-1 bytes at its first occurrence anywhere in the data.
    const qsizetype at = bytes.indexOf(k);
    if (at < 0)
        return defaultValue;
    // With key "n=" and ';', "a;n=5;b" gives at 2, delim 5, from 4, so "5"; a delimiter at or
    // before the key's end gives an empty text.
    const qsizetype delim = bytes.indexOf(delimiter, at);
    const qsizetype from = at + k.size();
    const qsizetype to = delim < 0 ? bytes.size() : delim;
    if (to <= from)
        return QString();
    return QString::fromUtf8(bytes.mid(from, to - from));
}

void debugWithTime(const QString &message)
{
    qDebug().noquote() << message << QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd hh:mm:ss.zzz"));
}

std::optional<qint64> wholeNumberOf(QStringView text)
{
    bool ok = false;
    // toLongLong fails on fractions, exponents, words, empty text and values beyond 64 bits.
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<int> intNumberOf(QStringView text)
{
    const std::optional<qint64> v = wholeNumberOf(text);
    // The range check keeps the int cast from wrapping.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

std::optional<double> decimalNumberOf(QStringView text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

bool isIntegerAbove(const QString &text, qint64 most)
{
    QStringView digits = QStringView(text).trimmed();
    // Only '+' is stripped; a '-' then fails the digit check, so a negative text is never above.
    if (digits.startsWith(u'+'))
        digits = digits.sliced(1);
    if (digits.isEmpty())
        return false;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
    }
    // An all-digit text too long for 64 bits gives no value and counts as above any bound.
    const std::optional<qint64> v = wholeNumberOf(digits);
    return !v || *v > most;
}

bool isIntegerOne(const QString &text)
{
    // The optional equals 1 only when it holds 1, so "01" and "+1" are on.
    return wholeNumberOf(text) == 1;
}
