#include "batchctrl.h"

#include "batch/batchfile.h"
#include "core/chosenfile.h"
#include "core/globals.h"
#include "core/savefile.h"
#include "core/textfile.h"
#include "core/textitems.h"
#include "widgets/filedialog.h"

#include <QDebug>
#include <QFile>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

_FileDialog *makeBatchFileDialog(QFileDialog::AcceptMode mode, QWidget *parent)
{
    auto *dialog = new _FileDialog(QString(), parent);
    dialog->setDirectory(batchRoot);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(mode);
    dialog->setNameFilters({QStringLiteral("Batch File (*.bat)"), QStringLiteral("Any Files (* *.*)")});
    // A typed name gets the suffix before the dialog asks whether to replace
    // a file, so it asks about the file that is written.
    if (mode == QFileDialog::AcceptSave)
        dialog->setDefaultSuffix(batchFileSuffix());
    return dialog;
}

} // namespace

BatchCtrl::BatchCtrl(QWidget *parent)
    : QMainWindow(parent)
{
    setupUi(this);
    // The oldest lines go first: a script or a peer may log without end.
    BatchLogs->setMaximumBlockCount(maxLogLines);
    m_saveDialog = makeBatchFileDialog(QFileDialog::AcceptSave, this);
    m_loadDialog = makeBatchFileDialog(QFileDialog::AcceptOpen, this);

    connect(Exec, &QPushButton::clicked, this, &BatchCtrl::execCmdsSlot);
    connect(Clear, &QPushButton::clicked, this, &BatchCtrl::clear);
    connect(ClearLog, &QPushButton::clicked, this, &BatchCtrl::clearLog);
    connect(Save, &QPushButton::clicked, m_saveDialog, &QFileDialog::show);
    connect(Load, &QPushButton::clicked, m_loadDialog, &QFileDialog::show);
    connect(m_saveDialog, &QFileDialog::fileSelected, this, &BatchCtrl::save);
    connect(m_loadDialog, &QFileDialog::fileSelected, this, &BatchCtrl::load);
}

BatchCtrl::~BatchCtrl() = default;

void BatchCtrl::setDispatcher(BatchDispatcher *dispatcher)
{
    m_dispatcher = dispatcher;
    // The interpreter lives in its own thread: these connections are queued.
    connect(Stop, &QPushButton::clicked, dispatcher, &BatchDispatcher::batchStopSlot);
    connect(this, &BatchCtrl::doDispatchCmds, dispatcher, &BatchDispatcher::doDispatchCmds);
    connect(dispatcher, &BatchDispatcher::Log, this, &BatchCtrl::Log);
    connect(dispatcher, &BatchDispatcher::listEnded, this, &BatchCtrl::listEnded);
}

quint64 BatchCtrl::dispatchCmds(const QStringList &cmdLines)
{
    const quint64 tag = ++m_lastListTag;
    qDebug() << "dispatch batch list" << tag << itemsHead(cmdLines);
    emit doDispatchCmds(cmdLines, tag);
    return tag;
}

void BatchCtrl::execCmdsSlot()
{
    m_cmdLines = BatchCmds->toPlainText().split(u'\n');
    m_cmdLines << QStringLiteral(":end");
    dispatchCmds(m_cmdLines);
}

void BatchCtrl::Log(const QString &LogMsg)
{
    // At the log's cursor, which is at the end unless the user moved it: a
    // text without a line end goes on in the same log line as the next text.
    // Each line is cut at maxLogLineLength, with "…" to say so.
    QTextCursor cursor = BatchLogs->textCursor();
    qsizetype from = 0;
    while (from <= LogMsg.size()) {
        qsizetype end = LogMsg.indexOf(u'\n', from);
        const bool ends = end >= 0;
        if (!ends)
            end = LogMsg.size();
        const qsizetype held = cursor.block().length() - 1;
        const qsizetype room = maxLogLineLength - held;
        if (room > 0 && end > from)
            cursor.insertText(lineHead(QStringView(LogMsg).sliced(from, end - from), room));
        if (!ends)
            break;
        cursor.insertBlock();
        from = end + 1;
    }
    BatchLogs->moveCursor(QTextCursor::End);
    // A failure, of the window's own or of a script line, is shown below
    // whichever tab is open: the log is hidden while the script is edited.
    if (LogMsg.startsWith(errPrefix()))
        statusBar()->showMessage(lineHead(QStringView(LogMsg).split(u'\n').first(), maxLogLineLength), noticeMs);
}

void BatchCtrl::clear()
{
    BatchCmds->clear();
}

void BatchCtrl::clearLog()
{
    BatchLogs->clear();
}

void BatchCtrl::logErr(const QString &text)
{
    Log(errPrefix() + text + u'\n');
}

void BatchCtrl::fileTaken()
{
    // A failure told about an earlier load or save must not stand beside
    // the script now loaded or saved; the log keeps it.
    statusBar()->clearMessage();
}

void BatchCtrl::save(const QString &fname)
{
    // Written aside and put in place whole, so a failed save never leaves a
    // cut script under the name.
    const QString name = batchFileSaveName(fname);
    QString why;
    if (!writeWhole(name, batchFileBytes(BatchCmds->toPlainText()), QIODevice::Text, &why)) {
        logErr(tr("cannot write the batch file (%1): %2").arg(why, name));
        return;
    }
    fileTaken();
}

void BatchCtrl::load(const QString &fname)
{
    QFile file(fname);
    // A pipe under the name (at start-up too, with "-b") must not hold the window.
    if (!openRegularFile(file)) {
        logErr(tr("cannot read the batch file %1").arg(fname));
        return;
    }
    if (file.size() > maxFileSize) {
        logErr(tr("the batch file %1 is too large").arg(fname));
        return;
    }
    const BatchFileText read = readBatchFile(file, fname);
    if (file.error() != QFileDevice::NoError) {
        logErr(tr("cannot read the batch file %1").arg(fname));
        return;
    }
    if (read.tooManyLines) {
        logErr(tr("the batch file %1 is too large").arg(fname));
        return;
    }
    // A file that is not taken leaves the script in the window, and one
    // given with "-x" is not run in part or as garbage.
    if (read.yield.givesNothing()) {
        logErr(notTakenNotice(tr("Batch file"), givesNothingWhy(read.yield, fname, tr("lines")),
                              tr("the commands in the window stay")));
        return;
    }
    // A run longer than the editor can show is wrapped where it meets the
    // edge: no word boundary is looked for in it.
    BatchCmds->setWordWrapMode(holdsRunWithoutBlank(read.text, longestWordWrapped)
                                   ? QTextOption::WrapAnywhere
                                   : QTextOption::WrapAtWordBoundaryOrAnywhere);
    BatchCmds->setPlainText(read.text);
    fileTaken();
}

void BatchCtrl::showCmdErr(const CmdLine &cmd)
{
    qDebug() << "cmd" << lineHead(cmd.cleanedLine);
    logErr(cmd.cleanedLine);
}
