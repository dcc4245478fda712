#pragma once

#include "ui_xafsfileselect.h"

#include <QFrame>

#include <memory>

class _FileDialog;

// One-line chooser of a spectrum file: a use box, the chosen name and Select
// and Clear buttons with the chooser's own file dialog. It does not read the
// file: it announces the name, and its owner reads it and reports back through
// fileNameValid(). The form's widgets are open to the owner.
class XafsFileSelect : public QFrame, public Ui::XafsFileSelect
{
    Q_OBJECT

public:
    explicit XafsFileSelect(QWidget *parent = nullptr);
    ~XafsFileSelect() override;

    // Set whenever a name is taken; clear() leaves it set.
    bool fileChosen = false;

    // The chooser's dialog, for owners that keep several dialogs together.
    _FileDialog *fileDialog() const { return m_dialog.get(); }

signals:
    void changedUse(bool f);
    void newFile(const QString &fname);
    void cleared();

public slots:
    // Takes a name given by code or a command, as if the user had picked it.
    void load(const QString &fname);
    // Takes the name picked in the dialog.
    void fileSelected(const QString &fname);
    // Colours the name field after the owner tried to read the file.
    void fileNameValid(bool f);
    // Shows again the name, with its colour, that the last load replaced:
    // the owner could not read the new file and keeps the one it had.
    void putBack();
    void clear();
    void setUse(bool f);
    void showUse(bool f);
    void setMaxSelectBW(int max);
    void setMaxClearBW(int max);

private:
    std::unique_ptr<_FileDialog> m_dialog;
    QString m_previousName; // shown before the last load
    QString m_previousStyle;
};
