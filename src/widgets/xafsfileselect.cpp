/*
 * A frame for picking an XAFS data file. Select opens a reused open-file dialog; a chosen or
 * loaded name is shown in Selected and announced by newFile, and Clear empties the name and emits
 * cleared. load saves the shown name and style first, so that putBack can restore them when the
 * owner rejects the file. The owner marks validity by colour through fileNameValid. The Use check
 * box stays hidden until showUse, and its toggles are relayed as changedUse.
 */
#include "xafsfileselect.h"

#include "widgets/filedialog.h"

#include <QFileInfo>

XafsFileSelect::XafsFileSelect(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    Use->hide();

    // No parent: the dialog is a window of its own, kept and reused.
    m_dialog = std::make_unique<_FileDialog>(QString(), nullptr);
    // Only one file that exists can be picked.
    m_dialog->setFileMode(QFileDialog::ExistingFile);
    m_dialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_dialog->setNameFilters({QStringLiteral("XAFS Data File (*.dat)"), QStringLiteral("Any Files (* *.*)")});

    connect(Select, &QPushButton::clicked, m_dialog.get(), &QWidget::show);
    connect(m_dialog.get(), &QFileDialog::fileSelected, this, &XafsFileSelect::fileSelected);
    connect(Use, &QCheckBox::toggled, this, &XafsFileSelect::changedUse);
    connect(Clear, &QPushButton::clicked, this, &XafsFileSelect::clear);
}

XafsFileSelect::~XafsFileSelect() = default;

void XafsFileSelect::load(const QString &fname)
{
    // This stays set even if the owner later calls putBack.
    fileChosen = true;
    // The old name and style are saved before the new name replaces them; a second load before
    // putBack overwrites what was saved.
    m_previousName = Selected->text();
    m_previousStyle = Selected->styleSheet();
    Selected->setText(fname);
    // A name that does not exist (yet) has no folder; the dialog then stays where it is.
    const QString canonical = QFileInfo(fname).canonicalFilePath();
    if (!canonical.isEmpty())
        m_dialog->setDirectory(QFileInfo(canonical).path());
    emit newFile(fname);
}

void XafsFileSelect::fileSelected(const QString &fname)
{
    load(fname);
}

void XafsFileSelect::fileNameValid(bool f)
{
    Selected->setStyleSheet(f ? QStringLiteral("background-color: rgb(255, 255, 224);")
                              : QStringLiteral("background-color: rgb(255, 240, 240);"));
}

void XafsFileSelect::putBack()
{
    Selected->setText(m_previousName);
    Selected->setStyleSheet(m_previousStyle);
}

void XafsFileSelect::clear()
{
    // Only the shown name is cleared; fileChosen and the saved name are left as they are.
    Selected->setText(QString());
    emit cleared();
}

void XafsFileSelect::setUse(bool f)
{
    // setChecked emits toggled only on a change, which then reaches changedUse.
    Use->setChecked(f);
}

void XafsFileSelect::showUse(bool f)
{
    Use->setVisible(f);
}

void XafsFileSelect::setMaxSelectBW(int max)
{
    Select->setMaximumWidth(max);
}

void XafsFileSelect::setMaxClearBW(int max)
{
    Clear->setMaximumWidth(max);
}
