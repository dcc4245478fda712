#pragma once

#include "ui_savedatacfg.h"

#include <QButtonGroup>
#include <QFrame>

// The save-settings panel: TIFF or text, the TIFF scale and resolution, the
// text separator and layout. The data saves read its widgets when they run;
// it keeps nothing of its own.
class SaveDataCfg : public QFrame, public Ui::SaveDataCfg
{
    Q_OBJECT

public:
    explicit SaveDataCfg(QWidget *parent = nullptr);

    // The scale fields as numbers: the values in force (a text typed and not
    // yet taken counts once it could be taken).
    double tiffScaleMin() const;
    double tiffScaleMax() const;

public slots:
    // Enables the TIFF settings when f, else the text settings.
    void toggledSaveAs(bool f);
    void setSaveAsTiff();
    void setSaveAsText();
    void setSaveTiffScaleFixed(bool f);
    // As typed or given by a command: what is no finite number is refused
    // with a notice (ValueGate), and the scale in force stays.
    void setSaveTiffScaleMin(const QString &min);
    void setSaveTiffScaleMax(const QString &max);
    void setSaveTiffScaleMin(double min);
    void setSaveTiffScaleMax(double max);
    void setSaveTiffAsAnalyzed(bool f);
    void setSaveTextAsCSV();
    void setSaveTextAsSSV();
    void setSaveTextAsXYVal();
    void setSaveTextAsValValVal();

private:
    // The text radios share one frame; these make pairs of them.
    QButtonGroup separatorGroup;
    QButtonGroup layoutGroup;
};
