#pragma once

#include "calibration/empheader.h"
#include "core/chosenfile.h"
#include "core/memorybudget.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QRectF>
#include <QString>

#include <optional>

class Analyzed2DRes;
class QIODevice;
struct AnalyzeCond;

// Energy-shift map files (.emp): a text header of 26-character keys, a
// separator line, and the map as a grid of monochromator angle shifts in
// degrees, one map row per line, every value followed by one blank.
//
// An energy shift v is stored as theta(E0 - v) - theta(E0), theta being the
// Bragg angle on a crystal of spacing d at the standard's edge energy E0. An
// angle a is read back as E0' - hc / (2 sin(a + theta(E0')) d'), with the
// header's spacing d' and the edge energy E0' given at reading time (the
// header's own unless the reader is given one), so that a map can be read
// against another standard.
//
// These files go between users and beamtimes: their bytes do not change.
namespace emp {

inline constexpr char magic[] = "###Vendrakola::VNDK";
// Files of older releases begin with this; they read the same.
inline constexpr char shortMagic[] = "###VNDK";
inline constexpr char separator[] = "##-----------------";
// The header: its key lines and a "Map Width" line for each map row, of at
// most EMPHeader::maxSide rows, in far less than this. A file whose separator
// does not come within it is no map file, and is read no further.
inline constexpr qsizetype maxHeaderBytes = qsizetype(8) << 20;

// Every key is its name padded to 24 columns, a colon and a blank.
inline constexpr char keyRecordDate[] = "Record Date             : ";
inline constexpr char keyStdEdgeEnergy[] = "Std Edge Energy [eV]    : ";
inline constexpr char keySpacing[] = "Spacing [nm]            : ";
inline constexpr char keyXOffset[] = "X Offset [pix]          : ";
inline constexpr char keyYOffset[] = "Y Offset [pix]          : ";
inline constexpr char keyWidth[] = "Width [pix]             : ";
inline constexpr char keyHeight[] = "Height [pix]            : ";
inline constexpr char keyBinHalfWidth[] = "Bin Half Width [pix]    : ";
inline constexpr char keyBinHalfHeight[] = "Bin Half Height [pix]   : ";
inline constexpr char keyAreaX0[] = "Area X0                 : ";
inline constexpr char keyAreaX1[] = "Area X1                 : ";
inline constexpr char keyAreaY0[] = "Area Y0                 : ";
inline constexpr char keyAreaY1[] = "Area Y1                 : ";
inline constexpr char keyStdFileName[] = "Std File Name           : ";
inline constexpr char keyMapHeight[] = "Map Height              : ";
inline constexpr char keyMapWidth[] = "Map Width               : ";

// hc in eV x angstrom, and the value of pi the stored angles are made with.
inline constexpr double hc = 12398.424360387684;
inline constexpr double pi = 3.1415926535;

// The Bragg angle in degrees of energy e (eV) on a crystal of spacing d
// (angstrom); nothing when there is none: e or d not above 0 or not finite,
// or hc / (2 d e) beyond 1.
std::optional<double> braggAngle(double e, double d);

// The energy shift stored as angle shift a (degrees), read with edge energy e0
// on spacing d, theta0 being braggAngle(e0, d). Not finite when the angle sum
// has a sine of 0.
double shiftOfAngle(double a, double e0, double theta0, double d);

// Writes v as QString::number(v, 'g', 6) writes it: the shorter of fixed and
// exponent form with 6 significant digits, exponent of at least two digits.
// At most maxNumberLength characters from out; returns their end.
inline constexpr int maxNumberLength = 32;
char *writeNumber(char *out, double v);
void appendNumber(QByteArray &out, double v);

} // namespace emp

// Parses the header at the start of `bytes` and puts into *gridStart where the
// grid begins (just past the separator line; the end of the bytes when there is
// none). Lines end with LF or CR LF. Keys are matched case-sensitively with
// their padding, and a later key line overrides an earlier one. Integers that
// do not read as 32-bit decimals, and reals that are not numbers, read 0; the
// standard's file name is the rest of its line.
//
// The header is valid when the first line begins with the magic, the separator
// follows, "Std Edge Energy [eV]", "Spacing [nm]", "Width [pix]" and
// "Height [pix]" were present, width and height are at most EMPHeader::maxSide,
// and the edge energy the grid will be read with (edgeEV when above 0, else the
// header's) gives a Bragg angle with the header's spacing. Each refusal writes
// a debug line. No more than emp::maxHeaderBytes are looked at.
EMPHeader parseEMPHeader(QByteArrayView bytes, double edgeEV = 0, qsizetype *gridStart = nullptr);

struct EMPLoadOptions
{
    // Edge energy the angles are read with when above 0 (the calibration
    // panel's "EdgeEeV"); else the header's own.
    double edgeEV = 0;
    // The map must have the size of the loaded images ("CheckSize").
    bool checkSize = false;
    // Size of the loaded images; -1 x -1 while none is set.
    int imageW = -1;
    int imageH = -1;
};

