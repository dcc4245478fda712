// gen-victoreen: writes the X-ray edge table that the program compiles in as ":Victoreen1.txt".
//
// Usage: gen-victoreen [output-file]      (standard output without an argument)
//
// Layout, as the program's loader expects it: UTF-8, 93 lines, no blank line.
//   Line 1: column captions; it begins with "=" and none of its items is a number, so it
//           loads as record 0 of zeros.
//   Lines 2..93: H (Z 1) to U (Z 92) in order of Z, so that element Z lands in record Z.
//           21 items separated by blanks; "=" marks a missing value:
//           symbol, Z, then for K, LI, LII and LIII each: edge energy, edge wavelength, C, D;
//           then the M1 edge as a wavelength, C5, D5.
// Coverage: K edges for Li..U, LI and LII from S, LIII from Mg, the M1 wavelength only for
// W, Os, Pt, Au, Pb and Bi; C1/D1 for H..Ce, C2/D2 for Ti..Bi, C3/D3 for Sb..Bi, C4/D4 for
// Te..Bi, C5/D5 for I..Bi.
//
// Units: energies in keV (xraylib EdgeEnergy), wavelengths in angstrom
// (lambda = 12.398424360387684 / E), mass photoabsorption coefficient mu/rho in cm^2/g
// (xraylib CS_Photo). C is therefore in cm^2 g^-1 A^-3 and D in cm^2 g^-1 A^-4, in
//   mu/rho = C * lambda^3 - D * lambda^4.
//
// Fit of C and D for an edge column: least squares of the relative deviation
// (model / CS_Photo - 1) at 200 energies spaced evenly in log E over the interval
//   from max(edge, 1 keV) to the element's next higher edge: LI up to K, LII up to LI,
//   LIII up to LII, M1 up to LIII. The K column has no higher edge; it runs up to ten times
//   its lower end (a span like the LI interval's), at most 100 keV.
// Both ends move inwards by 0.1 % so that no sample falls on a jump. The intervals use
// xraylib's own edge energies, where its cross-sections jump. The relative scale weights
// every energy alike although mu/rho spans decades over an interval. The two terms follow
// photoabsorption to about 12 % at worst, except for the lightest elements (hydrogen's
// cross-section falls faster than lambda^3 allows: 45 %). D is kept non-negative, as the
// loader clamps it: when the free fit gives D < 0, C is refitted with D = 0. The worst
// relative deviation of all fits is written to standard error.
//
// The edge energies of Cu and Au are the published values the program's users check
// against; they replace xraylib's.

#include "../outputarg.h"

#include <xraylib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double hcKeVAngstrom = 12.398424360387684;
constexpr int lastZ = 92;
constexpr int columnCount = 5; // K, LI, LII, LIII, M1
constexpr int itemCount = 21;
constexpr const char *missing = "=";

constexpr int shells[columnCount] = {K_SHELL, L1_SHELL, L2_SHELL, L3_SHELL, M1_SHELL};
constexpr const char *columnNames[columnCount] = {"K", "LI", "LII", "LIII", "M1"};

struct ZRange {
    int first;
    int last;
    bool contains(int z) const { return z >= first && z <= last; }
};

// Which elements carry an edge energy (K..LIII) and which carry C and D, per column.
constexpr ZRange edgeCoverage[4] = {{3, 92}, {16, 92}, {16, 92}, {12, 92}};
constexpr ZRange coefficientCoverage[columnCount] = {{1, 58}, {22, 83}, {51, 83}, {52, 83}, {53, 83}};
constexpr int m1Elements[] = {74, 76, 78, 79, 82, 83};

struct PublishedEdges {
    int z;
    double keV[4]; // K, LI, LII, LIII
};
constexpr PublishedEdges publishedEdges[] = {
    {29, {8.98436029, 1.1, 0.954, 0.935}},
    {79, {80.821, 14.353, 13.733, 11.913}},
};

constexpr double fitFloorKeV = 1.0;
constexpr double kColumnSpan = 10.0;
constexpr double kColumnCeilingKeV = 100.0;
constexpr double edgeMargin = 1e-3;
constexpr int fitSamples = 200;

