#include "spectrum/xafsspectrum.h"
#include "spectrum/xrayunits.h"

#include "core/chosenfile.h"
#include "core/savefile.h"
#include "core/textfile.h"
#include "core/textitems.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numeric>

namespace {

// A line simplified and split at blanks. A line holding only the end-of-file
// byte that old DOS editors put after the text is no line.
QStringList itemsOf(const QString &line)
{
    const QString simple = line.simplified();
    if (simple == QLatin1String("\x1a"))
        return {};
    return simple.split(u' ', Qt::SkipEmptyParts);
}

void emptyPoints(Spectrum &s)
{
    s.points.clear();
    s.resetRange();
}

// Every fit, sum and walk of a spectrum takes its points in ascending energy,
// but a file may list them downward (an angle scan whose angle rises) or out
// of order. The points, and the I0 and I1 curves beside them, go in ascending
// energy; equal energies keep their file order.
void putInEnergyOrder(Spectrum &s, std::initializer_list<Spectrum *> alongside)
{
    const QList<QPointF> was = s.points;
    const auto byEnergy = [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); };
    if (std::is_sorted(was.cbegin(), was.cend(), byEnergy))
        return;
    QList<qsizetype> order(was.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&was](qsizetype a, qsizetype b) { return was.at(a).x() < was.at(b).x(); });
    // Appended again, so that the extremes' indices name the new places.
    const auto reorder = [&order](Spectrum &c, const QList<QPointF> &from) {
        emptyPoints(c);
        c.points.reserve(from.size());
        for (const qsizetype k : order)
            c.append(from.at(k).x(), from.at(k).y());
    };
    reorder(s, was);
    for (Spectrum *c : alongside) {
        const QList<QPointF> cwas = c->points;
        reorder(*c, cwas);
    }
}

// Six significant digits, the shorter of fixed and exponent form.
QByteArray number(double v)
{
    return QByteArray::number(v, 'g', 6);
}

// The line's coefficients as functions of the written energy, the effective
// energy less `energyOff`. A straight line takes the offset into its constant
// exactly; the Victoreen form has no exact equivalent in a moved energy and is
// written as fitted, on the effective energy.
QByteArray coefficientText(const VictLine &line, double energyOff)
{
    QList<double> c = line.coefficients();
    if (line.mode != VictLine::Victoreen && energyOff != 0)
        c[0] = line.a + line.slope * energyOff;
    QByteArrayList parts;
    for (double v : c)
        parts << number(v);
    return parts.join(' ');
}

} // namespace

bool XafsSpectrum::readFile(const QString &fileName, ReadDefects *defects)
{
    ReadDefects found;
    QFile file(fileName);
    if (openRegularFile(file))
        found.yield.state = textStateOf(file);
    LineReader in(file, fileName);
    const auto report = [&] {
        // The angle format's rowI0 stays in file order: its rows pair with
        // images by place, not by energy.
        if (fileFormat == AngleFormat)
            putInEnergyOrder(*this, {&i0, &i1});
        else
            putInEnergyOrder(*this, {});
        found.yield.longLine = in.longLine();
        found.longLines = in.tooLong() ? 1 : 0;
        if (defects)
            *defects = found;
        return !points.isEmpty();
    };
    // Tells whether every item read is a number: a line with a word where a
    // number belongs (a header such as "E mu") gives no point.
    const auto number = [](const QString &item, bool &allNumbers) {
        bool ok = false;
        const double v = item.toDouble(&ok);
        allNumbers = allNumbers && ok;
        return v;
    };
    // The first line tells the format, and is read as every other line. A
    // file that is no text gives nothing: it is not read past the look at its
    // first bytes.
    QString line;
    bool more = found.yield.state == FileYield::State::Read && in.readLine(line);
    fileFormat = more && line.simplified().startsWith(QLatin1String("9809")) ? AngleFormat : PlainText;

    emptyPoints(*this);
    rowI0.clear();
    if (fileFormat == PlainText) {
        for (; more; more = in.readLine(line)) {
            const QStringList items = itemsOf(line);
            if (items.isEmpty() || items[0].startsWith(u'#'))
                continue;
            bool allNumbers = true;
            const double e = number(items[0], allNumbers);
            if (items.size() < 2) {
                // One item: a row joined by another separator ("9000,1.2100")
                // reads as a word, a row cut short as a lone number.
                ++(allNumbers ? found.loneItems : found.notNumbers);
                continue;
            }
            const double mu = number(items[1], allNumbers);
            if (!allNumbers) {
                ++found.notNumbers;
                continue;
            }
            // "inf" and "nan" read as numbers, but no fit, jump or ordering
            // can take them.
            if (!std::isfinite(e) || !std::isfinite(mu)) {
                ++found.notFinite;
                continue;
            }
            append(e, mu);
            ++found.yield.entries;
        }
        return report();
    }

    emptyPoints(i0);
    emptyPoints(i1);
    double d = defaultCrystalD;
    bool inData = false;
    for (; more; more = in.readLine(line)) {
        const QStringList items = itemsOf(line);
        if (inData) {
            if (items.size() < 5) {
                // A blank line is none; a cut one is.
                found.shortLines += items.isEmpty() ? 0 : 1;
                continue;
            }
            bool allNumbers = true;
            const double theta = number(items[1], allNumbers);
            const double intensity0 = number(items[3], allNumbers);
            const double intensity1 = number(items[4], allNumbers);
            if (!allNumbers) {
                ++found.notNumbers;
                continue;
            }
            rowI0.append(std::isfinite(intensity0) ? intensity0 : qQNaN());
            if (!std::isfinite(theta) || !std::isfinite(intensity0) || !std::isfinite(intensity1)) {
                ++found.notFinite;
                continue;
            }
            const double e = hcEVAngstrom / (2 * d * std::sin(theta * shortPi / 180));
            // An angle of 0 or a spacing of 0 gives no usable energy and would
            // break the ascending order every fit relies on.
            if (!std::isfinite(e) || e <= 0) {
                ++found.noEnergy;
                continue;
            }
            const double mu = intensity0 * intensity1 > 0 ? std::log(intensity0 / intensity1) : 1.0;
            if (!std::isfinite(mu)) { // a ratio beyond the double range
                ++found.notFinite;
                continue;
            }
            append(e, mu);
            i0.append(e, intensity0);
            i1.append(e, intensity1);
            ++found.yield.entries;
            continue;
        }
        if (!items.isEmpty() && items[0] == QLatin1String("Offset"))
            inData = true;
        for (qsizetype j = 0; j + 1 < items.size(); ++j) {
            if (items[j] == QLatin1String("D="))
                d = items[j + 1].toDouble();
        }
    }
    return report();
}

