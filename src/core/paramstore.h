#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct FileYield;

// Key/value store of the configuration and of the batch interpreter's variables.
// Every entry has a key, a value (one item), an argument string (the text that
// followed the key) and a comment. Lookups return a caller-given default when
// the key is absent.
class ParamStore
{
public:
    void addParam(const QString &key, const QString &value, const QString &args, const QString &comment);

    QString valueExact(const QString &key, const QString &defaultValue) const;
    QString value(const QString &key, const QString &defaultValue) const;
    bool hasKeyExact(const QString &key) const;
    bool hasKey(const QString &key) const;
    QStringList allArgs(const QString &key) const;
    const QStringList &keys() const { return m_keys; }

    // The value of a key that means a whole number, by any case: one in
    // [least, most]. A value that is no such number (a word, "60x78", "1.5",
    // one out of the range) is refused with a debug line naming key and value,
    // and `defaultValue` stands, as it does without the key.
    int wholeNumber(const QString &key, int defaultValue, int least, int most) const;
    // The same by exact case.
    int wholeNumberExact(const QString &key, int defaultValue, int least, int most) const;
    // A switch: "1" is on, "0" off, anything else is refused as above.
    bool switchOn(const QString &key, bool defaultValue) const;
    bool switchOnExact(const QString &key, bool defaultValue) const;

    // Adds the entries of a command line (program name included in argv).
    void parseArgs(int argc, const char *const *argv);
    void parseArgs(const QStringList &items);

private:
    std::optional<QString> upValue(const QString &key) const;
    std::optional<QString> exactValue(const QString &key) const;

    struct Entry
    {
        QString value, args, comment;
    };
    struct Addition
    {
        QString upKey, args;
    };
    // One row a distinct key by exact case, in order of first appearance;
    // a key added again replaces its row's value and arguments.
    QStringList m_keys;
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_rowOf;
    // The same by upper-cased key, where only the last one counts.
    QHash<QString, Entry> m_upEntries;
    // Every addition, repetitions included, in order. Few containers a key,
    // each growing by amortised constant steps: a file of many keys costs
    // each key the same.
    QList<Addition> m_additions;
};

// What one reading of a configuration (a file and its INCLUDE files) may
// take. Past any of these the reading stops, with a debug line naming the
// bound; what was added before stays.
struct ConfigBounds
{
    qsizetype includeLines = 10000; // INCLUDE lines taken, repetitions included
    qsizetype keyLines = 100000;    // key lines added, repetitions included
    qint64 bytes = qint64(8) << 20; // read from disk, every file counted once
    // The time looking up the names of files to read may take, counted as a
    // folder walk counts its looks (WalkBudget): a name the system takes long
    // to resolve (a long chain of links) costs what no count above sees. Only
    // names with a link on their way are timed (lookAtName); plain names, like
    // the lines themselves, are bounded by their counts, however slowly they
    // are taken, so an honest file within them is read whole.
    qint64 timeMilliseconds = 1000;
};

// Why a reading of a configuration stopped before its end: the bound it met
// and the file it was reading then. The lines after were not read, those of
// the files that INCLUDEd that one too.
struct ConfigStop
{
    enum class Bound { IncludeLines, KeyLines, Bytes, Time };
    Bound bound = Bound::IncludeLines;
    qint64 limit = 0; // the bound's figure: lines, bytes or milliseconds
    QString file;
};

// For the user, who sees it at start: "Configuration read in part: ...".
QString configStopNotice(const ConfigStop &stop);

// For tests only: called with the name each time a configuration reading
// looks a name up on disk. Null (the default) calls nothing.
using ConfigLookHook = void (*)(const QString &name);
void setConfigLookHook(ConfigLookHook hook);

// A ParamStore filled from the command line and a configuration file.
class Cfg : public ParamStore
{
public:
    void init(int argc, const char *const *argv, bool read, const QString &defaultFileName,
              const QStringList &optionNames);
    // Reads a configuration file the user chose (with its INCLUDE files);
    // what the chosen file gave goes into *yield, its entries its key lines.
    // `also`, when given, gets the same entries in the same order from the
    // same reading. Each file is read from disk once however often it is
    // INCLUDEd; an INCLUDE adds its file's entries at that point every time.
    // A file (chosen or INCLUDEd) with a NUL among its first bytes is no text
    // and adds nothing.
    bool readFile(const QString &fileName, FileYield *yield = nullptr, Cfg *also = nullptr);
    // Why the last reading stopped before its end; none when it read all.
    const std::optional<ConfigStop> &readingStopped() const { return m_stopped; }

    QString fileName;
    ConfigBounds bounds;

private:
    std::optional<ConfigStop> m_stopped;
};

// The application's configuration, filled at start-up.
extern Cfg cfg;
// Network switches and endpoints, looked up with built-in defaults.
extern Cfg netCfg;
