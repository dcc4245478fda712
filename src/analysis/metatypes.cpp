#include "analysis/metatypes.h"

#include "analysis/analyzecond.h"

#include <QMetaType>

void registerAnalysisMetaTypes()
{
    qRegisterMetaType<AnalyzeCond>("AnalyzeCond");
}
