#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QRadioButton;

// STAND-IN for the calibration panel until the energy calibration exists: its
// signals, its progress field and the two background-form radios the main
// window reads, under their final names and with their defaults. The real
// panel replaces it whole.
class CalibCtrl : public QWidget
{
    Q_OBJECT

public:
    explicit CalibCtrl(QWidget *parent = nullptr);

    QLabel *Progress;
    QRadioButton *TargetBGSimple;
    QRadioButton *TargetBGVictreen;

public slots:
    // Shows the run's progress in percent, one decimal in five places.
    void progress(double p);

signals:
    void newStdFileLoaded();
    void execCalibration();
    void saveEMap(const QString &fname);
    void loadEMap(const QString &fname);
    void clearMap();
};
