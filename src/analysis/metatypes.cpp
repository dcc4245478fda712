/*
 * Registers the analysis value types and lists of them under the names their queued signals use,
 * together with the spectrum types, once per process.
 */
#include "analysis/metatypes.h"

#include "analysis/analysisvalues.h"
#include "analysis/analyzecond.h"

#include <QMetaType>

void registerAnalysisMetaTypes()
{
    // Function-local static: the names are registered once, whichever thread asks first.
    static const bool registered = [] {
        registerSpectrumMetaTypes();
        qRegisterMetaType<AnalyzeCond>("AnalyzeCond");
        qRegisterMetaType<AnalyzeResults>("AnalyzeResults");
        qRegisterMetaType<LCFRefInput>("LCFRefInput");
        qRegisterMetaType<ElemRowConds>("ElemRowConds");
        qRegisterMetaType<ElemBGValues>("ElemBGValues");
        qRegisterMetaType<FeatureValue>("FeatureValue");
        qRegisterMetaType<RequestTag>("RequestTag");
        qRegisterMetaType<QList<LCFRefInput>>("QList<LCFRefInput>");
        qRegisterMetaType<QList<ElemRowConds>>("QList<ElemRowConds>");
        return true;
    }();
    // Only silences the unused-variable warning; the work is done by the initialiser above.
    Q_UNUSED(registered);
}
