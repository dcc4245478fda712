#pragma once

#include <QFrame>

// The save-settings panel. SHELL: the main window only shows it so far; its
// fields and setters come with the saving work.
class SaveDataCfg : public QFrame
{
    Q_OBJECT

public:
    explicit SaveDataCfg(QWidget *parent = nullptr);
};