struct EMPLoadResult
{
    enum Status {
        Loaded,
        CannotOpen,   // the file could not be opened; the header is all zero
        Invalid,      // not a map file, or a header refused
        SizeMismatch, // refused by the size check
        NoMemory,     // its map would not fit into the memory left
        NoValues,     // no grid value reads as a number: the file gives nothing
    };
    Status status = CannotOpen;
    // NoMemory: what its map would take, against what is left for it.
    MemoryBudget::Ask memory;
    // The header as parsed; not valid unless the map was loaded.
    EMPHeader header;
    // The size check found no image size: the caller takes the header's width
    // and height as its image size, so that later loads are checked against it.
    bool adoptsImageSize = false;
    // Grid values the header asks for (width x height), those the file
    // lacked and those that were not finite numbers; the last two read as
    // angle 0.
    qint64 values = 0;
    qint64 missingValues = 0;
    qint64 unreadValues = 0;
    // What the file gave: its usable entries are the grid values that read
    // as numbers.
    FileYield yield;
    // The edge energy the angles were read with: the options' when above 0,
    // else the header's.
    double edgeEV = 0;
    // The header's area, corners in order, and the area the map keeps: the
    // header's held to the map (areaHeldToImage). They differ when the
    // header's area reaches past its map.
    QRectF headerArea;
    QRectF heldArea;

    bool loaded() const { return status == Loaded; }
    bool areaCut() const { return heldArea != headerArea; }
};

// Reads a map file's bytes into `map`. On success the map's grid is the
// header's (its AnalyzeCond is set from the size, bin half sizes and area),
// and its picture and quadratic surface are made anew. The map holds the
// energy shifts of the windows its header's area and bin half sizes walk
// (those whose centre lies on the map), as the run that wrote the file
// recorded them; every other pixel holds no value, and the surface is fitted
// to the windows' centres. A header whose area no walk could take (none
// given, or beside the map) has every pixel hold its value. On any refusal
// the map is left as it was. A file that gives
// nothing (FileYield) is refused: one that is no text (Invalid), or a grid in
// which no value reads as a number (NoValues).
//
// Values are consumed in row order whatever lines they stand on. A value that
// is not a finite number reads as angle 0, and so does a missing one (one
// debug line with the count of each, "run out!" for the missing ones); they
// are counted in the result, so that the caller can tell the user. A shift
// that comes out not finite is stored as 0. A grid larger than the bytes
// after the header could hold (two bytes a value, with a 65536-value
// allowance for short files) is refused before anything is allocated, and so
// is a map that would not fit into the memory left (the one it replaces
// given back first). `fname` names the file in the debug lines.
EMPLoadResult loadEMP(QByteArrayView bytes, const QString &fname, Analyzed2DRes &map, const EMPLoadOptions &options);

// loadEMP over the file's contents ("Can not open" and CannotOpen when it
// cannot be opened).
EMPLoadResult loadEMPFile(const QString &fname, Analyzed2DRes &map, const EMPLoadOptions &options);

struct EMPWriteInput
{
    // Offsets, size, bin half sizes and area as the header records them; the
    // edge energy and spacing, at full precision, also convert the grid.
    EMPHeader header;
    QString stdFileName; // the standard the map was made with, as its selector named it
    QDateTime recordDate = QDateTime::currentDateTime();
};

// The header a calibration's map is saved with: size, bin half sizes and area
// from its scan record, offsets from the calibration panel, the standard's edge
// energy and the crystal's spacing.
EMPHeader empHeaderOf(const AnalyzeCond &cond, int xOffset, int yOffset, double stdEdgeEnergy, double spacing);

enum class EMPSaveStatus {
    Saved,
    UndefinedAngle, // the edge energy, the spacing or a shift give no Bragg angle
    TooLarge,       // the header's size exceeds EMPHeader::maxSide a side
    CannotOpen,
    WriteFailed,
};

struct EMPSaveResult
{
    EMPSaveStatus status = EMPSaveStatus::CannotOpen;
    QString path; // the file name with its suffix, absolute
    // CannotOpen, WriteFailed: what stood in the way ("s.emp is a folder").
    QString why;

    bool saved() const { return status == EMPSaveStatus::Saved; }
};

// Why `map` cannot be written with `in`; nothing when it can. Each refusal
// writes a debug line.
std::optional<EMPSaveStatus> empSaveRefusal(const EMPWriteInput &in, const Analyzed2DRes &map);

// Writes the file's bytes to `out`: the header, one "Map Width" line per map
// row, the separator, and exactly header width x header height grid values
// (the map's value where the map has one, else 0; a shift that is not finite
// is written as angle 0). Checks empSaveRefusal first and writes nothing when
// it refuses. WriteFailed when the device takes less than it is given.
EMPSaveStatus writeEMP(QIODevice &out, const EMPWriteInput &in, const Analyzed2DRes &map);

// The name a map given fname is saved under: with ".emp" added when it has no
// suffix (other suffixes stay), made absolute.
QString empFilePath(const QString &fname);

// Saves under empFilePath(fname). The file is written aside and put in place only when
// complete, so a refused or failed save leaves no file and an existing one as
// it was. "Can not open" or "Can not write" and the name on failure.
EMPSaveResult saveEMPFile(const QString &fname, const EMPWriteInput &in, const Analyzed2DRes &map);
