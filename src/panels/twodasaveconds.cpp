#include "panels/twodasaveconds.h"

#include "widgets/filedialog.h"

TwoDASaveConds::TwoDASaveConds(QWidget *parent)
    : QFrame(parent)
    , m_folderDialog(std::make_unique<_FileDialog>(QString(), nullptr))
{
    setupUi(this);
    m_folderDialog->setFileMode(QFileDialog::Directory);
    m_folderDialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_folderDialog->setNameFilter(QStringLiteral("Any Files (* *.*)"));
    BaseFolder->setText(m_folderDialog->directory().absolutePath());
    connect(SelBaseFolderB, &QPushButton::clicked, m_folderDialog.get(), &QWidget::show);
    connect(m_folderDialog.get(), &QFileDialog::fileSelected, this, &TwoDASaveConds::setBaseFolder);
}

TwoDASaveConds::~TwoDASaveConds() = default;

void TwoDASaveConds::setAutoSaveAfterAnalysis(bool f)
{
    AutoSaveAfterAnalysis->setChecked(f);
}

void TwoDASaveConds::setBaseFolder(const QString &folder)
{
    BaseFolder->setText(folder);
}

void TwoDASaveConds::setBaseName(const QString &name)
{
    BaseName->setText(name);
}

void TwoDASaveConds::setAdditionalTag(const QString &tag)
{
    AdditionalTag->setText(tag);
}

void TwoDASaveConds::setAsTiff(bool f)
{
    AsTiff->setChecked(f);
}

void TwoDASaveConds::setAsPng(bool f)
{
    AsPng->setChecked(f);
}

void TwoDASaveConds::setAsText(bool f)
{
    AsText->setChecked(f);
}
