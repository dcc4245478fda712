#pragma once

#include "analysis/analyzecond.h"
#include "analysis/mapstatistics.h"
#include "ui_stats.h"

#include <QFrame>
#include <QPen>
#include <QPointer>

#include <optional>

class Analyzed2DRes;
class ChCoord;
class ValueGate;
class MouseC;

// The statistics panel of the shown map: the distribution of its values over
// the windows of the analysis area as count, mean, sigma and a histogram, with
// two markers the user drags to choose a value range. The chosen range goes
// back to the main window, which outlines the windows whose value lies in it.
//
// The statistics are recomputed only when the map's picture, the area or the
// panel's own settings changed, and rangeSelected is sent only when the range
// changed, so a caller may feed the panel from its own paint code; a caller
// feeds it only while it is visible, and again when it is shown.
class Stats : public QFrame, public Ui::Stats
{
    Q_OBJECT

public:
    explicit Stats(QWidget *parent = nullptr);
    ~Stats() override;

    // The statistics and the committed range (rangeLo, rangeHi).
    const MapStatistics &statistics() const { return m_stats; }
    const Analyzed2DRes *map() const { return m_map; }
    double cursorValue() const { return m_cursorValue; }
    // Puts the two markers at data values; nothing is committed.
    void setMarkers(double lo, double hi);

public slots:
    // Both passes over the area, then the markers are committed. Nothing for
    // a null map; nothing again while map, area and settings stay the same.
    void calcStatistics(Analyzed2DRes *map, const AnalyzeCond &cond);
    void commitSelection();
    void draw(QPainter *p);
    void mousePressed();
    void mouseMoved();
    void mouseReleased();
    // The cursor of the image view moved to image point (x, y).
    void pointedAt(double x, double y);
    void toggledShowOverImage(bool f);
    // Writes the count into "Bins"; no whole number, a count below 1 and
    // more than maxHistogramBins are refused (ValueGate), and "Bins" keeps
    // the count in force. A count taken is in use at once.
    void setBins(int bins);
    void setBins(const QString &count);
    void setOverImage(bool f);
    void setCalcInSelectedRegion(bool f);

signals:
    // The committed range changed, or "Show Over Image" was toggled.
    void rangeSelected();
    // The panel came on screen: its statistics are due (none are taken while
    // it is closed).
    void shown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What the last statistics were computed from.
    struct Inputs
    {
        const Analyzed2DRes *map = nullptr;
        qint64 picture = 0;
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0, xw = 0, yw = 0, xStep = 0, yStep = 0;
        int bins = 0;
        MapStatistics::Filter filter;
        bool operator==(const Inputs &o) const;
    };
    Inputs inputsOf(const Analyzed2DRes *map, const AnalyzeCond &cond) const;
    // A count typed into "Bins" is offered when the field is left.
    void binsEdited();
    int acceptedBins() const;
    void showFields();
    void showCursorFields();

    ChCoord *coord = nullptr;
    MouseC *mouse = nullptr;
    QPen dashPen;
    QPointer<Analyzed2DRes> m_map;
    AnalyzeCond cond;
    double m_cursorValue = 0;
    MapStatistics m_stats;
    double *dragged = nullptr;
    std::optional<Inputs> m_last;
    // Holds the last text of "Bins" that was taken; the field's text is read
    // meanwhile, while it gives a count that is not refused.
    ValueGate *m_binsGate = nullptr;
};
