#pragma once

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

    // Appends a pattern to the list and makes it current.
    void addPattern(const QString &pattern);

    // Used by the command executor, directly and through the file panel.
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
    void updateEnd();
    void updateDelta();

    Units m_units;
    QList<double> m_refEnergies;
    std::unique_ptr<_FileDialog> m_refFileDialog;
};
