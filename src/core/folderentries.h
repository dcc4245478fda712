#pragma once

#include <QString>

#include <memory>
#include <optional>

// The entries of a folder, one at a time, as the system lists them (no order,
// "." and ".." left out), with what the listing itself tells of each. Nothing
// is looked at beyond the listing unless asked (leadsToFile), so that a
// folder of entries that are no files costs a walk no more than its listing.
class FolderEntries
{
public:
    // What the listing tells of an entry without a further look.
    enum class Kind : quint8 {
        File,      // a regular file
        NoFile,    // a folder, a fifo, a device, a socket
        LinkOrUnknown, // a symbolic link, or a file system that does not say
    };
    struct Entry {
        QString name;
        Kind kind = Kind::LinkOrUnknown;
    };

    // An empty folder is the working one. A folder that cannot be listed
    // (there is none, or it may not be read) has no entries.
    explicit FolderEntries(const QString &folder);
    ~FolderEntries();
    FolderEntries(const FolderEntries &) = delete;
    FolderEntries &operator=(const FolderEntries &) = delete;

    // The next entry; none once the listing is over.
    std::optional<Entry> next();

    // Whether the entry next() gave last is a regular file, or a link that
    // leads to one. An entry of kind LinkOrUnknown costs a look at what it
    // names, relative to the folder already opened (the folder's path is not
    // walked again); the others are answered from the listing.
    bool leadsToFile() const;

private:
    struct Listing;
    std::unique_ptr<Listing> listing_;
};
