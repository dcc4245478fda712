#pragma once

#include <QList>
#include <QPointF>

// An ordered x-y curve with its running extremes, an optional energy offset and
// a list of smoothed ordinates. A value type: both lists are implicitly shared,
// so copies are cheap until one of them is written.
//
// Every reading operation expects the abscissae in ascending order. With
// useOffset set, the effective abscissa of a point is its stored x minus offset;
// the extremes always hold stored values.
class Spectrum
{
public:
    static constexpr double rangeLowReset = 1e300;
    static constexpr double rangeHighReset = -1e300;
    static constexpr qint32 yMinIndexReset = -1879048193;
    static constexpr qint32 yMaxIndexReset = 1879048193;

    Spectrum() = default;

    // Forgets the smoothed values, the offset and the extremes; keeps the points.
    void clear();
    // Sets the extremes and their indices back to their reset values only.
    void resetRange();

    void append(double x, double y)
    {
        points.append(QPointF(x, y));
        const auto last = qint32(points.size() - 1);
        if (x < xMin)
            xMin = x;
        if (y < yMin) {
            yMin = y;
            yMinIndex = last;
        }
        if (x > xMax)
            xMax = x;
        if (y > yMax) {
            yMax = y;
            yMaxIndex = last;
        }
    }

    // The curve at effective abscissa x: linear interpolation between the
    // neighbouring points, the end segments extended outwards; 0 without points.
    double valueAt(double x) const;
    // The same over the smoothed ordinates (valid only after smooth()).
    double smoothedValueAt(double x) const;

    // Centred moving average of half-width w, the window clipped at both ends.
    void smooth(unsigned w);

    // What is subtracted from every stored x to get the effective abscissa.
    double xShift() const { return useOffset ? offset : 0.0; }
    double effectiveX(qsizetype i) const { return points.at(i).x() - xShift(); }

    QList<QPointF> points;
    double xMin = rangeLowReset;
    double yMin = rangeLowReset;
    double xMax = rangeHighReset;
    double yMax = rangeHighReset;
    qint32 yMinIndex = yMinIndexReset;
    qint32 yMaxIndex = yMaxIndexReset;
    QList<double> smoothed;
    bool smoothedValid = false;
    bool useOffset = false;
    double offset = 0;
};

// Reads a spectrum at a run of ascending abscissae with the values valueAt()
// gives, walking on from the previous segment instead of searching each time.
// Falls back to the search when the points are not in ascending order. The
// spectrum must stay unchanged while the walker is in use.
class SpectrumWalker
{
public:
    explicit SpectrumWalker(const Spectrum &s);
    double valueAt(double x);

private:
    const Spectrum *spectrum;
    const QPointF *p;
    qsizetype n;
    double shift;
    bool ascending = true;
    qsizetype lo = 0;
};
