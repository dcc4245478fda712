#pragma once

#include "analysis/analysisvalues.h"
#include "spectrum/xafsspectrum.h"

#include "ui_lcfreference.h"

#include <QFrame>
#include <QList>

class Analyzed2DRes;

// One reference row of the linear-combination fits. The row is its own
// reference spectrum: the file chosen in its selector, read and normalised
// with straight or Victoreen background lines and placed by its energy shift
// dE (kept both as the spectrum's energy shift and as its energy offset). It
// shows the reference's edge jump and energy, the fraction and amount the last
// single-spectrum fit found for it, and owns its two result maps. GUI thread.
class LCFReference : public QFrame, public Ui_LCFReference, public XafsSpectrum
{
    Q_OBJECT

public:
    explicit LCFReference(QWidget *parent = nullptr);
    ~LCFReference() override;

    // The row takes part in fits: its use box is checked, a file was chosen in
    // its selector and the spectrum holds points (a cleared file leaves none).
    bool takesPart() const;
    // The row as a fit request carries it.
    LCFRefInput refInput() const;

    // "R" := the fraction in percent ("%5.2f"); keeps it in `fraction`.
    void setRatio(double f);
    // "T" := the amount, six significant digits.
    void setTValue(double v);

    // The background switch of setStd: on for an empty text, "VIC" in any
    // case, or a decimal integer above 0 that fits in 32 bits.
    static bool isVictoreenArg(const QString &isVic);

    // The fraction last shown in "R" (hides the spectrum's own fraction of the
    // edge jump, which the row keeps as XafsSpectrum::fraction).
    double fraction = 0;
    // Owned: 0 "LCF Ref 1", the amounts (dMut map); 1 "LCF Ref 2", the fractions (ratio map).
    QList<Analyzed2DRes *> maps;

public slots:
    void newFile(const QString &fname);
    void toggledIsVictreen(bool f);
    void editedDeltaE();
    // As a command sets the row; a dE that is no finite number is refused
    // with a notice (the row's window title names it) and the one in force
    // stays, while the rest is set.
    void setStd(bool use, const QString &dE, const QString &fname, const QString &isVic);
    void setStd(bool use, double dE, const QString &fname, const QString &isVic);

signals:
    // The reference changed: loaded or cleared.
    void newFileSelected();
    void newDeltaE();
    // The chosen file gave nothing (FileYield), `why` in words for the user;
    // the row keeps the reference it had, if any.
    void fileUnusable(const QString &fname, const QString &why);
    // The chosen file did not read in full, in words for the user.
    void notice(const QString &text);

private slots:
    void clearedFile();

private:
    int fitMode() const;
    void setDeltaE(double dE);
    // No points and no curves; the row's dE stays in force.
    void emptySpectrum();
};
