#pragma once

#include "analysis/analyzecond.h"
#include "spectrum/quadsurffit.h"

#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include <limits>
#include <optional>
#include <span>
#include <vector>

class QTextStream;

// A range of values: lo maps to the bottom of a colour scale or to sample 0,
// hi to the top or to 65535.
struct MapRange
{
    double lo = 0;
    double hi = 1;
};

// 16-bit samples of a map for a grayscale TIFF of width x height, row-major.
// Empty when the map has no values.
struct MapSamples
{
    int width = 0;
    int height = 0;
    std::vector<quint16> samples;
    // How many of the samples stand for a value outside the range, or for no
    // number: they hold the range's nearer end, or 0. Pixels that hold no
    // value are not counted.
    qint64 clipped = 0;

    bool isNull() const { return samples.empty(); }
};

// One named map of doubles over the image grid: the result of one analysis
// kind over an area, the energy-shift map, the Sum Up image or a processed map.
// Besides the values it keeps their range, a processed copy made by two
// deglitch filters, the 8-bit picture through which it is shown, a fixed colour
// scale, and a least-squares quadratic surface fitted to the values written.
//
// Values are tiled: setData fills the whole window of a grid point, clipped at
// the map border. The map is shown and exported over its display range: the
// fixed scale when that is on, else the processed range when the processed
// copy is shown, else the data range.
//
// GUI thread only.
class Analyzed2DRes : public QObject
{
    Q_OBJECT

public:
    explicit Analyzed2DRes(const QString& name = QString());
    ~Analyzed2DRes() override;

    int no() const { return m_no; }
    const QString& name() const { return m_name; }
    // Renames the map (its object name follows); nothing else changes.
    void setName(const QString& name);
    // The grid of the map: its width and height are the map's size.
    const AnalyzeCond& cond() const { return m_cond; }
    int width() const { return m_cond.width; }
    int height() const { return m_cond.height; }

    // An image has been generated from the present buffers.
    bool hasData() const { return m_hasData; }
    // The current picture, one gray byte per pixel with rows padded to 4
    // bytes; null before the first genImg and for a map of size 0. The pointer
    // stays valid as long as the map; its picture changes with every genImg.
    const QImage* img() const { return m_image.isNull() ? nullptr : &m_image; }

    // The values and the processed values, row-major (index y * width + x);
    // empty when the map has size 0.
    std::span<const double> data() const { return m_data; }
    std::span<const double> procData() const { return m_procData; }
    // The value at a pixel; 0 outside the map.
    double valueAt(int x, int y) const { return at(m_data, x, y); }
    double procValueAt(int x, int y) const { return at(m_procData, x, y); }
    // A value was recorded at the pixel (setData or a copy). Pixels no window
    // of a run reached, and those set as undefined (setDataOutsideRange), hold
    // 0 but no value: counts, extremes, sums and scales leave them out.
    bool holdsValueAt(int x, int y) const;
    // Pixels that hold a value, row-major like data(); empty for size 0.
    std::span<const quint8> recorded() const { return m_recorded; }
    // How many windows of the map's own grid hold a value at their centre:
    // what its files hold besides the zeros they write for the others
    // (windows not computed yet, without a result, or centred off the map).
    qint64 windowsHoldingValues() const;

    double dataMin() const { return m_dataMin; }
    double dataMax() const { return m_dataMax; }
    double procMin() const { return m_procMin; }
    double procMax() const { return m_procMax; }
    double scaleMin() const { return m_scaleMin; }
    double scaleMax() const { return m_scaleMax; }
    bool fixedScale() const { return m_fixedScale; }
    bool useUpperLimit() const { return m_useUpperLimit; }
    double upperLimit() const { return m_upperLimit; }
    double deglitchF() const { return m_deglitchF; }
    double deglitchR() const { return m_deglitchR; }
    bool showProc() const { return m_showProc; }
    QImage::Format imageFormat() const { return m_imageFormat; }

    // The range through which the map is shown and coloured.
    MapRange displayRange() const;

    // Least-squares sums of the points written; after each genImg its
    // coefficients c0..c5 are a..f of a x^2 + b y^2 + c x y + d x + e y + f.
    const QuadSurfFit& surfFit() const { return m_surfFit; }
    // The fitted surface holds for the values written: the last genImg solved
    // it and no value was written, copied or cleared since. A failed solve
    // leaves coefficients of other data (or zeros), which stand for nothing.
    bool surfaceFitted() const { return m_surfaceFitted; }
    // The fitted surface at (x, y); nothing while surfaceFitted() is false.
    std::optional<double> surfaceAt(double x, double y) const;

    // Changes whenever the map is made anew (allocate, and so clear,
    // setAnalyzeCond and every load) or copied over: a writer that noted it
    // knows whether the map it writes into is still the one it began.
    quint64 serial() const { return m_serial; }

    // Takes a copy of the grid (current window included) and allocates.
    void setAnalyzeCond(const AnalyzeCond& c);
    // Drops the picture and the buffers, then allocates zeroed buffers of the
    // grid's size; resets the ranges, the has-data flag and the surface sums.
    // Name, number, scale, limit, deglitch conditions and showProc are kept.
    void allocate();

    // What a map of width x height takes: its values, its processed copy and
    // its picture in the larger of the two colour modes. Held at the largest
    // qint64 for sizes beyond what memory holds.
    static qint64 bytesFor(int width, int height);
    // What its buffers and its picture hold now: what making it anew (or
    // copying another over it) gives back before the new buffers are made.
    qint64 heldBytes() const;

