// Writes a synthetic 2-D XAFS scan across the Cu K edge: I1 and I0 stacks of
// 16-bit TIFF images with their exposure times, a dark image and a bad-pixel
// list. The same output every time (fixed seed); README.md says what is in it.

#include "image/tiffwriter.h"
#include "../outputarg.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int size = 256;
constexpr double i1ExposureMs = 50;
constexpr double i0ExposureMs = 20;
constexpr double darkExposureMs = 100;
constexpr double darkRate = 2;       // counts per ms in every pixel
constexpr double peakFlux = 800;     // photons per ms at the beam centre, at 9000 eV
constexpr double beamSigma = 150;    // pixels
constexpr double edgeWidth = 1.5;    // eV, of the arctangent step
constexpr double windowMut = 0.1;    // absorption of everything outside the sample
constexpr std::uint64_t seed = 20240611;

struct Region {
    double edge; // eV
    double jump;
    double base; // pre-edge absorption at 8980 eV
};

// 0: no sample; 1 to 3: the regions below.
constexpr std::array<Region, 4> regions{{
    {0, 0, 0},
    {8979.0, 1.0, 0.3},
    {8984.0, 0.6, 0.2},
    {8981.5, 0.3, 0.4},
}};

int regionAt(int x, int y)
{
    const int cx = x - 72, cy = y - 128;
    if (cx * cx + cy * cy <= 48 * 48)
        return 1;
    if (x >= 140 && x <= 219 && y >= 40 && y <= 109)
        return 2;
    if (x >= 140 && x <= 219 && y >= 150 && y <= 219)
        return 3;
    return 0;
}

double mut(const Region &r, double e)
{
    if (r.jump == 0)
        return windowMut;
    return windowMut + r.base * std::pow(e / 8980.0, -3.0)
           + r.jump * (0.5 + std::atan((e - r.edge) / edgeWidth) / M_PI);
}

// Pre-edge coarse, edge region fine, post-edge coarse: 14 + 80 + 26 energies.
std::vector<double> energies()
{
    std::vector<double> e;
    for (int k = 0; k < 14; ++k)
        e.push_back(8900 + 5 * k);
    for (int k = 0; k < 80; ++k)
        e.push_back(8970 + 0.5 * k);
    for (int k = 0; k < 26; ++k)
        e.push_back(9010 + 3.6 * k);
    return e;
}

struct BadPixel {
    int x, y;
    quint16 value;
};

const std::array<BadPixel, 10> badPixels{{
    {0, 0, 0},
    {255, 255, 65535},
    {17, 200, 65535},
    {100, 100, 0},
    {101, 100, 0},
    {72, 128, 65535},
    {180, 75, 65535},
    {180, 185, 0},
    {3, 254, 65535},
    {250, 5, 0},
}};

// Counts with photon noise (normal with variance = mean), rounded and
// clamped to 16 bits. Standard normals come from a fixed table drawn once,
// indexed by the generator: the output is the same on every platform.
class Noise
{
public:
    Noise()
        : gen_(seed)
    {
        std::mt19937_64 g(seed ^ 0x9E3779B97F4A7C15ull);
        for (std::size_t i = 0; i < normals_.size(); i += 2) {
            // Box-Muller on the generator's raw 53-bit fractions.
            const double u1 = (double(g() >> 11) + 1) * 0x1.0p-53;
            const double u2 = double(g() >> 11) * 0x1.0p-53;
            const double r = std::sqrt(-2 * std::log(u1));
            normals_[i] = r * std::cos(2 * M_PI * u2);
            normals_[i + 1] = r * std::sin(2 * M_PI * u2);
        }
    }

    quint16 counts(double mean)
    {
        const double v = mean + std::sqrt(std::max(mean, 0.0)) * normals_[gen_() & (normals_.size() - 1)];
        return quint16(std::clamp(std::lround(v), 0L, 65535L));
    }

private:
    std::mt19937_64 gen_;
    std::array<double, 1 << 16> normals_;
};

