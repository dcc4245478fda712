#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <functional>

// Writing files so that the one standing under a name is replaced only by a
// complete new one: the new file is written aside in the same folder and
// renamed over the old one once every byte has reached it. On any failure the
// old file stays as it was and nothing else is left in the folder.

// A file written aside that takes a write of fewer bytes than it was handed
// as failed: the system gives a short count, and no error, when a size limit
// or the end of the disk is reached part way. Every later write fails too,
// and the file can no longer be committed. Keeps why the first write failed.
class WholeSaveFile : public QSaveFile
{
public:
    explicit WholeSaveFile(const QString &name);

    // open() for writing; on failure `why` says what stood in the way.
    bool openForWriting(QIODevice::OpenMode mode = QIODevice::NotOpen);
    // Why the file could not be opened, written or put in place, naming it
    // by its file name ("m-t.dat is a folder", "m-t.dat cannot be written:
    // File too large"); empty while nothing failed.
    QString why() const { return m_why; }
    // Takes the call that just failed (errno its error, 0 for none) as the
    // end of this file: kept aside, never committed.
    void failed(int error);

protected:
    qint64 writeData(const char *data, qint64 len) override;

private:
    QString m_why;
};

// Puts `file` in place when everything written to it reached the disk;
// otherwise discards it, and file.why() says why. False on any failure.
bool commitWhole(WholeSaveFile &file);

// `bytes` as the file `name`, with the extra open flags of `mode` (Text).
// When it fails, `why` (if given) says why, as WholeSaveFile::why.
bool writeWhole(const QString &name, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::NotOpen,
                QString *why = nullptr);

// What `write` writes to the device as the file `name`; kept only when it
// returns true and every write succeeded.
bool writeWhole(const QString &name, const std::function<bool(QIODevice &)> &write,
                QIODevice::OpenMode mode = QIODevice::NotOpen, QString *why = nullptr);

// One file of a set that writeWholeSet writes.
struct WholeFile
{
    QString name;
    QByteArray bytes;
    QIODevice::OpenMode mode = QIODevice::NotOpen; // extra open flags (Text)
};

// What became of a set.
struct SetWritten
{
    // The names not put in place: none when all were.
    QStringList unwritten;
    // When some were not: the member in the way, by its file name, and why
    // ("a-std.dat is a folder", "a.png cannot be written: File too large").
    QString why;
};

// Files that belong together (a picture and its colour bar): every one is
// written aside first, and they are put in place only when all are complete,
// so that a failure leaves the whole older set. Returns the names not put in
// place: none when all were, all of them when any write failed. Only a rename
// failing after others were done (the set lies in one folder, so hardly
// ever) leaves the ones before it in place; they are not returned.
SetWritten writeWholeSet(const QList<WholeFile> &files);
// The same for a set of which every file must have been made: one without
// bytes (no picture to make, a format its name does not give) fails the whole
// set, and nothing is written.
SetWritten writeMadeSet(const QList<WholeFile> &files);
