#pragma once

#include "spectrum/spectrum.h"
#include "spectrum/victline.h"

#include "core/chosenfile.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>

// The element and absorption edge expected in a spectrum. When in use, it
// confines the edge search to [edgeEV + preEnd, edgeEV + postStart] and enables
// the out-of-range and noise checks of the normalisation.
struct SuggestElm {
    bool use = false;
    int z = 29;                 // atomic number
    int edge = 0;               // 0 K, 1 L1, 2 L2, 3 L3
    double edgeEV = 8984.36029; // edge energy E0, eV
    double preEnd = -20;        // end of the pre-edge region relative to E0, eV
    double postStart = 20;      // start of the post-edge region relative to E0, eV
    double thJumpSigma = 1.0;   // the jump must reach this many line residuals
};
Q_DECLARE_METATYPE(SuggestElm)

// An absorption spectrum mu*t(E) (the points of the Spectrum base) with its
// background lines, edge energy midx, edge jump dMut and normalised curves.
// A value type: copies share their point lists until written, so it travels
// cheaply by value in queued signals.
class XafsSpectrum : public Spectrum
{
public:
    enum FileFormat { AngleFormat = 0, PlainText = 1 };

    XafsSpectrum() = default;
    // Copies s and normalises it at once with the given fit modes.
    XafsSpectrum(const Spectrum &s, const QString &name, int preMode, int postMode, double eShift,
                 const SuggestElm &sElm);

    // Smooths, finds the edge, fits both lines with the given modes (0 Victoreen,
    // 1 straight), sets midx, dMut and fraction 0.5, rebuilds the four curves and
    // the flags. The stored preMode and postMode are not changed. No points: no change.
    void normalize(int preFitMode, int postFitMode);
    // Fits the pre-edge line up to estimate + preWindowEnd and the post-edge line
    // from estimate + postWindowStart, then builds their transitions; true when
    // both fits succeeded.
    bool fitLines(double estimate, int preFitMode, int postFitMode);
    // The energy at which the smoothed spectrum rises, most steeply, through
    // pre + r * (post - pre). Without such a crossing: the edge estimate of the
    // step search (or E0 when the suggestion applies to it).
    double edgeEnergyAtFraction(double r) const;
    // The same crossing; nothing where the spectrum has none.
    std::optional<double> crossingAtFraction(double r) const;

    // What a spectrum file held that did not read as it stands, and what it
    // gave as a chosen file.
    struct ReadDefects {
        int notNumbers = 0; // data lines with an item that is no number: no points
        int shortLines = 0; // angle-format data lines with fewer than 5 items, left out
        int loneItems = 0;  // plain-text data lines holding one number only, left out
        int notFinite = 0;  // data lines with a number that is not finite (inf, nan): no points
        int noEnergy = 0;   // angle-format data lines whose angle gives no positive finite energy: no points
        int longLines = 0;  // 1 when a line beyond the length a text reader takes ended the reading
        // Usable entries: data lines whose energy and value (angle, I0 and I1
        // in the angle format) all read as finite numbers.
        FileYield yield;

        bool any() const
        {
            return notNumbers > 0 || shortLines > 0 || loneItems > 0 || notFinite > 0 || noEnergy > 0 || longLines > 0;
        }
    };

    // Reads the angle format (first line beginning "9809") or plain two-column text into the points; false
    // when the file cannot be read or holds no data. A data line gives a point only when its numbers are
    // finite and, in the angle format, its angle gives a positive energy. The points, and i0 and i1 beside
    // them, come in ascending energy whatever the file's order, equal energies in file order; rowI0 keeps
    // the file's order. The lines that did not read in full, and what the file gave, go into *defects.
    bool readFile(const QString &fileName, ReadDefects *defects = nullptr);
    // readFile for a file the user or a command chose: false, with no
    // points, when it gives nothing (FileYield): it cannot be read, it is
    // empty or no text, or no line of it reads as a point.
    bool readChosenFile(const QString &fileName, ReadDefects *defects = nullptr);
    // readFile, then normalize with the stored modes.
    bool readAndNormalize(const QString &fileName, ReadDefects *defects = nullptr);
    // Appends the spectrum text (header block and one row per point) to `out`.
    void writeData(QByteArray &out, bool subtractShift) const;
    // Writes the text of writeData to the file; false when it could not be
    // written, and a file already under the name is then left as it was.
    bool save(const QString &fileName, bool subtractShift) const;

    // The shift in eV by which this spectrum's normalised curve best matches the
    // reference's (highest normalised correlation), searched in stages of shrinking
    // step around the difference of the edge energies. Both must be normalised.
    // 0 when step is below minStep, any argument is unusable, or no candidate
    // shift leaves anything to compare (the two ranges never meet).
    double findEnergyShift(const XafsSpectrum &ref, double range, double step, double minStep) const;

    // The normalisation found an acceptable edge: a jump above 0 that does not
    // stay below the scatter of both background lines about their fits (with
    // the suggestion in use, below thJumpSigma times it) and, with the
    // suggestion, lies within its window.
    bool showsEdge() const;

    int fileFormat = PlainText;
    QString name = QStringLiteral("No Name");
    SuggestElm sElm;
    VictLine pre;
    VictLine post;
    int preMode = VictLine::Straight;
    int postMode = VictLine::Straight;
    double preWindowEnd = -10;
    double postWindowStart = 10;
    Spectrum i0;
    Spectrum i1;
    // The I0 of every data line of an angle-format file, in file order, NaN
    // where the line gives none: a total-I0 file pairs its lines with images
    // by their place, so a line left out of the curve must keep its place.
    QList<double> rowI0;
    Spectrum normalized;      // (mu - pre) / (post - pre)
    Spectrum postJump;        // (mu - post) / dMut
    Spectrum postLocal;       // (mu - post) / (post - pre)
    Spectrum postJumpPlusOne; // (mu - post) / dMut + 1
    double eShift = 0;
    bool outOfRange = false;
    bool noisy = false;
    double midx = 0;
    double dMut = 0;
    double fraction = 0;

private:
    double edgeEstimate() const;
    bool levelCrossing(double r, double &energy) const;
    void buildCurves();
    // Nothing where the two curves have nothing to compare at this shift.
    std::optional<double> correlationAt(const XafsSpectrum &ref, double shift) const;
};
Q_DECLARE_METATYPE(XafsSpectrum)

// One sentence for the user on the lines of spectrum file fname that did not
// read in full; empty when there were none.
QString spectrumReadNotice(const QString &fname, const XafsSpectrum::ReadDefects &defects);
// Why spectrum file `shown` gave nothing, for a notice that it was not taken.
QString spectrumGivesNothingWhy(const QString &shown, const XafsSpectrum::ReadDefects &defects);

// Registers "XafsSpectrum" and "SuggestElm" for queued connections.
void registerSpectrumMetaTypes();