// Runs one xraylib call and turns its error report into an exception.
template <typename Call>
auto checked(const std::string &what, Call call)
{
    xrl_error *error = nullptr;
    auto value = call(&error);
    if (error) {
        const std::string message = what + ": " + (error->message ? error->message : "error");
        xrl_error_free(error);
        throw std::runtime_error(message);
    }
    return value;
}

std::string where(const char *function, int z)
{
    return std::string(function) + " (Z " + std::to_string(z) + ")";
}

std::string symbolOf(int z)
{
    char *symbol = checked(where("AtomicNumberToSymbol", z),
                           [z](xrl_error **e) { return AtomicNumberToSymbol(z, e); });
    std::string result = symbol;
    xrlFree(symbol);
    return result;
}

double edgeEnergy(int z, int column)
{
    return checked(where("EdgeEnergy", z) + " " + columnNames[column],
                   [z, column](xrl_error **e) { return EdgeEnergy(z, shells[column], e); });
}

double photoCrossSection(int z, double keV)
{
    return checked(where("CS_Photo", z) + " at " + std::to_string(keV) + " keV",
                   [z, keV](xrl_error **e) { return CS_Photo(z, keV, e); });
}

struct Victoreen {
    double c = 0;
    double d = 0;
    double worstDeviation = 0;
};

// Relative least-squares fit of mu/rho = C lambda^3 - D lambda^4 over [loKeV, hiKeV].
Victoreen fitVictoreen(int z, double loKeV, double hiKeV)
{
    const double lo = loKeV * (1 + edgeMargin);
    const double hi = hiKeV * (1 - edgeMargin);
    if (!(hi > lo))
        throw std::runtime_error(where("empty fit interval", z));

    // Wavelengths scaled by the longest one keep the two basis functions of order 1.
    const double lambdaScale = hcKeVAngstrom / lo;
    std::vector<double> u(fitSamples), v(fitSamples);
    for (int i = 0; i < fitSamples; ++i) {
        const double keV = lo * std::pow(hi / lo, double(i) / (fitSamples - 1));
        const double sigma = photoCrossSection(z, keV);
        if (!(sigma > 0))
            throw std::runtime_error(where("non-positive cross-section", z));
        const double t = hcKeVAngstrom / keV / lambdaScale;
        u[i] = std::pow(t, 3) / sigma;
        v[i] = -std::pow(t, 4) / sigma;
    }
    double uu = 0, uv = 0, vv = 0, u1 = 0, v1 = 0;
    for (int i = 0; i < fitSamples; ++i) {
        uu += u[i] * u[i];
        uv += u[i] * v[i];
        vv += v[i] * v[i];
        u1 += u[i];
        v1 += v[i];
    }
    double cs = 0, ds = 0;
    const double det = uu * vv - uv * uv;
    if (det > 1e-14 * uu * vv) {
        cs = (u1 * vv - v1 * uv) / det;
        ds = (uu * v1 - uv * u1) / det;
    }
    if (!(ds > 0)) {
        cs = u1 / uu;
        ds = 0;
    }
    if (!(cs > 0))
        throw std::runtime_error(where("fit without a positive C", z));

    Victoreen fit;
    fit.c = cs / std::pow(lambdaScale, 3);
    fit.d = ds / std::pow(lambdaScale, 4);
    for (int i = 0; i < fitSamples; ++i) {
        const double model = cs * u[i] + ds * v[i]; // already divided by sigma
        fit.worstDeviation = std::max(fit.worstDeviation, std::abs(model - 1));
    }
    return fit;
}

std::string shortest(double x)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, result.ptr);
}

std::string sixDigits(double x)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6g", x);
    return buffer;
}

using Line = std::array<std::string, itemCount>;

const Line titleLine = {
    "=元素", "原子番号",
    "K吸収端[keV]", "K波長[Å]", "C1", "D1",
    "LI吸収端[keV]", "LI波長[Å]", "C2", "D2",
    "LII吸収端[keV]", "LII波長[Å]", "C3", "D3",
    "LIII吸収端[keV]", "LIII波長[Å]", "C4", "D4",
    "M1波長[Å]", "C5", "D5",
};

struct Worst {
    double deviation = 0;
    int z = 0;
    int column = 0;
};

bool hasM1(int z) { return std::ranges::count(m1Elements, z) > 0; }

