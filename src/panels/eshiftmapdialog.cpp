/*
 * Sets up the energy-shift map dialog to open one existing file, .emp first.
 */
#include "eshiftmapdialog.h"

EShiftMapDialog::EShiftMapDialog(const QString &title, QWidget *parent)
    : _FileDialog(title, parent)
{
    setNameFilters({tr("Energy Shift Map File (*.emp)"), tr("Any Files (* *.*)")});
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
}
