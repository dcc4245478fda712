#include "batchctrl.h"

#include "core/textfile.h"

#include <QDebug>
#include <QFile>

BatchCtrl::BatchCtrl(QWidget *parent)
    : QWidget(parent)
{
}

void BatchCtrl::setBatchFile(const QString &fname)
{
    QFile file(fname);
    if (!openRegularFile(file, QIODevice::Text))
        return;
    m_editorText.clear();
    LineReader in(file, fname);
    QString line;
    while (in.readLine(line))
        m_editorText += line + u'\n';
}

void BatchCtrl::execCmdsSlot()
{
    QStringList lines = m_editorText.split(u'\n');
    lines << QStringLiteral(":end");
    dispatchCmds(lines);
}

void BatchCtrl::dispatchCmds(const QStringList &lines)
{
    m_dispatched << lines;
    // Makes the stand-in's work visible to the start-up tests.
    qDebug() << "BatchCtrl stand-in would dispatch" << lines;
    emit doDispatchCmds(lines);
}
