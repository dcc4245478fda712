#pragma once

#include <QStringList>
#include <QWidget>

// STAND-IN for the batch window until the batch language exists. It keeps the
// editor text and the lines it would hand to the interpreter; it runs nothing.
class BatchCtrl : public QWidget
{
    Q_OBJECT

public:
    explicit BatchCtrl(QWidget *parent = nullptr);

    QString editorText() const { return m_editorText; }
    QList<QStringList> dispatched() const { return m_dispatched; }

public slots:
    void setBatchFile(const QString &fname);
    void execCmdsSlot();
    void dispatchCmds(const QStringList &lines);

signals:
    void doDispatchCmds(const QStringList &lines);

private:
    QString m_editorText;
    QList<QStringList> m_dispatched;
};