void markBadPixels(std::vector<quint16> &img)
{
    for (const BadPixel &b : badPixels)
        img[std::size_t(b.y) * size + std::size_t(b.x)] = b.value;
}

// "8979_50eV": the energy as the preset pattern "\d\d\d\d_\d\deV" reads it.
QString energyTag(double e)
{
    const long centi = std::lround(e * 100);
    return QStringLiteral("%1_%2eV").arg(centi / 100, 4, 10, QChar(u'0')).arg(centi % 100, 2, 10, QChar(u'0'));
}

bool writeBadPixelList(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&f);
    out << "# Bad pixels of the synthetic sample detector\n# Size " << size << " " << size << "\n";
    for (const BadPixel &b : badPixels)
        out << b.x << " " << b.y << (b.value ? "  # hot\n" : "  # dead\n");
    return out.status() == QTextStream::Ok;
}

constexpr const char *usage = "usage: make-sample [--] <output folder>\n";

} // namespace

int main(int argc, char *argv[])
{
    const OutputArgument args = outputArgument(argc, argv, usage);
    if (args.exit)
        return *args.exit;
    if (!args.name) {
        std::fputs(usage, stderr);
        return 2;
    }
    const char *folder = args.name;
    const QString outDir = QString::fromLocal8Bit(folder);
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "make-sample: can not make the folder %s\n", folder);
        return 1;
    }
    const QDir dir(outDir);

    std::vector<double> beam(size * size);
    std::vector<int> region(size * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x - 128, dy = y - 128;
            beam[std::size_t(y) * size + std::size_t(x)] = std::exp(-(dx * dx + dy * dy) / (2 * beamSigma * beamSigma));
            region[std::size_t(y) * size + std::size_t(x)] = regionAt(x, y);
        }
    }

    Noise noise;
    TiffWriter writer;
    std::vector<quint16> i1(size * size), i0(size * size);
    const std::vector<double> es = energies();
    for (std::size_t k = 0; k < es.size(); ++k) {
        const double e = es[k];
        const double flux = peakFlux * (1 + 0.1 * (e - 9000) / 100);
        std::array<double, regions.size()> transmission;
        for (std::size_t r = 0; r < regions.size(); ++r)
            transmission[r] = std::exp(-mut(regions[r], e));
        for (std::size_t p = 0; p < i1.size(); ++p) {
            const double photons = flux * beam[p];
            i1[p] = noise.counts(photons * i1ExposureMs * transmission[std::size_t(region[p])] + darkRate * i1ExposureMs);
            i0[p] = noise.counts(photons * i0ExposureMs + darkRate * i0ExposureMs);
        }
        markBadPixels(i1);
        markBadPixels(i0);
        const QString name = QStringLiteral("%1_%2.tif").arg(energyTag(e)).arg(k + 1, 4, 10, QChar(u'0'));
        if (!writer.writeWithExposure(dir.filePath(QStringLiteral("x_") + name), size, size, i1.data(), i1ExposureMs)
            || !writer.writeWithExposure(dir.filePath(QStringLiteral("i0_") + name), size, size, i0.data(),
                                         i0ExposureMs)) {
            std::fprintf(stderr, "make-sample: can not write %s\n", qPrintable(name));
            return 1;
        }
    }

    std::vector<quint16> dark(size * size);
    for (quint16 &d : dark)
        d = noise.counts(darkRate * darkExposureMs);
    markBadPixels(dark);
    if (!writer.writeWithExposure(dir.filePath(QStringLiteral("dark.tif")), size, size, dark.data(), darkExposureMs)
        || !writeBadPixelList(dir.filePath(QStringLiteral("badpixels.txt")))) {
        std::fprintf(stderr, "make-sample: can not write the dark image or the bad-pixel list\n");
        return 1;
    }
    std::printf("make-sample: %zu I1 and %zu I0 images, dark.tif and badpixels.txt in %s\n", es.size(), es.size(),
                qPrintable(QDir::toNativeSeparators(dir.absolutePath())));
    return 0;
}
