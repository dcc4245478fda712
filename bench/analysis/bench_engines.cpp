// Throughput of the per-spectrum analysis engines, one thread (figures are per
// core): the linear-combination fits, the edge-position comparison against the
// generated step spectrum, the element analysis, the residual absorption and
// the feature values. References and comparison tables are built once, outside
// the timed loop, as a 2-D run builds them once per run.

#include "analysis/edgeposition.h"
#include "analysis/elementanalysis.h"
#include "analysis/featurevalue.h"
#include "analysis/lcffit.h"
#include "analysis/residualabsorption.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

// A K edge near e0 with a white line of its own, over [from, to] in `points`
// points, with deterministic noise of about 1 % of the jump.
Spectrum edgeSpectrum(double from, double to, int points, double e0, int kind, unsigned seed = 12345)
{
    Spectrum s;
    const double step = (to - from) / (points - 1);
    unsigned noise = seed;
    for (int i = 0; i < points; ++i) {
        const double e = from + i * step;
        const double d = e - e0;
        noise = noise * 1103515245u + 12345u;
        const double jitter = (double((noise >> 8) & 0xffff) / 65535.0 - 0.5) * 0.02;
        const double white = (0.2 + 0.1 * kind) * std::exp(-(d - 3 - 2 * kind) * (d - 3 - 2 * kind) / (12.0 + 5 * kind));
        s.append(e, 0.4 - 0.0004 * d + (0.5 + std::atan(d / (1.5 + 0.5 * kind)) / pi) + white + jitter);
    }
    return s;
}

XafsSpectrum normalised(const Spectrum &s)
{
    return XafsSpectrum(s, QStringLiteral("bench"), VictLine::Straight, VictLine::Straight, 0, SuggestElm());
}

// Three references of 1000 points each over 8850..9250 eV, two of them placed
// with a small energy shift.
QList<LCFRefInput> threeReferences()
{
    QList<LCFRefInput> refs;
    for (int k = 0; k < 3; ++k) {
        LCFRefInput r;
        r.use = true;
        r.dE = 0.3 * k;
        r.spectrum = normalised(edgeSpectrum(8850, 9250, 1000, 8979 + k, k, 777 + k));
        refs.append(r);
    }
    return refs;
}

// A 200-point bin spectrum over 8800..9300 eV.
XafsSpectrum target()
{
    return normalised(edgeSpectrum(8800, 9300, 200, 8980.5, 1));
}

void fits(benchmark::State &state, LcfKind kind, bool keepCurve)
{
    const LcfReferenceSet refs(threeReferences());
    const XafsSpectrum s = target();
    LcfFitter fitter;
    for (auto _ : state) {
        LcfOutcome out = fitter.fit(kind, s, refs, 8900, 9200, keepCurve);
        if (keepCurve) {
            // What the worker reports besides: the fitted curve, normalised.
            const XafsSpectrum curve = makeFitCurve(out.curve, kind, SuggestElm());
            benchmark::DoNotOptimize(curve.midx);
        }
        benchmark::DoNotOptimize(out.z);
    }
    state.counters["fits/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Lcf3Refs200Points(benchmark::State &state)
{
    fits(state, LcfKind::Lcf, false);
}
BENCHMARK(BM_Lcf3Refs200Points);

void BM_Mlcf3Refs200Points(benchmark::State &state)
{
    fits(state, LcfKind::Mlcf, false);
}
BENCHMARK(BM_Mlcf3Refs200Points);

// The worker's path: the same fit, and the fitted curve as a normalised spectrum.
void BM_Lcf3Refs200PointsWithFitCurve(benchmark::State &state)
{
    fits(state, LcfKind::Lcf, true);
}
BENCHMARK(BM_Lcf3Refs200PointsWithFitCurve);

// Preparing the three references (done once per run).
void BM_LcfReferenceTables(benchmark::State &state)
{
    const QList<LCFRefInput> refs = threeReferences();
    for (auto _ : state) {
        LcfReferenceSet set(refs);
        benchmark::DoNotOptimize(set.members().data());
    }
}
BENCHMARK(BM_LcfReferenceTables);

// The edge position by comparison at the panel's defaults: half range 10 eV,
// first step 1 eV, smallest step 0.1 eV, against the 30000-point step spectrum.
void BM_DEdgeComparisonDefaults(benchmark::State &state)
{
    const XafsSpectrum ref = *genDEdgeStepRef(9000, 300, 0.01);
    const EnergyShiftSearch search(ref);
    const XafsSpectrum s = target();
    for (auto _ : state) {
        const DEdgeOutcome out = search.dEdge(s, 10, 1, 0.1);
        benchmark::DoNotOptimize(out.dEdge);
    }
    state.counters["spectra/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DEdgeComparisonDefaults);

// The same search through XafsSpectrum::findEnergyShift (walker lookups into
// the reference), for comparison.
void BM_DEdgeComparisonDefaultsByFindEnergyShift(benchmark::State &state)
{
    const XafsSpectrum ref = *genDEdgeStepRef(9000, 300, 0.01);
    const XafsSpectrum s = target();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.findEnergyShift(ref, 10, 1, 0.1));
    state.counters["spectra/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DEdgeComparisonDefaultsByFindEnergyShift);

void BM_DEdgeMidPoint(benchmark::State &state)
{
    const XafsSpectrum s = target();
    const double ratio = double(state.range(0)) / 10;
    for (auto _ : state)
        benchmark::DoNotOptimize(dEdgeAtMidPoint(s, SuggestElm(), ratio).dEdge);
    state.counters["spectra/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DEdgeMidPoint)->ArgName("ratio x10")->Arg(5)->Arg(3);

// Building the step spectrum of the defaults (once per run).
void BM_GenDEdgeStepRef(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(genDEdgeStepRef(9000, 300, 0.01)->midx);
}
BENCHMARK(BM_GenDEdgeStepRef);

void BM_Elements5Rows(benchmark::State &state)
{
    const XafsSpectrum s = target();
    QList<ElemRowConds> rows;
    for (int k = 0; k < 5; ++k) {
        ElemRowConds r;
        r.eng = 8900 + 40 * k;
        r.prePostDE = 15;
        r.roiS = 8990;
        r.roiE = 9050;
        rows.append(r);
    }
    for (auto _ : state) {
        const ElemResults r = analyzeElements(s, rows, 2, ElemBGValues());
        benchmark::DoNotOptimize(r.dMutN.constData());
    }
    state.counters["spectra/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Elements5Rows);

void BM_ResidualAbsorption(benchmark::State &state)
{
    const XafsSpectrum s = target();
    for (auto _ : state)
        benchmark::DoNotOptimize(residualAbsorption(s, 1, 8950).rest);
    state.counters["spectra/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResidualAbsorption);

void BM_FeatureValue(benchmark::State &state)
{
    const XafsSpectrum s = target();
    for (auto _ : state)
        benchmark::DoNotOptimize(analyzeFeatureValue(s, 8980, 1).valleyE);
    state.counters["spectra/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FeatureValue);

} // namespace

BENCHMARK_MAIN();
