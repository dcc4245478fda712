#include "paramstore.h"

#include "chosenfile.h"
#include "textfile.h"
#include "textitems.h"
#include "textutil.h"
#include "walkbudget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <optional>

#include <sys/stat.h>

Cfg cfg;
Cfg netCfg;

void ParamStore::addParam(const QString &key, const QString &value, const QString &args, const QString &comment)
{
    if (const auto i = m_rowOf.constFind(key); i != m_rowOf.cend()) {
        Entry &row = m_entries[*i];
        row.value = value;
        row.args = args;
    } else {
        m_rowOf.insert(key, m_keys.size());
        m_keys << key;
        m_entries << Entry{value, args, comment};
    }

    const QString upKey = key.toUpper();
    if (const auto u = m_upEntries.find(upKey); u != m_upEntries.end()) {
        u->value = value;
        u->args = args;
    } else {
        m_upEntries.insert(upKey, Entry{value, args, comment});
    }

    m_additions << Addition{upKey, args};
}

QString ParamStore::valueExact(const QString &key, const QString &defaultValue) const
{
    const qsizetype i = m_rowOf.value(key, -1);
    return i >= 0 ? m_entries[i].value : defaultValue;
}

QString ParamStore::value(const QString &key, const QString &defaultValue) const
{
    const auto u = m_upEntries.constFind(key.toUpper());
    return u != m_upEntries.cend() ? u->value : defaultValue;
}

bool ParamStore::hasKeyExact(const QString &key) const
{
    return m_rowOf.contains(key);
}

bool ParamStore::hasKey(const QString &key) const
{
    return m_upEntries.contains(key.toUpper());
}

QStringList ParamStore::allArgs(const QString &key) const
{
    const QString upKey = key.toUpper();
    QStringList out;
    for (const Addition &added : m_additions) {
        if (added.upKey == upKey)
            out << added.args;
    }
    return out;
}

namespace {

// The number a key's value (none without the key) means, else the default:
// a port read from "60x78" as 0 would have the server listen where nobody
// finds it, so a value that is no number is refused and said so.
int takenNumber(const QString &key, const std::optional<QString> &text, int defaultValue, int least, int most)
{
    if (!text)
        return defaultValue;
    if (const std::optional<qint64> v = wholeNumberOf(*text); v && *v >= least && *v <= most)
        return int(*v);
    qDebug().noquote() << QStringLiteral("Config value refused: %1 \"%2\" is no whole number from %3 to %4; %5 is used")
                              .arg(key, lineHead(*text))
                              .arg(least)
                              .arg(most)
                              .arg(defaultValue);
    return defaultValue;
}

// A switch is on only when it reads as 1, as switches always have: "USE_SERVER
// no" must not open the server. Any other value is off, and said so when it is
// not the 0 a user writes for off.
bool takenSwitch(const QString &key, const std::optional<QString> &text, bool defaultValue)
{
    if (!text)
        return defaultValue;
    const std::optional<qint64> v = wholeNumberOf(*text);
    if (v && (*v == 0 || *v == 1))
        return *v == 1;
    qDebug().noquote() << QStringLiteral("Config value refused: %1 \"%2\" is neither 0 nor 1; off is used")
                              .arg(key, lineHead(*text));
    return false;
}

} // namespace

std::optional<QString> ParamStore::upValue(const QString &key) const
{
    const auto u = m_upEntries.constFind(key.toUpper());
    return u != m_upEntries.cend() ? std::optional<QString>(u->value) : std::nullopt;
}

std::optional<QString> ParamStore::exactValue(const QString &key) const
{
    const qsizetype i = m_rowOf.value(key, -1);
    return i >= 0 ? std::optional<QString>(m_entries[i].value) : std::nullopt;
}

int ParamStore::wholeNumber(const QString &key, int defaultValue, int least, int most) const
{
    return takenNumber(key, upValue(key), defaultValue, least, most);
}

int ParamStore::wholeNumberExact(const QString &key, int defaultValue, int least, int most) const
{
    return takenNumber(key, exactValue(key), defaultValue, least, most);
}

bool ParamStore::switchOn(const QString &key, bool defaultValue) const
{
    return takenSwitch(key, upValue(key), defaultValue);
}

