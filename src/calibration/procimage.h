#pragma once

#include <QtGlobal>

#include <cfloat>
#include <vector>

class TiffData;

// The planes of image alignment: an image turns into an edge image, the edge
// image into a binary image at a threshold, and binary images are compared.

// A plane of doubles, row after row: pixel (x, y) at y * width + x.
// Emptied with clear(), a plane keeps its storage for the next one: a
// full-size plane is tens of megabytes, and fresh pages cost more than the
// pass that fills them.
struct ProcImage
{
    std::vector<double> data;
    int width = 0;
    int height = 0;
    // Smallest and largest finite value; DBL_MAX and -DBL_MAX while there is none.
    double min = DBL_MAX;
    double max = -DBL_MAX;

    bool isEmpty() const { return data.empty(); }
    double at(int x, int y) const { return data[size_t(y) * size_t(width) + size_t(x)]; }
    void findMinMax();
    void clear();
};

// A binary plane: one byte per pixel, 0 or 1, row after row. Sums over it are
// counts, so scores come out exactly as they would over planes of 0.0 and 1.0.
struct BinImage
{
    std::vector<quint8> data;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return data.empty(); }
    bool sameSize(const BinImage &o) const { return width == o.width && height == o.height; }
    quint8 at(int x, int y) const { return data[size_t(y) * size_t(width) + size_t(x)]; }
    void clear();         // keeps the storage, as ProcImage::clear
    qint64 count() const; // pixels set
    // Smallest and largest value present (0 and 0 for an empty plane).
    double min() const;
    double max() const;
};

// The edge image of a w x h plane of samples: for every pixel the larger of
// |Gx| and |Gy|, where Gx is the right column of its 3 x 3 neighbourhood less
// the left one and Gy the bottom row less the top one. Positions outside the
// plane count 0, so the border shows as an edge.
ProcImage edgeImageOf(const double *samples, int w, int h);

// The edge image of an image's stored pixels. The image's own shift is not
// applied: a shift found against it is the image's whole shift, not a change
// of the one it has. An image without pixels gives an empty plane. The second
// form writes into `out`, reusing its storage.
ProcImage edgeImage(const TiffData &image);
void edgeImage(const TiffData &image, ProcImage &out);

// 1 where the edge value is greater than the threshold, else 0 (a value equal
// to the threshold, and NaN, give 0).
BinImage binarize(const ProcImage &edges, double threshold);
void binarize(const ProcImage &edges, double threshold, BinImage &out);

// The threshold slider runs over 0..sliderMax and maps onto the range min..max
// of the edge image in sliderSteps steps, so its top position stands just
// under the maximum.
inline constexpr int sliderSteps = 1000;
inline constexpr int sliderMax = sliderSteps - 1;

// position / 1000 x (max - min) + min.
double thresholdAtSlider(int position, double min, double max);

// The whole part of (threshold - min) / (max - min) x 1000, clamped into
// 0..sliderMax. An empty or infinite range puts a threshold at or above max
// at the top and any other at 0; NaN goes to 0.
int sliderAtThreshold(double threshold, double min, double max);
