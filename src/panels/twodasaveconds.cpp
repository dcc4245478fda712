/*
 * Holds the save conditions: base folder, base name, additional tag, the TIFF, PNG and text boxes,
 * and auto-save after analysis. Each name field gets a ValueGate. When editing ends, the field's
 * text is offered to its gate, and the setters offer through the same gate. A directory dialog,
 * owned by the panel, picks the base folder, and its choice is offered just like a typed one.
 */
#include "panels/twodasaveconds.h"

#include "widgets/filedialog.h"
#include "widgets/valuegate.h"

TwoDASaveConds::TwoDASaveConds(QWidget *parent)
    : QFrame(parent)
    , m_folderDialog(std::make_unique<_FileDialog>(QString(), nullptr))
{
    setupUi(this);
    m_folderDialog->setFileMode(QFileDialog::Directory);
    m_folderDialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_folderDialog->setNameFilter(QStringLiteral("Any Files (* *.*)"));
    // The folder field starts with the dialog's starting directory as an absolute path.
    BaseFolder->setText(m_folderDialog->directory().absolutePath());
    // Names a command sets are judged where it is run; a name taken, typed
    // or set, ends the refusal of the one before.
    for (QLineEdit *field : {BaseFolder, BaseName, AdditionalTag}) {
        auto *gate = new ValueGate(field, nullptr);
        // The gate is the context object, so this connection ends when the gate is destroyed.
        connect(field, &QLineEdit::editingFinished, gate, [gate, field] { gate->offer(field->text()); });
    }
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
    // Used both by commands and by the dialog's fileSelected signal.
    ValueGate::of(BaseFolder)->offer(folder);
}

void TwoDASaveConds::setBaseName(const QString &name)
{
    ValueGate::of(BaseName)->offer(name);
}

void TwoDASaveConds::setAdditionalTag(const QString &tag)
{
    ValueGate::of(AdditionalTag)->offer(tag);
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
