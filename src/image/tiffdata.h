#pragma once

#include <QFloat16>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <cfloat>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

class ColorScale;
class ErrPoints;
struct PixelBox;
struct ColorWindow;
struct tiff;

// What the first header of an ITEX file says of all its frames, read once
// for all of them: every frame has the first one's size and type, and each
// after the first has a 64-byte header of its own before its pixels.
struct ItexLayout {
    int width = 0;
    int height = 0;
    int originX = 0;
    int originY = 0;
    qint16 bytesPerPixel = 0; // 0: a type this program does not read
    double exposureMs = 100;
    int frames = 1;         // the header's count, at least 1
    qint64 firstPixels = 0; // where the first frame's pixels start; 0: no header was read
    qint64 fileBytes = 0;   // the file's size when the header was read

    // Bytes of one frame's pixels in the file.
    qint64 frameBytes() const { return qint64(width) * height * bytesPerPixel; }
    qint64 frameOffset(int frame) const;
    // The frames from the first on whose pixels the file holds, of those the
    // header counts; 0 when a reader would refuse them.
    int framesPresent() const;
};

// Reads the header and comment of an ITEX file; firstPixels is 0 when they
// cannot be read.
ItexLayout readItexLayout(const QString &name);

// The most pixels an image read from a file may have: 16384 x 16384, far
// beyond any detector's frame, and 1 GiB at 32 bits a pixel. A file claiming
// more is refused before anything is allocated for it.
constexpr qint64 maxImagePixels = qint64(1) << 28;

// One detector image (one frame of one file) in memory, with the facts read
// from its file, the energy the main window gives it, its alignment shift and
// its display image.
//
// Pixels stay in the file's own sample type, in one buffer, top row first:
// a 16-bit image costs two bytes a pixel. Sums, repair and the value range
// run over the typed buffer; value() and setValue() serve single pixels.
//
// Coordinates: (x, y) = (column, row) of the stored image. The operations
// taking "shifted" coordinates read the stored pixel (x - dx, y - dy).
// Detector coordinates (bad-pixel lists) are stored ones plus the origin.
class TiffData
{
public:
    enum StorageKind { Tiff16 = 0, Tiff32 = 1, Itex16 = 2, Itex32 = 3, Float32 = 4, NoData = 5 };

    // The C++ type of one stored sample, fixed by the kind and sample format.
    enum class SampleType { None, UInt16, Int16, Half, UInt32, Int32, Float };

    TiffData();
    ~TiffData();
    TiffData(const TiffData &) = delete;
    TiffData &operator=(const TiffData &) = delete;

    int displayFormat = 24; // QImage format of the display image: that of the bar it was rendered with
    QString fileName;
    int bitsPerSample = 16;
    int samplesPerPixel = 1;
    int bitsPerPixel = 16;
    int sampleFormat = 0; // TIFF SampleFormat - 1: 0 unsigned, 1 signed, 2 IEEE float
    int frameIndex = 0;
    qint16 bytesPerPixel = 2; // ITEX: bytes per stored pixel from the header
    int width = 0;
    int height = 0;
    int originX = 0; // detector position of the stored pixel (0, 0)
    int originY = 0;
    // List consulted while the record is read; not owned. Loaders point it at
    // their request's own copy and clear it once the read is over.
    const ErrPoints *errPoints;
    quint32 scanLineSize = 0;
    double minValue = DBL_MAX;
    double maxValue = -DBL_MAX;
    double energy = 0;
    ColorScale *colorBar = nullptr; // not owned
    // The display image and the buffer under it; both null until built.
    std::unique_ptr<uchar[]> displayBuffer;
    std::unique_ptr<QImage> displayImage;
    double exposureMs = 100;
    int dx = 0;
    int dy = 0;
    StorageKind kind = NoData;

    void freeBuffers();

    // Gives the record a zero-filled image of the kind's sample type; false
    // (and no pixels) for a size that is not positive or cannot be had.
    bool allocate(StorageKind storageKind, int format, int w, int h);

    // Readers. `list` null keeps the record's list.
    bool load(const QString &name, const ErrPoints *list, int frame);
    bool readTiff(const QString &name);
    bool readItex(const QString &name);
    qint64 readItexHeader(const QString &name);
    // Frame `frame` of an ITEX file whose header was read before: only its
    // pixels are read, however many frames come before it.
    bool readItexFrame(const QString &name, const ItexLayout &layout, int frame);
    // The checks readTiff makes before it allocates: sets the sample layout
    // and the size; false (mostly with a debug line) for a TIFF not read here.
    bool readTiffLayout(tiff *tif, const QString &name, qint64 fileSize);
    bool readText(const QString &name);
    int readTextHeader(const QString &name);

