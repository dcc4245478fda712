#include "stats.h"

#include "panels/standinnote.h"

Stats::Stats(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Stats"));
    showStandInNote(this, tr("Statistics"), tr("The statistics panel is not built yet."));
}

void Stats::pointedAt(double, double)
{
}
