/*
 * Holds the save-settings form. The constructor pairs the text radios into button groups, makes
 * comma-separated x-y-value text the default and puts a gate on both TIFF scale fields. The
 * setters are command entry points that check a radio or box. The scale setters pass text or
 * numbers through the field's gate, and the getters read the gate's usable text back as a double.
 * Choosing TIFF or text decides which settings frame is enabled.
 */
#include "savedatacfg.h"

#include "widgets/fieldtext.h"
#include "widgets/valuegate.h"

SaveDataCfg::SaveDataCfg(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    separatorGroup.addButton(DataCommaSeparated);
    separatorGroup.addButton(DataSpaceSeparated);
    layoutGroup.addButton(DataXYVal);
    layoutGroup.addButton(DataValValVal);
    DataCommaSeparated->setChecked(true);
    DataXYVal->setChecked(true);
    // Called once by hand before the connect, because toggled only fires on a change, so the
    // frames' enabled states start out matching the initial radio.
    toggledSaveAs(SaveAsTiff->isChecked());
    connect(SaveAsTiff, &QRadioButton::toggled, this, &SaveDataCfg::toggledSaveAs);
    // A word read as 0 moved an end of the scale every map is saved with.
    gateNumberField(TiffScaleMin, tr("Save Data Cfg."), tr("Min"));
    gateNumberField(TiffScaleMax, tr("Save Data Cfg."), tr("Max"));
}

double SaveDataCfg::tiffScaleMin() const
{
    // Reads the gate's usable text rather than the field's text, so a refused entry never reaches
    // a save.
    return fieldDouble(ValueGate::of(TiffScaleMin)->usable());
}

double SaveDataCfg::tiffScaleMax() const
{
    return fieldDouble(ValueGate::of(TiffScaleMax)->usable());
}

void SaveDataCfg::toggledSaveAs(bool f)
{
    TiffCfg->setEnabled(f);
    TextCfg->setEnabled(!f);
}

void SaveDataCfg::setSaveAsTiff()
{
    SaveAsTiff->setChecked(true);
}

void SaveDataCfg::setSaveAsText()
{
    SaveAsTextData->setChecked(true);
}

void SaveDataCfg::setSaveTiffScaleFixed(bool f)
{
    TiffFixedScale->setChecked(f);
}

void SaveDataCfg::setSaveTiffScaleMin(const QString &min)
{
    // Typed and command texts take the same gate, so both are judged alike.
    offerNumber(TiffScaleMin, min);
}

void SaveDataCfg::setSaveTiffScaleMax(const QString &max)
{
    offerNumber(TiffScaleMax, max);
}

void SaveDataCfg::setSaveTiffScaleMin(double min)
{
    // A number is first turned into field text, so it takes the same gate path as a typed value.
    setSaveTiffScaleMin(fieldText(min));
}

void SaveDataCfg::setSaveTiffScaleMax(double max)
{
    setSaveTiffScaleMax(fieldText(max));
}

void SaveDataCfg::setSaveTiffAsAnalyzed(bool f)
{
    TiffAsAnalyzed->setChecked(f);
}

void SaveDataCfg::setSaveTextAsCSV()
{
    DataCommaSeparated->setChecked(true);
}

void SaveDataCfg::setSaveTextAsSSV()
{
    DataSpaceSeparated->setChecked(true);
}

void SaveDataCfg::setSaveTextAsXYVal()
{
    DataXYVal->setChecked(true);
}

void SaveDataCfg::setSaveTextAsValValVal()
{
    DataValValVal->setChecked(true);
}
