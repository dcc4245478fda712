#pragma once

#include "batch/batchdispatcher.h"
#include "batch/cmdline.h"
#include "ui_batchctrl.h"

#include <QMainWindow>
#include <QStringList>

class _FileDialog;

// The batch window: a script editor and a progress log, buttons to load, save,
// clear and run scripts and to stop them. It is the one door through which
// command lists reach the interpreter: the editor's text, a batch file from
// the command line, the start-up script and the remote link's lists all go
// out through dispatchCmds, each with a tag that comes back with listEnded
// when the list has run, was stopped or was dropped.
class BatchCtrl : public QMainWindow, public Ui::BatchCtrl
{
    Q_OBJECT

public:
    explicit BatchCtrl(QWidget *parent = nullptr);
    ~BatchCtrl() override;

    // Hands the window the interpreter (not owned): lists go to it, Stop stops
    // it, and its log texts and list ends come back here.
    void setDispatcher(BatchDispatcher *dispatcher);

    // The lines the last Exec. took from the editor, ":end" included.
    const QStringList &cmdLines() const { return m_cmdLines; }
    _FileDialog *saveDialog() const { return m_saveDialog; }
    _FileDialog *loadDialog() const { return m_loadDialog; }

    // Larger files are refused: a batch file is a page of commands, and the
    // editor would freeze on a file of gigabytes picked by mistake. With
    // maxBatchFileLines it keeps what the editor takes within a few seconds
    // and a small multiple of the file in memory.
    static constexpr qint64 maxFileSize = 16 * 1024 * 1024;
    // The progress log keeps this many lines, the latest, each of at most
    // maxLogLineLength characters (a longer one is cut, with "…"): scripts and
    // peers may run for ever, and a line may carry a path of 64 KiB.
    static constexpr int maxLogLines = 3000;
    static constexpr qsizetype maxLogLineLength = 500;
    // A failure stays this long in the window's status bar, as the main
    // window's notices do.
    static constexpr int noticeMs = 15000;

public slots:
    // Sends a list ready to run (ending with ":end") and returns its tag.
    quint64 dispatchCmds(const QStringList &cmdLines);
    void execCmdsSlot();
    void execBatchSlot() { execCmdsSlot(); }
    void Log(const QString &LogMsg);
    void clear();
    void clearLog();
    void save(const QString &fname);
    void load(const QString &fname);
    void setBatchFile(const QString &fname) { load(fname); }
    void showCmdErr(const CmdLine &cmd);
    // Logs "Err: text" on a line of its own; like every log text that
    // starts with "Err: ", it is also shown in the status bar.
    void logErr(const QString &text);

signals:
    void doDispatchCmds(const QStringList &cmdLines, quint64 listTag);
    void listEnded(quint64 listTag, BatchListEnd how);

private:
    // The mark of every failure line in the log, the interpreter's too.
    static QString errPrefix() { return QStringLiteral("Err: "); }
    void fileTaken();

    BatchDispatcher *m_dispatcher = nullptr;
    QStringList m_cmdLines;
    _FileDialog *m_saveDialog = nullptr;
    _FileDialog *m_loadDialog = nullptr;
    quint64 m_lastListTag = 0;
};
