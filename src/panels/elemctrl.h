#pragma once

#include "analysis/analysisvalues.h"

#include "ui_elemctrl.h"

#include <QFrame>
#include <QList>

class Analyzed2DRes;

// One row of the element analysis: an element and absorption edge with the
// settings of its analysis in fields, the results of the last single-spectrum
// analysis, its standard ratio for the correlation, and its seven result maps.
// GUI thread.
class ElemCtrl : public QFrame, public Ui_ElemCtrl
{
    Q_OBJECT

public:
    // The kinds of the row's result maps, by index into resMaps.
    enum MapKind { MapDMut0 = 0, MapDMutN, MapMutPlus, MapMutMinus, MapDE, MapROI, MapNROI, MapKinds };

    explicit ElemCtrl(QWidget *parent = nullptr);
    ~ElemCtrl() override;

    // Takes the element: "No" shows z, "Eng" the edge energy in eV from the
    // edge table (0 where the table has no such edge or element).
    void setElement(int z, int edge, const QString &name);
    // "Name" := name; the maps are named after it.
    void setName(const QString &name);

    // The numbers in force of the settings fields.
    double eng() const;
    double prePostDE() const;
    double roiS() const;
    double roiE() const;
    double thDMut() const;
    // The row's settings as an element request carries them.
    ElemRowConds conds() const;

    // Results of a single-spectrum analysis. ROI and NROI are cut to five
    // characters, never inside an exponent.
    void setDMut(double v);
    void setRatio(double v);
    void setDE(double v);
    void setROI(double v);
    void setNROI(double v);

    int z = 0;
    int edge = 0;
    double ratio = 1.0;    // the last analysis' edge jump over the main target's
    double stdRatio = 1.0; // the standard ratio, shown in "StdRatio"
    QList<Analyzed2DRes *> resMaps; // owned, by MapKind

public slots:
    void newStdRatio();
    void setStdRatio(double v);
    void setPrePostDE(double v);
    void setROIs(double v);
    void setROIe(double v);
    void setThDMut(double v);
};
