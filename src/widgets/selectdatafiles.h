#pragma once

#include "image/loadtiff.h"
#include "widgets/selectdatafilesadditionalsetup.h"
#include "ui_selectdatafiles.h"

#include <QFrame>

#include <memory>

class EOFSetup;
class SelectImgDialog;
class ValueGate;

// The file panel of one image series (I1 or I0): the user picks image files,
// chooses whether they replace or extend the series and sets the load options;
// the panel lists the loaded images with their energies and opens the
// energy-of-files window and the additional settings. It loads nothing
// itself: its owner runs the loader and hands every image to addFile(). The
// options live in the form's fields, which are open to the owner.
class SelectDataFiles : public QFrame, public Ui::SelectDataFiles
{
    Q_OBJECT

public:
    explicit SelectDataFiles(QWidget *parent = nullptr);
    ~SelectDataFiles() override;

    // Names the select button and the panel's windows.
    void setTitle(const QString &title);

    // Gives image i of n its energy by the rule in force, lists it and returns the energy.
    double addFile(const QString &name, int i, int n);
    // The rule in force reads energies from names, and this name gives none:
    // the file's energy is its position in the series.
    bool energyFromPlace(const QString &name) const;
    // The energy reference in force lists another count of energies than a
    // series of n images has: that in words; else empty.
    QString energyCountNotice(int n) const;

    // The load options, read afresh from the fields (a text typed and not yet
    // taken counts once it could be taken).
    int skip() const;     // at least 1
    int cutFirst() const; // at least 0
    int cutLast() const;  // at least 0
    double expTimeMS() const;
    bool ignoreLive() const;
    bool showLatest() const;
    const ErrPoints &errPoints() const { return m_additionalSetup.errPoints(); }

    // A load request for the files with the options of this moment; the
    // caller adds its command id and serial.
    LoadJob loadJob(const QStringList &files) const;

    EOFSetup *eofSetup() const { return m_eofSetup.get(); }
    SelectDataFilesAdditionalSetup *additionalSetup() { return &m_additionalSetup; }
    SelectImgDialog *imgDialog() const { return m_imgDialog.get(); }

signals:
    // The image to show; passed on only while "Show Latest" is checked.
    void currentIndexChanged(int idx);
    void filesSelected(const QStringList &files, bool newFile);
    void clear();
    void setDarkArea();
    void updateDarkArea();
    void clearDarkArea();
    // What the panel's windows tell beside their refused values (those go
    // through their gates, ValueGate), in words for the user.
    void notice(const QString &text);

private slots:
    void newImageSelected(int i);

public slots:
    void clearFiles();
    void prev();
    void next();
    void select(int idx);
    // The counts of the load options, as a command gives them or as
    // numbers: a Skip below 1 and a cut below 0 (or no whole number) are
    // refused with a notice, and the count in force stays.
    void setSkip(const QString &skip);
    void setCutF(const QString &cutF);
    void setCutL(const QString &cutL);
    void setSkip(int skip);
    void setCutF(int cutF);
    void setCutL(int cutL);
    void setShowLatest(bool f);
    void setEngByName(bool f);
    void setEngByCalc(bool f);
    // The numbers of the energy rule, as EOFSetup judges them.
    void setEngCalcStart(const QString &start);
    void setEngCalcDelta(const QString &delta);
    void setEngCalcEnd(const QString &end);
    void setEngCalcNum(const QString &n);
    void setEngCalcStart(double start);
    void setEngCalcDelta(double delta);
    void setEngCalcEnd(double end);
    void setEngCalcNum(int n);
    void setEvenInEng(bool f);
    void setEvenInDeg(bool f);
    // An index that no unit has (below 0, beyond the units, a word) is
    // refused with a notice.
    void setDispUnit(const QString &idx);
    void setDispUnit(int idx);
    // Sets the pattern text only: the factor and the pattern list stay. A
    // pattern that cannot be used is refused with a notice.
    void setEngByNameRegExp(const QString &pattern);
    void setEngByNameFactor(const QString &factor);
    void setEngByNameFactor(double factor);
    // Shows the exposure time of the loaded images; pink when they differ.
    void setExpTimeMS(double ms, bool ok);
    void setEngByRef(const QString &fname);
    void darkArea(const QRectF &darkArea);

private:
    // Shows the number of listed files in `Count`.
    void showCount();
    void makeGates();
    ValueGate *m_skipGate = nullptr;
    ValueGate *m_cutFirstGate = nullptr;
    ValueGate *m_cutLastGate = nullptr;

    SelectDataFilesAdditionalSetup m_additionalSetup;
    // Width the count label adds to its text.
    int m_countFrame = 0;
    std::unique_ptr<SelectImgDialog> m_imgDialog;
    std::unique_ptr<EOFSetup> m_eofSetup;
};
