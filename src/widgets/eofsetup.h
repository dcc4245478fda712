#pragma once

#include "core/chosenfile.h"
#include "image/energyrule.h"
#include "spectrum/units.h"
#include "ui_engoffilessetup.h"

#include <QFrame>

#include <memory>

class _FileDialog;
class ValueGate;

// The energy-of-files window of one image series: how every image gets its
// X-ray energy (from the file name, from its position in the series, or from
// a reference file of angles). The settings live in the form's fields and are
// read afresh for every image; the rules themselves are EnergyRule's. The
// form's widgets are open to the file panel and the command executor.
class EOFSetup : public QFrame, public Ui::EngOfFilesSetup
{
    Q_OBJECT

public:
    explicit EOFSetup(QWidget *parent = nullptr);
    ~EOFSetup() override;

    // Energy in eV of image i (from 0) of a series of n images named `name`,
    // by the settings of this moment.
    double energyOfFile(const QString &name, int i, int n) const;

    // The settings of this moment as values.
    EnergyRule rule() const;

    const QList<double> &refEnergies() const { return m_refEnergies; }
    const Units &units() const { return m_units; }
    _FileDialog *refFileDialog() const { return m_refFileDialog.get(); }

    // With the reference file in force: for a series of n images, a count of
    // energies other than n in words (fewer: images share its first or last
    // one; more: which of them are used); empty when it lists n or another
    // rule is in force.
    QString refCountNotice(int n) const;

    // Appends a pattern to the list and makes it current.
    void addPattern(const QString &pattern);

    // Used by the command executor, directly and through the file panel.
    // The pattern for names, taken as a typed one is: it sets the factor
    // (1000 for a keV pattern, else 1) and is chosen in the list. A pattern
    // that cannot be used is refused with a notice, and the one in force
    // and the factor stay.
    void setPattern(const QString &pattern);
    // The numbers, as a command gives them or as numbers. Each goes through
    // the gate of its field (ValueGate): a value that gives no energies is
    // refused with a notice, and the one in force stays. Refused are texts
    // that are no finite number, a factor of 0 or below, a Delta of 0, an End
    // at Start (a range of no width), and a Num that is no whole number of at
    // least 1.
    void setFactor(const QString &factor);
    void setStart(const QString &start);
    void setDelta(const QString &delta);
    void setEnd(const QString &end);
    void setNumOfPoints(const QString &n);
    void setFactor(double factor);
    void setStart(double start);
    void setDelta(double delta);
    void setEnd(double end);
    void setNumOfPoints(int n);
    // The unit by its index in "Sel. Unit"; an index that no unit has (below
    // 0 or beyond the units), or no whole number, is refused with a notice.
    void setDisplayUnit(const QString &index);
    // Chooses and reads the reference file; an empty name only empties the
    // shown name. A file that gives no energies leaves the rule and the
    // reference as they were.
    void setRefFile(const QString &name);

private slots:
    void newStart();
    void newDelta();
    void newEnd();
    void newNumOfPoints();
    void newFactor();
    void newPattern();
    void newPatternSelected(const QString &pattern);
    // Reads the reference file; one that gives no energies is not taken
    // (false), and the reference read before stays.
    bool refFileSelected(const QString &fname);

signals:
    // A reference file read only up to a line too long for it, in words for
    // the user.
    void notice(const QString &text);

private:
    EnergyRule::Method method() const;
    // The pattern of the field when it may be used, else the last one taken;
    // compiled once for each text, not for each image.
    const NamePattern &patternInForce() const;
    // Takes a pattern into the field and into force with its factor, and
    // chooses it in the list; one that cannot be used is refused with a
    // notice (false), and the field shows the one in force.
    bool takePattern(const QString &pattern);
    // The gates of the fields, made with the window; `where` names the window.
    void makeGates();
    // A number typed into a field or given by a command: judged by the
    // field's gate, and shown in the field's notation when taken.
    static bool offerNumber(ValueGate *gate, const QString &asked);
    void updateEnd();
    void updateDelta();

    Units m_units;
    ValueGate *m_patternGate = nullptr;
    ValueGate *m_factorGate = nullptr;
    ValueGate *m_startGate = nullptr;
    ValueGate *m_deltaGate = nullptr;
    ValueGate *m_endGate = nullptr;
    ValueGate *m_stepsGate = nullptr;
    ValueGate *m_unitGate = nullptr;
    ValueGate *m_refGate = nullptr;
    mutable NamePattern m_pattern; // the gate's pattern in force, compiled
    mutable QString m_checkedText;
    mutable bool m_checkedUsable = false;
    mutable NamePattern m_checkedPattern; // m_checkedText, when usable
    QList<double> m_refEnergies;
    std::unique_ptr<_FileDialog> m_refFileDialog;
};
