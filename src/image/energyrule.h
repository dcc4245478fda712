#pragma once

#include "core/chosenfile.h"
#include "spectrum/units.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

// A pattern for names, compiled once where it is set: the rule is copied for
// every image and into loaders, and the copies share the compiled expression,
// which is safe to match from several threads at once. Each match is bounded
// (nameMatchLimit): one the engine gives up on is no match, like one that
// finds nothing, and an invalid pattern matches nothing, without a warning.
class NamePattern
{
public:
    NamePattern() = default;
    // Implicit, so that a rule's pattern is set from its text.
    NamePattern(const QString &text);

    const QString &text() const { return m_text; }
    // The first match in `name`, or none.
    QRegularExpressionMatch match(const QString &name) const;

private:
    QString m_text;
    QRegularExpression m_expression;
};

// How many steps the expression engine may take over one file name before
// it gives up on it. The patterns offered need some hundreds over a name of
// 255 characters, loose ones (`(\d|_)+eV`) some
// ten thousands; a pattern that would try every split of a name
// (`(\w+\s?)*$`) gives up after about 0.3 ms (some ms where the engine
// interprets the pattern rather than running it as machine code).
inline constexpr int nameMatchLimit = 100000;

// How the images of a series get their X-ray energy: the settings of the
// energy-of-files window as plain values. Every energy is in eV and finite.
struct EnergyRule
{
    enum Method { ByName, ByNumber, ByRefFile };
    // Index of the unit box; any other value counts as "no unit".
    enum Unit { EV = 0, KeV = 1, Deg = 2 };

    Method method = ByName;

    // From the file name: the first match of the pattern in the file's name
    // (its folder left out), read as a number, times the factor (factors of 0
    // or below count as 1). A name without a match that reads as a number
    // takes its position instead.
    NamePattern pattern;
    double factor = 1;

    // From the position in the series: image i is at start + delta * i, or, even
    // in angle, at the i-th of `steps` equal angle steps from start to end.
    double start = 8000;
    double delta = 1;
    double end = 9000;
    int steps = 1000;
    int unit = EV;
    bool evenInEnergy = false;

    // From a reference list of energies, one per image.
    QList<double> refEnergies;
    bool correspondFromEnd = true;

    double d = Units::defaultD;

    // Energy of image i (from 0) of a series of n images; `name` is the
    // file's path.
    double energyOfFile(const QString &name, int i, int n) const;

    double energyByName(const QString &name, int i) const;
    // The rule reads names and this one gives no number: its energy is its
    // position, which is seldom what was meant.
    bool placeIsEnergy(const QString &name) const;
    double energyByNumber(int i) const;
    double energyFromRef(int i, int n) const;
    // The number the pattern finds in the name of the file at `path`; none
    // when it finds nothing, or what it finds reads as no number (no digits,
    // or two points).
    std::optional<double> numberInName(const QString &path) const;

    // The fields of the by-number method follow each other: editing the start
    // or the step moves the end, editing the end or the number of steps
    // changes the step.
    double endOfSteps() const { return start + delta * steps; }
    // False, leaving `result` alone, when there are no steps to divide by.
    bool deltaOfRange(double *result) const;
};

// The patterns offered for names, the first being the default.
const QStringList &presetEnergyPatterns();

// Factor that goes with a pattern: 1000 for numbers in keV, else 1.
double patternFactor(const QString &pattern);

// A pattern for names is matched against every file of every load: one that
// is no valid expression, or longer than any name needs, is refused where it
// is set. Why a pattern is refused, in words for the user; empty when it may
// be used.
inline constexpr qsizetype maxEnergyPatternLength = 1000;
QString energyPatternFault(const QString &pattern);

// Reads a reference file of monochromator angles, one per image, into energies
// with lattice spacing d. A first item "9809" marks the layout whose data
// follow the "Offset" line, with the angle in the second column; otherwise the
// angle is the first column, and a first line that reads as an angle is the
// first angle (a list without a header), any other a header. "#" lines, blank
// lines and lines without a number there are skipped, and so are lines whose
// angle gives no finite energy (an angle of 0), which are counted into
// *noEnergy; a line too long for the format ends the reading, the angles
// before it kept. False, leaving `energies` alone, when the file cannot be
// opened. What the file gave goes into *yield: its usable entries are the
// angles that give a finite energy, and `energies` holds just those.
bool readRefAngleFile(const QString &fname, double d, QList<double> *energies, FileYield *yield = nullptr,
                      qsizetype *noEnergy = nullptr);