bool ParamStore::switchOnExact(const QString &key, bool defaultValue) const
{
    return takenSwitch(key, exactValue(key), defaultValue);
}

void ParamStore::parseArgs(int argc, const char *const *argv)
{
    QStringList items;
    for (int i = 0; i < argc; ++i)
        items << QString::fromUtf8(argv[i]);
    parseArgs(items);
}

namespace {

bool beginsWithDash(const QString &item)
{
    return item.startsWith(u'-');
}

// "-5", "-.5" and the like are values, not options.
bool isNegativeNumberLike(const QString &item)
{
    if (item.size() < 2 || item[0] != u'-')
        return false;
    const QChar c = item[1];
    return c == u'.' || c.isNumber();
}

} // namespace

void ParamStore::parseArgs(const QStringList &items)
{
    qsizetype i = 0;
    while (i < items.size()) {
        const QString &key = items[i];
        if (!beginsWithDash(key)) {
            ++i;
            continue;
        }
        QString value;
        if (i + 1 < items.size()) {
            const QString &next = items[i + 1];
            if (!beginsWithDash(next) || isNegativeNumberLike(next))
                value = next;
        }
        QStringList argItems;
        qsizetype j = i + 1;
        while (j < items.size() && !beginsWithDash(items[j]))
            argItems << items[j++];
        addParam(key, value, argItems.join(u' '), QString());
        i = j;
    }
}

void Cfg::init(int argc, const char *const *argv, bool read, const QString &defaultFileName,
               const QStringList &optionNames)
{
    parseArgs(argc, argv);
    fileName.clear();
    QString name = defaultFileName;
    for (const QString &option : optionNames)
        name = value(option, name);
    if (read && !name.isEmpty())
        readFile(name);
}

namespace {

std::atomic<ConfigLookHook> configLookHook = nullptr;

// A file by what it is on disk, whatever name reaches it: device and inode.
using FileKey = QPair<quint64, quint64>;

FileKey keyOf(const struct stat &info)
{
    return FileKey(quint64(info.st_dev), quint64(info.st_ino));
}

// What `name` names now, looked at without opening it (lookAtName: timed
// only through a link).
NameLook lookUp(const QString &name)
{
    if (name.isEmpty() || name.contains(QChar(u'\0')))
        return {};
    if (const ConfigLookHook hook = configLookHook.load())
        hook(name);
    return lookAtName(name);
}

struct ConfigLine
{
    QString key, value, args;
    bool include = false; // `value` names the file
};

// A file as it was read, once: its key and INCLUDE lines in order.
struct ReadConfigFile
{
    FileYield::State state = FileYield::State::Read;
    QList<ConfigLine> lines;
};

// One reading of a configuration file with its INCLUDE files into one or
// two stores. A file is read from disk when it is first taken, its lines
// added as they come and kept; every later INCLUDE of it adds the lines kept.
// So a file INCLUDEd again costs no reading, and the lines kept are never
// more than those added. A name is looked up on disk once: what it named
// then (or that it named nothing to read) stands for the whole reading, so
// that a name the system takes long to resolve costs that once.
class ConfigReading
{
public:
    ConfigReading(const ConfigBounds &bounds, Cfg &store, Cfg *also)
        : m_bounds(bounds)
        , m_looks(bounds.timeMilliseconds * 1000000)
    {
        m_looks.startStep();
        m_stores << &store;
        if (also)
            m_stores << also;
    }

    // Adds the entries of the file `name` names; `yield`, given for the file
    // chosen, gets what it gave. False when it cannot be opened or is no text.
    bool take(const QString &name, FileYield *yield);
    const std::optional<ConfigStop> &stopped() const { return m_stop; }

private:
    // A file already read, or being read: true when taken so.
    bool takeKnown(const FileKey &key, const QString &name);
    bool readAndTake(QFile &file, const FileKey &key, const QString &name, FileYield *yield);
    void add(const ConfigLine &line, const QString &from, FileYield *yield);
    void stop(ConfigStop::Bound bound, qint64 limit, const char *what, const QString &from);

