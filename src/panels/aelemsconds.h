#pragma once

#include "analysis/analysisvalues.h"

#include "ui_aelemsconds.h"

#include <QFrame>

// The background values of the element analysis: what a row takes where its
// edge jump stays at or below its threshold. GUI thread.
class AElemsConds : public QFrame, public Ui_AElemsConds
{
    Q_OBJECT

public:
    explicit AElemsConds(QWidget *parent = nullptr);

    // The numbers in force of the fields (each gated: a finite number).
    double bgvDMut() const;
    double bgvDE() const;
    double bgvROI() const;
    double bgvNROI() const;
    // The values as an element request carries them ("BGVDMutR" is read by no analysis).
    ElemBGValues values() const;

public slots:
    void setBGVDMut(double v);
    void setBGVDMutR(double v);
    void setBGVDE(double v);
    void setBGVROI(double v);
    void setBGVNROI(double v);
};
