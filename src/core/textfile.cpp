#include "textfile.h"

#include <QDebug>
#include <QFileInfo>

bool isRegularFileOrMissing(const QString &name)
{
    // The system ends a name at a NUL and would open a file other than the
    // one named: INCLUDE lines could then read one file under endless names.
    if (name.contains(QChar(u'\0'))) {
        qDebug() << "Not a file name, not read:" << name;
        return false;
    }
    const QFileInfo info(name);
    if (!info.exists() || info.isFile())
        return true;
    qDebug() << "Not a regular file, not read:" << name;
    return false;
}

bool openRegularFile(QFile &file, QIODevice::OpenMode mode)
{
    if (!isRegularFileOrMissing(file.fileName()) || !file.open(mode | QIODevice::ReadOnly))
        return false;
    // The name may have been replaced by something else since it was looked at.
    if (file.isSequential()) {
        qDebug() << "Not a regular file, not read:" << file.fileName();
        file.close();
        return false;
    }
    return true;
}

LineReader::LineReader(QIODevice &device, const QString &name, qint64 maxLineBytes)
    : device_(device)
    , name_(name)
    , maxLineBytes_(maxLineBytes)
{
}

bool LineReader::readLine(QByteArray &line)
{
    line.clear();
    refused_ = false;
    bool any = false;
    qint64 length = 0; // of the whole line, kept or not
    char chunk[4096];
    for (;;) {
        const qint64 n = device_.readLine(chunk, qint64(sizeof chunk));
        if (n <= 0)
            break;
        any = true;
        const bool ends = chunk[n - 1] == '\n';
        const qint64 content = ends ? n - 1 : n;
        length += content;
        if (length > maxLineBytes_ + 1) { // one more for a "\r" before the end
            if (!refused_)
                line = QByteArray();
            refused_ = true;
        } else {
            line.append(chunk, content);
        }
        if (ends)
            break;
    }
    if (!any)
        return false;
    ++lineNumber_;
    if (!refused_ && line.endsWith('\r'))
        line.chop(1);
    if (!refused_ && line.size() > maxLineBytes_) {
        line = QByteArray();
        refused_ = true;
    }
    if (refused_) {
        qDebug() << "Line" << lineNumber_ << "longer than" << maxLineBytes_ << "bytes, not read:" << name_;
        return true;
    }
    if (lineNumber_ == 1 && line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    return true;
}

bool LineReader::readLine(QString &line)
{
    const bool got = readLine(bytes_);
    line = QString::fromUtf8(bytes_);
    return got;
}

QString LineReader::readLine()
{
    QString line;
    readLine(line);
    return line;
}
