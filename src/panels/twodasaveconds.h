#pragma once

#include "ui_twodasaveconds.h"

#include <QFrame>

#include <memory>

class _FileDialog;

// The settings of the automatic saving after a 2-D run: the switch, the base
// folder, the file name of the run and the formats. The saving reads the
// widgets when it runs; the window keeps nothing else.
class TwoDASaveConds : public QFrame, public Ui_TwoDASaveConds
{
    Q_OBJECT

public:
    explicit TwoDASaveConds(QWidget *parent = nullptr);
    ~TwoDASaveConds() override;

public slots:
    void setAutoSaveAfterAnalysis(bool f);
    void setBaseFolder(const QString &folder);
    void setBaseName(const QString &name);
    void setAdditionalTag(const QString &tag);
    void setAsTiff(bool f);
    void setAsPng(bool f);
    void setAsText(bool f);

private:
    std::unique_ptr<_FileDialog> m_folderDialog;
};
