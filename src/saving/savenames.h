#pragma once

#include <QString>

// The names under which the main window saves pictures, maps and spectra,
// derived from the name the user or a command gave. Every result is an
// absolute path; relative names are taken against the working folder.
namespace SaveNames {

// A result map as TIFF: folder/base-n.tif, whatever suffix the name had.
QString mapTiff(const QString &fname, int n);
// A result map as text: folder/base-n.dat.
QString mapText(const QString &fname, int n);
// The colour-bar copy of a map saved as TIFF: folder/base-n--cBar.suffix with
// the name's own suffix where it names a picture format, else with the map's
// ("tif"), so that the bar is always written beside its map.
QString mapColorBar(const QString &fname, int n);

// The picture of the view: the name itself when it has a suffix, else
// name.png.
QString viewPicture(const QString &fname);
// The same with "-num" added to the base name first.
QString viewPictureWithNumber(const QString &fname, const QString &num);
// The colour-bar copy of a view picture: folder/base-cBar.suffix.
QString viewColorBar(const QString &picture);
// The information file beside a view picture: its suffix replaced by "info".
QString imageInfo(const QString &picture);
// The picture of reference row r's map of type t: folder/base-r-t.suffix, or
// folder/base-r-t.png when the name has no suffix (as viewPicture).
QString referenceMap(const QString &fname, int row, int type);

// The screen picture: the suffix always replaced by "png".
QString screenPicture(const QString &fname);
// A per-pixel spectrum file: the suffix always replaced by "dat".
QString spectraFile(const QString &fname);

// True when `fname` gives a file base to save under: its file name holds more
// than blanks and dots before the suffix. "", " ", "folder/", ".png", "." and
// ".." (also as "sub/..") give none; the names built from them would be
// "-0-0.png", ".png" or "..png", or land in the folder above. Commands and
// save dialogs alike take no other names.
bool hasFileBase(const QString &fname);

// True when s can stand as one plain file-name component: it holds a word
// (holdsNameWord: not empty, not blanks or dots only), no separator ("/",
// "\\", ":"), no "..", no control character.
bool isPlainComponent(const QString &s);
// The file base of an automatic save: base-tag, or whichever of the two is
// not empty (both empty: empty).
QString autoSaveBase(const QString &base, const QString &tag);
// The longest file name an automatic save makes of base and tag: the file
// base with the longest suffix the saves give it (".tiff"). A base and tag
// whose name does not fit the system's limit would fail every save.
QString autoSaveLongestName(const QString &base, const QString &tag);
bool autoSaveNameFits(const QString &base, const QString &tag);

} // namespace SaveNames
