#include "errpoints.h"

#include "core/textfile.h"
#include "core/textitems.h"
#include "core/textutil.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

ErrPoints globalErrPoints;

bool ErrPoints::load(const QString &name, bool append, int *notNumbers, FileYield *yield)
{
    if (notNumbers)
        *notNumbers = 0;
    FileYield found;
    QFile file(name);
    if (!openRegularFile(file)) {
        qDebug() << "Can't Open" << lineHead(name);
        fileName.clear();
        clear();
        if (yield)
            *yield = found;
        return false;
    }
    found.state = textStateOf(file);
    use = true;
    fileName = QFileInfo(name).canonicalFilePath();
    if (!append)
        clear();

    LineReader in(file, name);
    QString line;
    // A line whose items are no 32-bit integers marks no pixel: a word is no
    // column or row. A file that is no text gives nothing: it is not read past
    // the look at its first bytes.
    while (found.state == FileYield::State::Read && in.readLine(line)) {
        QStringList items;
        if (parseKeyLine(line, 2, QStringLiteral("# Size"), items)) {
            sizeW = items.at(0).toInt();
            sizeH = items.at(1).toInt();
            clear();
            found.entries = 0;
            continue;
        }
        const QString text = stripComment(line).simplified();
        QString x, y;
        const QStringView rest = nextItem(text, x);
        if (text.isEmpty() || rest.trimmed().isEmpty())
            continue; // fewer than two items
        nextItem(rest, y);
        const std::optional<int> px = intNumberOf(x);
        const std::optional<int> py = intNumberOf(y);
        if (!px || !py) {
            if (notNumbers)
                ++*notNumbers;
            continue;
        }
        addPoint(QPoint(*px, *py));
        ++found.entries;
    }
    // The points before a line too long stay: they are the list's own.
    found.longLine = in.longLine();
    if (yield)
        *yield = found;
    return true;
}

QString errPointsEntryWords()
{
    return QCoreApplication::translate("ErrPoints", "pixels");
}

void ErrPoints::clear()
{
    points_.clear();
    index_.clear();
    use = false;
}

void ErrPoints::addPoint(const QPoint &p)
{
    points_.append(p);
    index_.insert(p);
}