// Whether the line shows the edge of a column (an energy for K..LIII, a wavelength for M1).
bool showsEdge(int z, int column) { return column < 4 ? edgeCoverage[column].contains(z) : hasM1(z); }

Line elementLine(int z, Worst &worst)
{
    Line line;
    line.fill(missing);
    line[0] = symbolOf(z);
    line[1] = std::to_string(z);

    // xraylib's edges bound the fit intervals; a column's interval ends at the next lower
    // column's edge. The printed edges may be the published values instead.
    double xrlEdges[columnCount] = {};
    for (int column = 0; column < columnCount; ++column) {
        if (showsEdge(z, column) || coefficientCoverage[column].contains(z)
            || (column + 1 < columnCount && coefficientCoverage[column + 1].contains(z)))
            xrlEdges[column] = edgeEnergy(z, column);
    }
    double printedEdges[4];
    std::copy_n(xrlEdges, 4, printedEdges);
    for (const PublishedEdges &published : publishedEdges) {
        if (published.z == z)
            std::copy_n(published.keV, 4, printedEdges);
    }

    for (int column = 0; column < columnCount; ++column) {
        // K..LIII: energy, wavelength, C, D from item 2 on; M1: wavelength, C, D at 18..20.
        const int base = 2 + 4 * column;
        const int cItem = column < 4 ? base + 2 : 19;
        if (column < 4 && showsEdge(z, column)) {
            line[base] = shortest(printedEdges[column]);
            line[base + 1] = sixDigits(hcKeVAngstrom / printedEdges[column]);
        } else if (column == 4 && showsEdge(z, column)) {
            line[18] = sixDigits(hcKeVAngstrom / xrlEdges[column]);
        }
        if (coefficientCoverage[column].contains(z)) {
            const double lo = std::max(xrlEdges[column], fitFloorKeV);
            const double hi =
                column == 0 ? std::min(kColumnCeilingKeV, kColumnSpan * lo) : xrlEdges[column - 1];
            const Victoreen fit = fitVictoreen(z, lo, hi);
            line[cItem] = sixDigits(fit.c);
            line[cItem + 1] = sixDigits(fit.d);
            if (fit.worstDeviation > worst.deviation)
                worst = {fit.worstDeviation, z, column};
        }
    }
    return line;
}

// Terminal columns taken by a UTF-8 text: the captions' CJK characters take two.
int displayWidth(const std::string &text)
{
    int width = 0;
    for (unsigned char byte : text) {
        if ((byte & 0xC0) == 0x80)
            continue;
        width += byte >= 0xE0 ? 2 : 1;
    }
    return width;
}

std::string layOut(const std::vector<Line> &lines)
{
    std::array<int, itemCount> widths{};
    for (const Line &line : lines) {
        for (int i = 0; i < itemCount; ++i)
            widths[i] = std::max(widths[i], displayWidth(line[i]));
    }
    std::ostringstream out;
    for (const Line &line : lines) {
        for (int i = 0; i < itemCount; ++i) {
            out << line[i];
            if (i + 1 < itemCount)
                out << std::string(widths[i] - displayWidth(line[i]) + 1, ' ');
        }
        out << '\n';
    }
    return out.str();
}

} // namespace

int main(int argc, char **argv)
{
    const OutputArgument args = outputArgument(argc, argv, "usage: gen-victoreen [--] [output-file]\n");
    if (args.exit)
        return *args.exit;
    try {
        std::vector<Line> lines{titleLine};
        Worst worst;
        for (int z = 1; z <= lastZ; ++z)
            lines.push_back(elementLine(z, worst));
        const std::string text = layOut(lines);

        if (args.name) {
            std::ofstream file(args.name, std::ios::binary | std::ios::trunc);
            file << text;
            file.close();
            if (!file)
                throw std::runtime_error(std::string("cannot write ") + args.name);
        } else {
            std::cout << text << std::flush;
            if (!std::cout)
                throw std::runtime_error("cannot write to standard output");
        }
        std::cerr << "worst relative deviation of a fit: " << worst.deviation << " (Z " << worst.z << ", "
                  << columnNames[worst.column] << ")\n";
    } catch (const std::exception &error) {
        std::cerr << "gen-victoreen: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