bool XafsSpectrum::readChosenFile(const QString &fileName, ReadDefects *defects)
{
    ReadDefects found;
    readFile(fileName, &found);
    if (defects)
        *defects = found;
    if (!found.yield.givesNothing())
        return true;
    // Nothing half-read goes on.
    emptyPoints(*this);
    return false;
}

bool XafsSpectrum::readAndNormalize(const QString &fileName, ReadDefects *defects)
{
    if (!readFile(fileName, defects))
        return false;
    normalize(preMode, postMode);
    return true;
}

void XafsSpectrum::writeData(QByteArray &out, bool subtractShift) const
{
    // The header describes the energies written below it.
    const double energyOff = subtractShift ? eShift : 0.0;
    out += "###Vendrakola::XafsSpectrum\n";
    out += "# midx    : " + number(midx - energyOff) + '\n';
    out += "# dMut    : " + number(dMut) + '\n';
    out += "# pre   vic : " + coefficientText(pre, energyOff) + '\n';
    out += "# poste vic : " + coefficientText(post, energyOff) + '\n';
    out += "#\n";
    out += "# x  double-normalized-pre-base y pre post\n";

    const qsizetype n = points.size();
    const qsizetype nNormalized = normalized.points.size();
    const double shift = xShift();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &pt = points.at(i);
        const double e = pt.x() - shift;
        const double x = e - energyOff;
        const double norm = i < nNormalized ? normalized.points.at(i).y() : 0.0;
        out += number(x) + '\t' + number(norm) + '\t' + number(pt.y()) + '\t' + number(pre.value(e)) + '\t'
            + number(post.value(e)) + '\n';
    }
}

bool XafsSpectrum::save(const QString &fileName, bool subtractShift) const
{
    QByteArray text;
    writeData(text, subtractShift);
    // A cut file would still read as a shorter spectrum: replaced whole or not at all.
    return writeWhole(fileName, text, QIODevice::Text);
}

QString spectrumReadNotice(const QString &fname, const XafsSpectrum::ReadDefects &defects)
{
    QStringList parts;
    if (defects.notNumbers > 0)
        parts << QCoreApplication::translate("XafsSpectrum", "lines with items that are not numbers, left out: %1")
                     .arg(defects.notNumbers);
    if (defects.shortLines > 0)
        parts << QCoreApplication::translate("XafsSpectrum", "data lines with fewer than 5 items, left out: %1")
                     .arg(defects.shortLines);
    if (defects.loneItems > 0)
        parts << QCoreApplication::translate("XafsSpectrum", "data lines with a single number, left out: %1")
                     .arg(defects.loneItems);
    if (defects.notFinite > 0)
        parts << QCoreApplication::translate("XafsSpectrum", "lines with numbers that are not finite, left out: %1")
                     .arg(defects.notFinite);
    if (defects.noEnergy > 0)
        parts << QCoreApplication::translate("XafsSpectrum", "lines whose angle gives no energy, left out: %1")
                     .arg(defects.noEnergy);
    if (defects.longLines > 0)
        parts << longLineWhy(defects.yield);
    if (parts.isEmpty())
        return QString();
    return QCoreApplication::translate("XafsSpectrum", "%1 read in part: %2").arg(lineHead(fname), parts.join(QStringLiteral("; ")));
}

QString spectrumGivesNothingWhy(const QString &shown, const XafsSpectrum::ReadDefects &defects)
{
    return givesNothingWhy(defects.yield, shown, QCoreApplication::translate("XafsSpectrum", "spectrum points"));
}
