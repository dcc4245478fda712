#pragma once

// Saves that fail half-way, as on a full disk, and the files that must
// outlive them.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

// While it lives, a write that would take a file of this process past
// `bytes` fails part way (EFBIG): the soft RLIMIT_FSIZE is lowered, after
// the program's own start-up step against the signals of failed writes
// (ignoreWriteSignals, as main() calls it). The writer sees the error
// instead of the process ending by SIGXFSZ only through that step: without
// it, the test process ends. The limit is put back on destruction (the soft limit may always be raised again up to
// the hard one). Only regular files are limited: the pipes and terminals a
// test's output goes to are not.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // False when the limit could not be set.
    bool active() const { return active_; }

private:
    rlimit old_{};
    bool active_ = false;
};

// Every file under `folder` (sub-folders too, hidden ones too), relative to
// it, sorted.
QStringList filesUnder(const QString &folder);

// Files put in a folder before a save, each with bytes of its own that no
// save would write, to be compared with what the folder holds afterwards.
class OldFiles
{
public:
    // Writes each of `names` (relative to `folder`, sub-folders made as
    // needed) with `size` bytes.
    OldFiles(const QString &folder, const QStringList &names, qsizetype size = 8192);

    // False when a file could not be written.
    bool written() const { return written_; }
    // The files that still hold their old bytes, and those that do not.
    QStringList unchanged() const;
    QStringList changed() const;
    // The files under the folder (see filesUnder) that are none of the old ones.
    QStringList strays() const;

private:
    QString folder_;
    QMap<QString, QByteArray> bytes_;
    bool written_ = true;
};
