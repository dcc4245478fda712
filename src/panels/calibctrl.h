#pragma once

#include "spectrum/xafsspectrum.h"
#include "ui_calibctrl.h"

#include <QButtonGroup>
#include <QFrame>
#include <QString>

#include <memory>

class EShiftMapDialog;

// The calibration panel: the standard spectrum and its file, the crystal, the
// method and its search parameters, the background forms of the bin spectra
// and of the standard, start and stop of a run with its progress, the
// statistics and properties of the energy-shift map, and saving and loading
// that map. The run and the map files live in the main window, which reads
// the settings from the form's widgets when it needs them and writes the
// statistics and properties back into them.
class CalibCtrl : public QFrame, public Ui::CalibCtrl
{
    Q_OBJECT

public:
    explicit CalibCtrl(QWidget *parent = nullptr);
    ~CalibCtrl() override;

    // The standard last read and normalised; null before one was read.
    const XafsSpectrum *standard() const { return m_standard.get(); }
    // The selected crystal's d-spacing, angstrom.
    double crystalD() const;
    // "EdgeEeV" as a number; 0 when it is none.
    double edgeEV() const;
    // The search's "DEw", "DEs" and "MinDEs" in force (a text typed and not
    // yet taken counts once it could be taken).
    double searchRange() const;
    double searchStep() const;
    double minSearchStep() const;

    EShiftMapDialog *saveDialog() const { return m_saveDialog.get(); }
    EShiftMapDialog *loadDialog() const { return m_loadDialog.get(); }

    // The progress text: one decimal, right-aligned in five places.
    static QString progressText(double p);

signals:
    void newStdFileLoaded();
    // The chosen standard file gave nothing (FileYield), `why` in words for
    // the user; the panel keeps the standard it had.
    void stdFileUnusable(const QString &fname, const QString &why);
    // A standard was taken from a file that did not read in full, in words
    // for the user.
    void notice(const QString &text);
    void execCalibration();
    void saveEMap(const QString &fname);
    void loadEMap(const QString &fname);
    void clearMap();

public slots:
    // Reads the standard from fname and normalises it with the "Std." form.
    void newFile(const QString &fname);
    // Normalises the standard again with the chosen form and hands it over.
    void stdBGToggled(bool f);
    // Takes fname through the standard's selector, as if it had been picked.
    void loadStd(const QString &fname);
    void setEdgeEV(const QString &eV);
    void loadEShiftMap(const QString &fname);
    void progress(double p);

private:
    int stdFitMode() const;
    // Normalises the held standard, shows its edge and hands it over.
    void takeStandard();

    std::unique_ptr<XafsSpectrum> m_standard;
    QButtonGroup m_typeGroup;
    std::unique_ptr<EShiftMapDialog> m_saveDialog;
    std::unique_ptr<EShiftMapDialog> m_loadDialog;
};
