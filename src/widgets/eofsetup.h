#pragma once

#include "core/chosenfile.h"
#include "image/energyrule.h"
#include "spectrum/units.h"
#include "ui_engoffilessetup.h"

#include <QFrame>

#include <memory>

class _FileDialog;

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

    // With the reference file in force: for a series of n images, the
    // reference's shortfall in words (it lists fewer energies than images,
    // so that images share its first or last one); empty when it has enough
    // or another rule is in force.
    QString refShortfall(int n) const;

    // Appends a pattern to the list and makes it current.
    void addPattern(const QString &pattern);

    // Used by the command executor, directly and through the file panel.
    // The pattern for names, set without applying it (the factor and the
    // list stay); a pattern that cannot be used is refused with a notice,
    // and the one in force stays.
    void setPattern(const QString &pattern);
    void setFactor(double factor);
    void setStart(double start);
    void setDelta(double delta);
    void setEnd(double end);
    void setNumOfPoints(int n);
    // Chooses and reads the reference file; an empty name only empties the
    // shown name. A file that gives no energies leaves the rule and the
    // reference as they were.
    void setRefFile(const QString &name);

signals:
    // A reference file that gave no energies, in words for the user.
    void notice(const QString &text);

private slots:
    void newStart();
    void newDelta();
    void newEnd();
    void newNumOfPoints();
    void newPattern();
    void newPatternSelected(const QString &pattern);
    // Reads the reference file; one that gives no energies is not taken
    // (false), and the reference read before stays.
    bool refFileSelected(const QString &fname);

private:
    EnergyRule::Method method() const;
    // The pattern of the field when it may be used, else the last one taken;
    // compiled once for each text, not for each image.
    const NamePattern &patternInForce() const;
    // Takes a pattern into the field and into force; one that cannot be used
    // is refused with a notice (false), and the field shows the one in force.
    bool takePattern(const QString &pattern);
    void updateEnd();
    void updateDelta();

    Units m_units;
    NamePattern m_pattern; // the last pattern taken
    mutable QString m_checkedText;
    mutable bool m_checkedUsable = false;
    mutable NamePattern m_checkedPattern; // m_checkedText, when usable
    QList<double> m_refEnergies;
    std::unique_ptr<_FileDialog> m_refFileDialog;
};
