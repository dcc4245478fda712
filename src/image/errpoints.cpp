#include "errpoints.h"

#include "core/textitems.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

ErrPoints globalErrPoints;

namespace {

int intOrZero(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : 0;
}

} // namespace

bool ErrPoints::load(const QString &name, bool append)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Can't Open" << name;
        fileName.clear();
        clear();
        return false;
    }
    use = true;
    fileName = QFileInfo(name).canonicalFilePath();
    if (!append)
        clear();

    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        QStringList items;
        if (parseKeyLine(line, 2, QStringLiteral("# Size"), items)) {
            sizeW = intOrZero(items.at(0));
            sizeH = intOrZero(items.at(1));
            clear();
            continue;
        }
        const QString text = stripComment(line).simplified();
        QString x, y;
        const QString rest = nextItem(text, x);
        if (text.isEmpty() || rest.trimmed().isEmpty())
            continue; // fewer than two items
        nextItem(rest, y);
        addPoint(QPoint(intOrZero(x), intOrZero(y)));
    }
    return true;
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
