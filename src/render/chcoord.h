#pragma once

#include <QList>

// Maps between widget pixels ("screen") and data values ("real") for one
// picture. The screen window is normally the whole widget, the plot area is the
// window or the window less margins, and the real range is what the plot area
// shows. Coordinates are not ordered: x1 may lie left of x0, y1 above y0.
//
// A zero-width real or plot range makes the conversions divide by zero
// (infinite or NaN results); callers keep their ranges non-empty.
class ChCoord
{
public:
    // Margins of applyMargins, as fractions of the window size.
    static constexpr double marginX0 = 0.1;
    static constexpr double marginX1 = 0.05;
    static constexpr double marginY1 = 0.05;
    static constexpr double marginY0 = 0.1;
    // Tick labels are sized from the plot area divided into these cells.
    static constexpr int labelRows = 20;
    static constexpr int labelColumns = 25;
    static constexpr double labelFill = 0.85;
    // No axis gets more ticks than this, whatever the range.
    static constexpr int maxTicks = 1000;

    // Argument order (x0, y0, x1, y1). Sets the plot area to the window too.
    void setScreenRange(double x0, double y0, double x1, double y1);
    // Plot area := screen window less whole-pixel margins.
    void applyMargins();
    void setRealRange(double x0, double y0, double x1, double y1);
    void setRealXRange(double x0, double x1);
    void setRealYRange(double y0, double y1);

    double realToScreenX(double x) const;
    double realToScreenY(double y) const;
    double realToScreenDX(double dx) const;
    double realToScreenDY(double dy) const;
    double screenToRealX(double sx) const;
    double screenToRealY(double sy) const;

    double screenX0() const { return m_screenX0; }
    double screenX1() const { return m_screenX1; }
    double screenY0() const { return m_screenY0; }
    double screenY1() const { return m_screenY1; }
    double plotX0() const { return m_plotX0; }
    double plotX1() const { return m_plotX1; }
    double plotY0() const { return m_plotY0; }
    double plotY1() const { return m_plotY1; }
    double realX0() const { return m_realX0; }
    double realX1() const { return m_realX1; }
    double realY0() const { return m_realY0; }
    double realY1() const { return m_realY1; }

    // Tick step of the 1-2-5 ladder for min..max, and the first and last
    // multiple of it inside the range. Returns false (step 0) when the range is
    // empty, reversed or not finite.
    static bool niceTicks(double min, double max, double& step, double& first, double& last);
    // The tick values of niceTicks, first to last; empty when there are none or
    // more than maxTicks (a range too narrow for its magnitude).
    static QList<double> ticks(double min, double max);

private:
    double m_screenX0 = 0, m_screenX1 = 1, m_screenY0 = 0, m_screenY1 = 1;
    double m_plotX0 = 0, m_plotX1 = 1, m_plotY0 = 0, m_plotY1 = 1;
    double m_realX0 = 0, m_realX1 = 1, m_realY0 = 0, m_realY1 = 1;
};
