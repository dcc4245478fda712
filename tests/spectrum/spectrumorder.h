#pragma once

#include "spectrum/xafsspectrum.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMetaType>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

// Spectrum files that list the same points in another order than ascending
// energy, in the plain two-column text or the angle format.

enum class RowOrder { Ascending, Downward, Shuffled };
enum class SpectrumText { Plain, Angle };
Q_DECLARE_METATYPE(RowOrder)
Q_DECLARE_METATYPE(SpectrumText)

// The point numbers in the order the file lists them.
inline QList<qsizetype> fileRows(qsizetype n, RowOrder order)
{
    QList<qsizetype> rows(n);
    std::iota(rows.begin(), rows.end(), qsizetype(0));
    if (order == RowOrder::Downward)
        std::reverse(rows.begin(), rows.end());
    if (order == RowOrder::Shuffled) {
        std::mt19937 rng(20261218);
        std::shuffle(rows.begin(), rows.end(), rng);
    }
    return rows;
}

// The I0 the angle format gives point i: a different one for every point, so
// that a row read out of place shows.
inline double angleI0(qsizetype i)
{
    return 1000.0 + double(i);
}

// The text of s's points in the given order. The angle format lists the
// angle that gives each energy at D= 3.1356, with I0 and I1 whose ratio gives
// the point's value: as the angle rises the energy falls.
inline QByteArray spectrumText(const Spectrum &s, SpectrumText kind, RowOrder order)
{
    const double d = 3.1356;
    const double hc = 12398.424360387684;
    const double pi = 3.14159265358979323846;
    QByteArray text = kind == SpectrumText::Angle ? QByteArray("9809  test scan\n  sample  D= 3.1356  deg\nOffset\n")
                                                  : QByteArray("# E mu\n");
    for (const qsizetype i : fileRows(s.points.size(), order)) {
        const QPointF &p = s.points.at(i);
        if (kind == SpectrumText::Plain) {
            text += QByteArray::number(p.x(), 'g', 17) + ' ' + QByteArray::number(p.y(), 'g', 17) + '\n';
            continue;
        }
        const double theta = std::asin(hc / (2 * d * p.x())) * 180 / pi;
        const double i0 = angleI0(i);
        text += "0 " + QByteArray::number(theta, 'g', 17) + " 0 " + QByteArray::number(i0, 'g', 17) + ' '
            + QByteArray::number(i0 * std::exp(-p.y()), 'g', 17) + '\n';
    }
    return text;
}

// The rows of a table over file kinds and orders other than ascending.
inline void fileOrderRows()
{
    QTest::addColumn<SpectrumText>("kind");
    QTest::addColumn<RowOrder>("order");
    QTest::newRow("plain, downward") << SpectrumText::Plain << RowOrder::Downward;
    QTest::newRow("plain, shuffled") << SpectrumText::Plain << RowOrder::Shuffled;
    QTest::newRow("angle, rising angle") << SpectrumText::Angle << RowOrder::Downward;
    QTest::newRow("angle, shuffled") << SpectrumText::Angle << RowOrder::Shuffled;
}

// s written as a file of the given kind and order into dir, read back as a
// chosen file is; no points when it could not be written.
inline XafsSpectrum readBack(const QString &dir, const QString &name, const Spectrum &s, SpectrumText kind,
                             RowOrder order)
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    const QByteArray text = spectrumText(s, kind, order);
    XafsSpectrum read;
    if (f.open(QIODevice::WriteOnly) && f.write(text) == text.size()) {
        f.close();
        read.readChosenFile(path);
    }
    return read;
}