    const ConfigBounds m_bounds;
    WalkBudget m_looks;
    QList<Cfg *> m_stores;
    QHash<FileKey, ReadConfigFile> m_files;
    // Every name looked up, and the file it named; none: nothing to read.
    QHash<QString, std::optional<FileKey>> m_names;
    // Files being taken: an INCLUDE of one of them is cut, not followed for ever.
    QSet<FileKey> m_chain;
    qsizetype m_includeLines = 0;
    qsizetype m_keyLines = 0;
    qint64 m_bytes = 0;
    std::optional<ConfigStop> m_stop;
};

bool ConfigReading::take(const QString &name, FileYield *yield)
{
    if (const auto seen = m_names.constFind(name); seen != m_names.cend()) {
        if (*seen && takeKnown(**seen, name))
            return true;
        qDebug() << "Can't open config file : " << lineHead(name);
        return false;
    }
    const NameLook look = lookUp(name);
    if (look.found && S_ISREG(look.info.st_mode)) {
        const FileKey key = keyOf(look.info);
        m_names.insert(name, key);
        if (takeKnown(key, name))
            return true;
    }
    QFile file(name);
    struct stat info {};
    // An empty name is a normal case at start-up (no file beside the program).
    // The open follows the name's links again: timed as its look was.
    const qint64 started = WalkBudget::wallNow();
    const bool opened = !name.isEmpty() && openRegularFile(file) && ::fstat(file.handle(), &info) == 0;
    if (look.throughLink)
        WalkBudget::looked(started);
    if (!opened) {
        m_names.insert(name, std::nullopt);
        qDebug() << "Can't open config file : " << lineHead(name);
        return false;
    }
    m_names.insert(name, keyOf(info));
    // Something else put under the name since it was looked at.
    if (takeKnown(keyOf(info), name))
        return true;
    return readAndTake(file, keyOf(info), name, yield);
}

bool ConfigReading::takeKnown(const FileKey &key, const QString &name)
{
    if (m_chain.contains(key)) {
        qDebug() << "INCLUDE of a config file already being read is skipped :" << lineHead(name);
        return true;
    }
    const auto known = m_files.constFind(key);
    if (known == m_files.cend())
        return false;
    // A copy that shares the lines: the table may grow while they are added.
    const QList<ConfigLine> lines = known->lines;
    m_chain.insert(key);
    for (const ConfigLine &line : lines) {
        if (m_stop)
            break;
        add(line, name, nullptr);
    }
    m_chain.remove(key);
    return true;
}

bool ConfigReading::readAndTake(QFile &file, const FileKey &key, const QString &name, FileYield *yield)
{
    if (m_bytes >= m_bounds.bytes) {
        stop(ConfigStop::Bound::Bytes, m_bounds.bytes, "bytes read", name);
        return true;
    }
    // An image or another binary file named by mistake would add keys made
    // of its bytes; as every chosen file, it is judged by its first bytes
    // and read no further.
    ReadConfigFile &read = m_files[key];
    read.state = textStateOf(file);
    if (yield)
        yield->state = read.state;
    if (read.state != FileYield::State::Read) {
        m_bytes += std::min<qint64>(file.size(), textLookBytes);
        if (read.state == FileYield::State::NotText && !yield) {
            FileYield included;
            included.state = read.state;
            qDebug().noquote() << "Config file gives nothing:"
                               << givesNothingWhy(included, QStringLiteral("\"%1\"").arg(lineHead(name)),
                                                  QStringLiteral("key lines"));
        }
        return read.state != FileYield::State::NotText;
    }

    m_chain.insert(key);
    LineReader in(file, name);
    qint64 at = 0;
    QString line;
    while (!m_stop) {
        // Files read meanwhile through INCLUDE lines took from the same bytes.
        in.setReadLimit(at + std::max<qint64>(0, m_bounds.bytes - m_bytes));
        const bool got = in.readLine(line);
        m_bytes += file.pos() - at;
        at = file.pos();
        if (!got) {
            if (in.cutAtLimit())
                stop(ConfigStop::Bound::Bytes, m_bounds.bytes, "bytes read", name);
            break;
        }
        const QString text = stripComment(line);
        if (isBlankLine(text))
            continue;
        ConfigLine entry;
        entry.args = nextItem(text, entry.key).toString();
        nextItem(entry.args, entry.value);
        entry.include = entry.key.toUpper() == QLatin1String("INCLUDE");
        // Looked up again: the table may have grown.
        m_files[key].lines << entry;
        add(entry, name, yield);
    }
    // The key lines before a line too long are taken, as those of a file
    // that ends there.
    if (yield)
        yield->longLine = in.longLine();
    m_chain.remove(key);
    return true;
}

void ConfigReading::add(const ConfigLine &line, const QString &from, FileYield *yield)
{
    // Every line passes here, also those of a file INCLUDEd again; the
    // steady clock alone is read here, the thread's work once a step.
    if (m_looks.stepOver()) {
        m_looks.endStep();
        if (m_looks.walkOver())
            return stop(ConfigStop::Bound::Time, m_bounds.timeMilliseconds,
                        "ms spent looking up the names of files to read (waits for a busy processor not counted)",
                        from);
        m_looks.startStep();
    }
    if (line.include) {
        if (m_includeLines >= m_bounds.includeLines)
            return stop(ConfigStop::Bound::IncludeLines, m_bounds.includeLines, "INCLUDE lines", from);
        ++m_includeLines;
        if (yield)
            ++yield->entries;
        take(line.value, nullptr);
        return;
    }
    if (m_keyLines >= m_bounds.keyLines)
        return stop(ConfigStop::Bound::KeyLines, m_bounds.keyLines, "key lines", from);
    ++m_keyLines;
    if (yield)
        ++yield->entries;
    for (Cfg *store : std::as_const(m_stores))
        store->addParam(line.key, line.value, line.args, QString());
}

void ConfigReading::stop(ConfigStop::Bound bound, qint64 limit, const char *what, const QString &from)
{
    m_stop = ConfigStop{bound, limit, from};
    qDebug().noquote() << QStringLiteral("Config reading stopped at its bound of %1 %2, in \"%3\": the rest is not read")
                              .arg(limit)
                              .arg(QLatin1String(what), lineHead(from));
}

} // namespace

