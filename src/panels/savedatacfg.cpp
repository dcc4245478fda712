#include "savedatacfg.h"

#include "panels/standinnote.h"

SaveDataCfg::SaveDataCfg(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("SaveDataCfg"));
    showStandInNote(this, tr("Save Data Configuration"), tr("The save settings are not built yet."));
}