    // Deep copy of another map's grid, settings, values and picture; the
    // surface sums and the upper limit are not copied. A map without a
    // generated picture is copied with zeroed buffers of its size.
    void copyFrom(const Analyzed2DRes* other);

    // Writes the map's values, one per window of its grid, as a text file.
    // Returns the name of the file written, or an empty text when it cannot
    // be opened or written (or there is no map); `why` (if given) then says
    // what stood in the way of the file.
    static QString saveAsText(const Analyzed2DRes* map, const QFileInfo& fileInfo, bool csv, bool xyz,
                              QString* why = nullptr);
    // The nine header lines of the text file.
    void writeTextHeader(QTextStream& out, bool csv, bool xyz) const;

    // 16-bit samples of the shown values over (scaleMin, scaleMax) when
    // fixedScale, else over the processed or data range. As analysed: one
    // sample per window in walk order (windowsPerRow x windowRows); else one
    // per pixel. Null when the map has no values.
    MapSamples tiffDataForSave(bool fixedScale, double scaleMin, double scaleMax, bool asAnalyzed) const;
    // The samples tiffDataForSave makes: one per window, or one per pixel;
    // 0 when the map has no values.
    qint64 tiffSampleCount(bool asAnalyzed) const;

public slots:
    // Empties the grid (size 0) and drops the buffers and the picture.
    void clear();
    void setNo(int no);
    // Writes t into the (2|xw| + 1) x (2|yw| + 1) window centred on (ix, iy),
    // clipped to the map, marks the window as holding values, and records t
    // in the range and the surface sums.
    void setData(int ix, int iy, int xw, int yw, double t);
    // The same without touching the range and the surface sums: for values
    // that stand for "undefined here".
    void setDataOutsideRange(int ix, int iy, int xw, int yw, double t);
    // Takes the values in place as a run over `walk` records them: every
    // window whose centre lies on the map holds values (its pixels as they
    // stand), its pixels go into the range and its centre's value into the
    // surface sums, as setData puts them; pixels outside every such window
    // are cleared to 0 and hold none. For values read back from a file, which
    // holds a number for every pixel, recorded or not.
    void keepWindowsOf(const AnalyzeCond& walk);
    // Rebuilds the picture through the current colour bar and solves the
    // surface fit.
    void genImg();
    // Replaces values that stand out from their neighbours (second
    // differences above deglitchF times the mean), writing procData.
    void deglitch();
    void setDeglitchConds(double f, double r);
    void selectProcImg(bool f);
    // Replaces values farther than limit from the mean by the mean of their
    // good neighbours (a value without one stays), writing procData.
    void deglitch2(double limit);
    void copyProc2Data();
    void setUpperLimit(bool useLimit, double limitVal);
    void setFixedScale(bool f);
    void setScale(double min, double max);

signals:
    // The picture was made anew, copied over or dropped: a view showing the
    // map draws it again without waiting for the mouse.
    void pictureChanged();

private:
    // The given fixed range when fixed, else the processed or the data range.
    MapRange rangeWith(bool fixed, const MapRange& fixedRange) const;
    // Zero-filled data and processed buffers of the grid's size, with no pixel
    // holding a value; none for size 0.
    // The old buffers go first, so that a map is never held twice.
    void zeroBuffers();
    void releaseBuffers();
    void markRecorded(int ix, int iy, int xw, int yw);
    double at(const std::vector<double>& buf, int x, int y) const;
    // The value at the current window centre of a walk; 0 outside the map.
    double centreValue(const std::vector<double>& buf, const AnalyzeCond& c) const;
    const std::vector<double>& shownBuffer() const { return m_showProc ? m_procData : m_data; }
    bool hasBuffers() const { return !m_data.empty() && !m_procData.empty(); }
    // Mean of the given neighbours (in steps of the grid) that hold a value
    // and pass `good`; `fallback` when none does.
    template <typename Good>
    double neighbourMean(const AnalyzeCond& c, std::span<const QPoint> offsets, Good good, double fallback) const;
    // Mean of the second differences across a window centre, horizontal and
    // vertical, with neighbours a step away; 0 when neither pair holds values.
    double glitchMeasure(const AnalyzeCond& c) const;
    // Walks a copy of the grid over the windows whose centre holds a value,
    // writing a debug line with the label at each row.
    template <typename Visit>
    void forEachCentreInMap(const char* label, Visit visit) const;
    // The second pass of both filters: each window's value, replaced or not,
    // fills its window of procData and the processed range.
    template <typename Replace>
    void replacePass(Replace replace);
    void updateColorBar() const;

    int m_no = 0;
    QString m_name;
    AnalyzeCond m_cond;
    bool m_hasData = false;
    QImage m_image; // owns its pixels, so copies handed out never dangle
    std::vector<double> m_data;
    std::vector<quint8> m_recorded; // 1 where m_data holds a value
    double m_dataMin = 1e300;
    double m_dataMax = -1e300;
    double m_scaleMin = 1e300;
    double m_scaleMax = -1e300;
    bool m_fixedScale = false;
    bool m_useUpperLimit = false;
    double m_upperLimit = std::numeric_limits<double>::max();
    QImage::Format m_imageFormat = QImage::Format_Grayscale8;
    double m_procMin = 0;
    double m_procMax = 1;
    std::vector<double> m_procData;
    double m_deglitchF = 2.0;
    double m_deglitchR = 0.9;
    bool m_showProc = false;
    QuadSurfFit m_surfFit;
    bool m_surfaceFitted = false;
    quint64 m_serial = 0;
};
