#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Small helpers for output file names, read-out texts and interpolation.

// The name in the same folder with its suffix replaced; with `keep` an existing
// non-empty suffix stays. Relative names are taken against the working folder.
QString changeSuffix(const QString &name, const QString &suffix, bool keep, bool absolute);

// The name in the same folder with "-" and the tag added to its base name.
QString fileNameWithTag(const QString &name, const QString &tag, bool absolute);

// The longest name of one file or folder that the system takes, in bytes of
// the name as it is handed to the system (QFile::encodeName): a letter may
// take up to four. A longer one can be neither made nor opened.
inline constexpr qsizetype maxNameComponentBytes = 255;
// True when `name` (one component, without separators) is not longer than that.
bool fitsNameComponent(const QString &name);
// True when every component of `path` fits.
bool fitsNameComponents(const QString &path);
// True when a name (or a part of one) holds a word: some character other
// than dots and blanks. One without names nothing a reader could tell apart.
bool holdsNameWord(QStringView name);

// Groups the digits of the integer part in threes: "1234567.5" -> "1,234,567.5".
// A leading sign and an exponent are left as they are.
QString withThousandsSeparators(const QString &text);

QString padLeft(const QString &text, int width, QChar fill);

// A number for a read-out field of `width` characters: its 'g' text with 6
// significant digits, cut to the width where only fraction digits are lost,
// else in exponent form with as many mantissa digits as fit and a short
// exponent ("9.9e-5"). Never cut inside an exponent or the integer part: when
// nothing fits, the shortest exponent form is returned whole.
QString numberInWidth(double value, int width);

// Every number read from text (a command's argument, a field, a loop bound, a
// list entry) is read by one of these two, so that a word is never a number
// and a partial number is never another one.
// A whole number: base-10 digits, an optional sign, blanks around, within 64
// bits. "2.", ".5", "1e1", a word and an empty text are none.
std::optional<qint64> wholeNumberOf(QStringView text);
// The same within int.
std::optional<int> intNumberOf(QStringView text);
// A decimal number in C notation: "2.", ".5", "1e2" are the numbers they
// read as; "nan" and "inf" too. A word and an empty text are none.
std::optional<double> decimalNumberOf(QStringView text);

// A switch read from a setting or a command argument: on only when the text
// is a base-10 integer equal to 1 ("1", "01", "+1"; not "1.0" or "yes").
bool isIntegerOne(const QString &text);

// A count typed into a field or given to a command is a whole number (digits,
// an optional "+" and blanks around) above `most`, however many digits it has:
// one that the field's reading would take as 0 or as another number for being
// beyond 32 or 64 bits counts too.
bool isIntegerAbove(const QString &text, qint64 most);

// y at x on the line through (x0, y0) and (x1, y1); the mean of y0 and y1 when x0 == x1.
inline double linInterpolate(double x, double x0, double y0, double x1, double y1)
{
    if (x0 != x1)
        return (y1 - y0) / (x1 - x0) * (x - x0) + y0;
    return (y0 + y1) / 2;
}

// The text after `key` up to `delimiter` (or the end), or `defaultValue` without the key.
QString valueOfKey(const QByteArray &bytes, const QString &key, char delimiter, const QString &defaultValue);

// A debug line with the local time stamp "yyMMdd hh:mm:ss.zzz".
void debugWithTime(const QString &message);