    double value(int x, int y) const;   // shifted; 0 outside
    void setValue(int x, int y, double v); // shifted; nothing outside
    // Sum over the (2|hx|+1) x (2|hy|+1) box centred on (x, y), shifted;
    // pixels outside the image add 0.
    double boxSum(int x, int y, int hx, int hy) const;
    // Sum over the box's pixels, shifted; pixels outside the image add 0.
    double sumOver(const PixelBox &box) const;
    // boxSum() at count points stepping by one pixel from (x, y) along a row
    // (alongRow) or a column, equal to it point for point. Integer samples
    // are read once per line with running sums; float samples box by box.
    QList<double> boxSumsAlong(bool alongRow, int x, int y, int count, int hx, int hy) const;
    // Mean over the area's pixels (PixelBox::area) that lie on the image,
    // shifted; 0 when none does.
    double areaMean(const QRectF &area) const;
    void repairErrPoints();
    double neighbourMean(int x, int y) const; // shifted

    // Renders the display image through the current colour bar: on the GUI
    // thread only, as it reads the bar. The window overload takes a copy of a
    // bar's mode and markers and can run anywhere. Shifted like value().
    void makeDisplayImage();
    void makeDisplayImage(const ColorWindow &window);
    // Shows this image's value range on its colour bar.
    void updateColorBar();

    SampleType sampleType() const { return type_; }
    // Bytes held by the pixels (not counting the display image).
    qint64 pixelBytes() const;

    // Typed pixel access for hot loops: calls fn(const T *pixels) with the
    // stored type; rows are width samples apart. Not to be called on NoData.
    template <typename Fn>
    decltype(auto) visitPixels(Fn &&fn) const;

private:
    struct FreeDeleter {
        void operator()(void *p) const { std::free(p); }
    };

    template <typename T, typename V>
    static auto typed(V *p);
    template <typename V, typename Fn>
    static decltype(auto) visitAs(SampleType type, V *p, Fn &&fn);
    template <typename Fn>
    decltype(auto) visitMutablePixels(Fn &&fn);
    bool allocateStorage(StorageKind storageKind, int format, int w, int h, bool zeroed);
    // False, with a debug line naming the file and the size, beyond maxImagePixels.
    static bool sizeWithinLimit(qint64 w, qint64 h, const QString &name);
    void findMinMax();
    bool readTiffRows(tiff *tif, const QString &name);
    // The size, origin, sample width and exposure the header gives.
    void takeItexLayout(const ItexLayout &layout);
    void readTiffExposure(tiff *tif);
    bool failRead();

    std::unique_ptr<void, FreeDeleter> pixels_;
    SampleType type_ = SampleType::None;
    int pw_ = 0; // size of the allocated image; bounds of every access
    int ph_ = 0;
};

Q_DECLARE_METATYPE(TiffData *)

// Box sum at energy e, interpolated (or extrapolated from the two end images)
// along the images ordered by energy; images in any order. 1 for no images.
double boxSumAtEnergy(const QList<TiffData *> &images, double e, int x, int y, int hx, int hy);
// The same for images already in ascending energy order (the hot path).
double boxSumAtEnergyInOrder(const QList<TiffData *> &ascending, double e, int x, int y, int hx, int hy);
// A stable sort of the image pointers by energy.
QList<TiffData *> sortedByEnergy(const QList<TiffData *> &images);

void deleteImages(QList<TiffData *> &images);

// Frames in an ITEX file (the header's count); 1 for any other file.
int itexFrameCount(const QString &name);

// The image size that a file's header gives (that of its first frame), read
// without the pixels; an empty size when the file is no image this program
// reads. The pixels may still fail to read.
QSize imageFileSize(const QString &name);

// What loading a file would hold, from its header alone.
struct ImageFileFacts {
    QSize size;            // as imageFileSize
    qint64 frameBytes = 0; // pixel bytes of one frame as read; 0 when the reader would refuse it
    int frames = 1;        // the frames it says it holds (an ITEX file's count; 1 for any other)
    int framesInFile = 0;  // those of them whose bytes the file holds and a reader would take
                           // (ItexLayout::framesPresent)
};
ImageFileFacts imageFileFacts(const QString &name);

template <typename T, typename V>
auto TiffData::typed(V *p)
{
    if constexpr (std::is_const_v<V>)
        return static_cast<const T *>(p);
    else
        return static_cast<T *>(p);
}

template <typename V, typename Fn>
decltype(auto) TiffData::visitAs(SampleType type, V *p, Fn &&fn)
{
    switch (type) {
    case SampleType::Int16:
        return fn(typed<qint16>(p));
    case SampleType::Half:
        return fn(typed<qfloat16>(p));
    case SampleType::UInt32:
        return fn(typed<quint32>(p));
    case SampleType::Int32:
        return fn(typed<qint32>(p));
    case SampleType::Float:
        return fn(typed<float>(p));
    case SampleType::UInt16:
    case SampleType::None:
        break;
    }
    return fn(typed<quint16>(p));
}

template <typename Fn>
decltype(auto) TiffData::visitPixels(Fn &&fn) const
{
    return visitAs(type_, static_cast<const void *>(pixels_.get()), std::forward<Fn>(fn));
}

template <typename Fn>
decltype(auto) TiffData::visitMutablePixels(Fn &&fn)
{
    return visitAs(type_, pixels_.get(), std::forward<Fn>(fn));
}
