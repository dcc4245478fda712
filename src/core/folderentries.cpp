#include "folderentries.h"

#include "core/walkbudget.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

struct FolderEntries::Listing {
    DIR *dir = nullptr;
    // The entry given last, as the system named it: a name that is no valid
    // text in the locale would not come back the same from its decoding.
    QByteArray name;
    Kind kind = Kind::NoFile;
    ~Listing()
    {
        if (dir)
            ::closedir(dir);
    }
};

FolderEntries::FolderEntries(const QString &folder)
    : listing_(std::make_unique<Listing>())
{
    // The system ends a name at a NUL and would list another folder.
    if (folder.contains(QChar(u'\0')))
        return;
    const QByteArray path = folder.isEmpty() ? QByteArrayLiteral(".") : QFile::encodeName(folder);
    listing_->dir = ::opendir(path.constData());
}

FolderEntries::~FolderEntries() = default;

std::optional<FolderEntries::Entry> FolderEntries::next()
{
    if (!listing_->dir)
        return std::nullopt;
    for (;;) {
        const dirent *e = ::readdir(listing_->dir);
        if (!e) {
            // The end, or a listing that broke off: either way nothing more.
            ::closedir(listing_->dir);
            listing_->dir = nullptr;
            listing_->kind = Kind::NoFile;
            return std::nullopt;
        }
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        Kind kind = Kind::NoFile;
        switch (e->d_type) {
        case DT_REG:
            kind = Kind::File;
            break;
        case DT_LNK:
        case DT_UNKNOWN:
            kind = Kind::LinkOrUnknown;
            break;
        default:
            break;
        }
        WalkBudget::listed();
        listing_->name = QByteArray(n);
        listing_->kind = kind;
        return Entry{QFile::decodeName(n), kind};
    }
}

bool FolderEntries::leadsToFile() const
{
    if (listing_->kind != Kind::LinkOrUnknown)
        return listing_->kind == Kind::File;
    struct stat info {};
    const qint64 started = WalkBudget::wallNow();
    const bool file =
        ::fstatat(::dirfd(listing_->dir), listing_->name.constData(), &info, 0) == 0 && S_ISREG(info.st_mode);
    WalkBudget::looked(started);
    return file;
}
