#pragma once

#include "core/savefile.h"
#include "render/chcoord.h"
#include "render/plotrange.h"
#include "spectrum/fft.h"
#include "spectrum/xafsspectrum.h"

#include "ui_Spektrane.h"

#include <QByteArray>
#include <QFrame>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFileDialog;
class QPainter;

// An element edge the plot marks: a line at its energy (eV) with its name,
// such as "Fe-K", beside it.
struct EdgeMark
{
    QString name;
    double eng = 0;
};
// Gives the edges to mark; asked at every paint, so that edits of the rows
// that own them show at once.
using EdgeMarkSource = std::function<QList<EdgeMark>()>;

// The spectrum plot panel: draws a target spectrum with its background lines,
// a standard and any number of reference spectra, measured or normalised, with
// the edge, the energy of the shown image and element edges marked, in a framed
// grid with tick labels; or the raw box sums, or their Fourier magnitudes.
// The check boxes of the form are read at every paint, and a switch repaints
// the plot at once. GUI thread only.
class Spektrane : public QFrame, public Ui_Spektrane
{
    Q_OBJECT

public:
    explicit Spektrane(QWidget* parent = nullptr);
    ~Spektrane() override;

    // Shows a copy of s; the x range follows it while xRangeFlag is set.
    // Returns the edge energy of s less that of the standard; nothing while
    // there is no standard or s has no points (no edge to take).
    std::optional<double> setTargetSpectrum(const XafsSpectrum& s);
    void setRawSpectrum(const Spectrum& s);
    // Draws s as a reference. Not owned: the caller keeps it alive as long as
    // this panel.
    void addSpectrum(XafsSpectrum* s);
    // While xRangeFlag is set: the full and current x range := the target's
    // energy span. No repaint.
    void resetXRange();

    const XafsSpectrum& target() const { return m_target; }
    // The target shown is not the one the cursor and the settings in force
    // give, for the reason told: saves and sends are refused with it until
    // the next setTargetSpectrum.
    void holdBackTarget(const QString& why) { m_heldBack = why; }
    const Spectrum& rawSpectrum() const { return m_raw; }
    // The target, the standard, then every added spectrum.
    const QList<const XafsSpectrum*>& allSpectra() const { return m_all; }
    PlotRange currentXRange() const { return m_current; }
    PlotRange fullXRange() const { return m_full; }
    // The mapping of the last paint or mouse event.
    const ChCoord& plotCoord() const { return m_coord; }
    // The save dialog, made on first use.
    QFileDialog* saveDialog();

    // Index of the point whose stored energy is nearest to c (by the midpoints
    // between neighbours); -1 without points.
    static qsizetype pointIndexAt(const Spectrum& s, double c);
    // The text line under the plot: edge jump, edge energy and the warnings.
    static QString edgeMessage(const XafsSpectrum& s);
    // Name of a saved spectrum: base with "-" and the tag, suffix "dat".
    static QString spectrumFileName(const QString& base, const QString& tag);

    // Written by the owners.
    XafsSpectrum standard;                        // drawn under the target; empty unless filled
    QList<QPen> pens;                             // pen i draws reference i; plotColor(i) without one
    double energyMarker = -1;                     // energy of the shown image; marked when above 0
    EdgeMarkSource elemRows;                      // element edges to mark, read at every paint; unset: none
    bool xRangeFlag = true;                       // a new target resets the x range
    // The picture saved with the spectra under the base name given: its file
    // name and bytes (none when there is no picture to make), which join the
    // spectra's set. Unset, the owner is asked with saveScreenAs instead.
    std::function<WholeFile(const QString& base)> screenPicture;

public slots:
    void draw(QPainter* p);
    void onMouseMoved();
    void onWheelMoved();
    void resetXScale();
    // Repaints the plot and emits updated(); hides QWidget::update on purpose.
    void update();
    // Saves the target (shift subtracted), the standard, every reference and
    // the screenPicture under names built from fname and the current
    // position, as one set: all are replaced or none. True when they were
    // written; otherwise notSaved names them, once. A target without a point
    // (a position past the images), or one held back, is refused: nothing
    // is written.
    bool saveData(const QString& fname);
    void setNormalize(bool f);
    void setEnergyCorrection(bool f);
    // Sends the target to the peers; a target without a point, or one held
    // back, is refused with notSent.
    void toStars();
    void currentPosition(int ix, int iy, int hw, int vw);

signals:
    void updated();
    void saveScreenAs(const QString& fname);
    void savedXafsData(const QString& fname);
    // The screenPicture saved with the spectra was written under fname.
    void savedScreen(const QString& fname);
    // Why: the member of the set in the way, and what stood in its way.
    void notSaved(const QStringList& files, const QString& why);
    void sendXafsDataToStars(const QByteArray& data);
    void notSent(const QString& why);

private:
    // Why the target at the current position cannot be saved or sent; empty
    // when it can.
    QString noSpectrumHere() const;
    using Line = std::vector<QPoint>;

    void setPlotArea();
    bool plotAreaIsEmpty() const;
    void setRealX(PlotRange r);
    void setRealY(PlotRange r);
    void addPoint(Line& line, double x, double y);
    void drawLine(QPainter* p, Line& line, const QPen& pen);
    void drawVertical(QPainter* p, double x);
    void clipToPlotArea(QPainter* p, bool on);
    QPen referencePen(qsizetype i) const;

    void setTargetRanges(bool normalized);
    void drawNormalized(QPainter* p, bool eCorrect);
    void drawMeasured(QPainter* p, bool eCorrect);
    void drawBackgroundLines(QPainter* p, const XafsSpectrum& s, const QPen& dashed);
    void drawMarkers(QPainter* p);
    void drawFrameAndGrid(QPainter* p);
    void drawElementNames(QPainter* p);
    // Sets the ranges of the raw or Fourier view and returns the values to draw.
    const double* setRawRanges(int& count);
    void drawRaw(QPainter* p, const double* values, int count);

    ChCoord m_coord;
    Spectrum m_raw;
    XafsSpectrum m_target;
    QString m_heldBack; // why the target is out of date; empty when it is not
    PlotRange m_current;
    PlotRange m_full;
    QList<XafsSpectrum*> m_others;
    QList<const XafsSpectrum*> m_all;
    FFT m_fft;
    std::vector<double> m_rawValues;
    std::unique_ptr<QFileDialog> m_saveDialog;
    int m_ix = 0;
    int m_iy = 0;
    int m_hw = 0;
    int m_vw = 0;
    // Reused across paints, so a paint allocates nothing per point.
    Line m_curve;
    Line m_preLine;
    Line m_postLine;
};
