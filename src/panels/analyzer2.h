#pragma once

#include "analysis/analyzecond.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// STAND-IN for the auxiliary panel until the 2-D analysis exists: only the
// dark-check fields and the bad-pixel mask controls, under their final names
// and with their defaults. The real panel replaces it whole.
class Analyzer2 : public QWidget
{
    Q_OBJECT

public:
    explicit Analyzer2(QWidget *parent = nullptr);

    double darkTh() const;
    double histgMax() const;
    int histgBins() const; // 0 when the field holds no integer

    QLineEdit *DarkTh;
    QLineEdit *HistgMax;
    QLineEdit *HistgBins;
    QPushButton *DarkCheck;
    QCheckBox *UseErrPMask;
    QLabel *ErrPMaskFileName;

public slots:
    void setUseErrPMaskEnabled(bool f);
    void setErrPMaskFileName(const QString &name);
    void doCollectQInfo(const AnalyzeCond &ac);

signals:
    void askedDarkCheck();
    void useErrPMaskToggled(bool f);
    void startCollectQInfo();
};