void setConfigLookHook(ConfigLookHook hook)
{
    configLookHook = hook;
}

QString configStopNotice(const ConfigStop &stop)
{
    QString bound;
    switch (stop.bound) {
    case ConfigStop::Bound::IncludeLines:
        bound = QCoreApplication::translate("Config", "%1 INCLUDE lines").arg(stop.limit);
        break;
    case ConfigStop::Bound::KeyLines:
        bound = QCoreApplication::translate("Config", "%1 key lines").arg(stop.limit);
        break;
    case ConfigStop::Bound::Bytes:
        bound = QCoreApplication::translate("Config", "%1 bytes read").arg(stop.limit);
        break;
    case ConfigStop::Bound::Time:
        bound = QCoreApplication::translate("Config", "%1 ms spent looking up the names of files to read (waits for "
                                                      "a busy processor not counted)")
                    .arg(stop.limit);
        break;
    }
    return QCoreApplication::translate("Config",
                                       "Configuration read in part: its reading stopped at its bound of %1, in %2; "
                                       "no line after that point was read, in that file or in those that INCLUDE it")
        .arg(bound, lineHead(stop.file));
}

bool Cfg::readFile(const QString &name, FileYield *given, Cfg *also)
{
    FileYield yield;
    ConfigReading reading(bounds, *this, also);
    const bool read = reading.take(name, &yield);
    fileName = read ? name : QString();
    m_stopped = reading.stopped();
    if (also) {
        also->fileName = fileName;
        also->m_stopped = m_stopped;
    }
    if (given)
        *given = yield;
    // The file chosen is judged as every chosen file: one that gives no key
    // line adds nothing to the store, and says so.
    const QString shown = QStringLiteral("\"%1\"").arg(lineHead(name));
    if (yield.state != FileYield::State::CannotOpen && yield.givesNothing())
        qDebug().noquote() << "Config file gives nothing:" << givesNothingWhy(yield, shown, QStringLiteral("key lines"));
    else if (yield.longLine > 0)
        qDebug().noquote() << "Config file read in part:" << shown << longLineWhy(yield);
    return read;
}
