#pragma once

#include <QList>
#include <QObject>

class QFileDialog;

// Keeps a group of file dialogs in one folder: when the user moves to a folder
// in one of them, the others follow. The group does not own the dialogs; each
// must live as long as the group.
class FDGroup : public QObject
{
    Q_OBJECT

public:
    explicit FDGroup(QObject *parent = nullptr);

    // Adding a dialog that is already in the group does nothing.
    void addDialog(QFileDialog *dialog);

    const QList<QFileDialog *> &dialogs() const { return m_dialogs; }

private slots:
    void currentChanged(const QString &path);
    void directoryEntered(const QString &dir);

private:
    void moveOthersTo(const QString &folder);

    QList<QFileDialog *> m_dialogs;
};
