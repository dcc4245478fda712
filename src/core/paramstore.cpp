#include "paramstore.h"

#include "chosenfile.h"
#include "textfile.h"
#include "textitems.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

Cfg cfg;
Cfg netCfg;

void ParamStore::addParam(const QString &key, const QString &value, const QString &args, const QString &comment)
{
    const qsizetype i = m_keys.indexOf(key);
    if (i >= 0) {
        m_values[i] = value;
        m_args[i] = args;
    } else {
        m_keys << key;
        m_values << value;
        m_args << args;
        m_comments << comment;
    }

    const QString upKey = key.toUpper();
    const qsizetype u = m_upKeys.indexOf(upKey);
    if (u >= 0) {
        m_upValues[u] = value;
        m_upArgs[u] = args;
    } else {
        m_upKeys << upKey;
        m_upValues << value;
        m_upArgs << args;
        m_upComments << comment;
    }

    m_histKeys << key;
    m_histUpKeys << upKey;
    m_histValues << value;
    m_histArgs << args;
    m_histComments << comment;
}

QString ParamStore::valueExact(const QString &key, const QString &defaultValue) const
{
    const qsizetype i = m_keys.indexOf(key);
    return i >= 0 ? m_values[i] : defaultValue;
}

QString ParamStore::value(const QString &key, const QString &defaultValue) const
{
    const qsizetype i = m_upKeys.indexOf(key.toUpper());
    return i >= 0 ? m_upValues[i] : defaultValue;
}

bool ParamStore::hasKeyExact(const QString &key) const
{
    return m_keys.contains(key);
}

bool ParamStore::hasKey(const QString &key) const
{
    return m_upKeys.contains(key.toUpper());
}

QStringList ParamStore::allArgs(const QString &key) const
{
    const QString upKey = key.toUpper();
    QStringList out;
    for (qsizetype i = 0; i < m_histUpKeys.size(); ++i) {
        if (m_histUpKeys[i] == upKey)
            out << m_histArgs[i];
    }
    return out;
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

bool Cfg::readFile(const QString &name, FileYield *given)
{
    QStringList chain;
    FileYield yield;
    const bool read = readFileInChain(name, chain, &yield);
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

bool Cfg::readFileInChain(const QString &name, QStringList &chain, FileYield *yield)
{
    fileName = name;
    QFile file(name);
    // An empty name is a normal case at start-up (no file beside the program).
    if (name.isEmpty() || !openRegularFile(file)) {
        qDebug() << "Can't open config file : " << lineHead(name);
        fileName.clear();
        return false;
    }
    // An image or another binary file named by mistake would add keys made of
    // its bytes. Only the file chosen is judged; the files it includes are read
    // as they are.
    if (yield) {
        yield->state = textStateOf(file);
        if (yield->state == FileYield::State::NotText) {
            fileName.clear();
            return false;
        }
    }

    // Files being read in this INCLUDE chain, so that a chain leading back to
    // one of them is cut instead of recursing for ever.
    const QString canonical = QFileInfo(name).canonicalFilePath();
    chain << canonical;

    LineReader in(file, name);
    QString line;
    while (in.readLine(line)) {
        const QString text = stripComment(line);
        if (isBlankLine(text))
            continue;
        QString key;
        const QString args = nextItem(text, key).toString();
        QString value;
        nextItem(args, value);
        if (key.toUpper() == QLatin1String("INCLUDE")) {
            const QString included = QFileInfo(value).canonicalFilePath();
            if (!included.isEmpty() && chain.contains(included)) {
                qDebug() << "INCLUDE of a config file already being read is skipped :" << lineHead(value);
                continue;
            }
            readFileInChain(value, chain, nullptr);
            fileName = name;
            if (yield)
                ++yield->entries;
            continue;
        }
        addParam(key, value, args, QString());
        if (yield)
            ++yield->entries;
    }
    // The key lines before a line too long are taken, as those of a file
    // that ends there.
    if (yield)
        yield->longLine = in.longLine();
    chain.removeLast();
    return true;
}
