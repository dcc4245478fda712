#include "spectrum/xafsspectrum.h"
#include "spectrum/xrayunits.h"

#include "core/savefile.h"
#include "core/textfile.h"

#include <QByteArrayList>
#include <QFile>
#include <QStringList>

#include <cmath>

namespace {

// A line simplified and split at blanks.
QStringList itemsOf(const QString &line)
{
    return line.simplified().split(u' ', Qt::SkipEmptyParts);
}

void emptyPoints(Spectrum &s)
{
    s.points.clear();
    s.resetRange();
}

// Six significant digits, the shorter of fixed and exponent form.
QByteArray number(double v)
{
    return QByteArray::number(v, 'g', 6);
}

QByteArray coefficientText(const VictLine &line)
{
    QByteArrayList parts;
    for (double v : line.coefficients())
        parts << number(v);
    return parts.join(' ');
}

} // namespace

bool XafsSpectrum::readFile(const QString &fileName)
{
    QFile file(fileName);
    const bool opened = openRegularFile(file, QIODevice::Text);
    QString line;
    fileFormat = PlainText;
    if (opened) {
        LineReader first(file, fileName);
        if (first.readLine(line) && line.simplified().startsWith(QLatin1String("9809")))
            fileFormat = AngleFormat;
        file.seek(0);
    }
    LineReader in(file, fileName);

    emptyPoints(*this);
    if (fileFormat == PlainText) {
        if (!opened)
            return false;
        while (in.readLine(line)) {
            const QStringList items = itemsOf(line);
            if (items.size() >= 2 && !items[0].startsWith(u'#'))
                append(items[0].toDouble(), items[1].toDouble());
        }
        return !points.isEmpty();
    }

    emptyPoints(i0);
    emptyPoints(i1);
    double d = defaultCrystalD;
    bool inData = false;
    while (in.readLine(line)) {
        const QStringList items = itemsOf(line);
        if (inData) {
            if (items.size() < 5)
                continue;
            const double theta = items[1].toDouble();
            const double intensity0 = items[3].toDouble();
            const double intensity1 = items[4].toDouble();
            const double e = hcEVAngstrom / (2 * d * std::sin(theta * shortPi / 180));
            // An angle of 0 or a spacing of 0 gives no usable energy and would
            // break the ascending order every fit relies on.
            if (!std::isfinite(e) || e <= 0)
                continue;
            const double mu = intensity0 * intensity1 > 0 ? std::log(intensity0 / intensity1) : 1.0;
            append(e, mu);
            i0.append(e, intensity0);
            i1.append(e, intensity1);
            continue;
        }
        if (!items.isEmpty() && items[0] == QLatin1String("Offset"))
            inData = true;
        for (qsizetype j = 0; j + 1 < items.size(); ++j) {
            if (items[j] == QLatin1String("D="))
                d = items[j + 1].toDouble();
        }
    }
    return !points.isEmpty();
}

bool XafsSpectrum::readAndNormalize(const QString &fileName)
{
    if (!readFile(fileName))
        return false;
    normalize(preMode, postMode);
    return true;
}

void XafsSpectrum::writeData(QByteArray &out, bool subtractShift) const
{
    out += "###Vendrakola::XafsSpectrum\n";
    out += "# midx    : " + number(midx) + '\n';
    out += "# dMut    : " + number(dMut) + '\n';
    out += "# pre   vic : " + coefficientText(pre) + '\n';
    out += "# poste vic : " + coefficientText(post) + '\n';
    out += "#\n";
    out += "# x  double-normalized-pre-base y pre post\n";

    const qsizetype n = points.size();
    const qsizetype nNormalized = normalized.points.size();
    const double shift = xShift();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &pt = points.at(i);
        const double e = pt.x() - shift;
        const double x = subtractShift ? e - eShift : e;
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
