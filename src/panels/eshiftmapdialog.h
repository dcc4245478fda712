#pragma once

#include "widgets/filedialog.h"

// The file dialog of energy-shift map files (.emp): one existing file to open,
// unless its owner turns it to saving. Used by the calibration panel and the
// analysis panel's map loads.
class EShiftMapDialog : public _FileDialog
{
    Q_OBJECT

public:
    EShiftMapDialog(const QString &title, QWidget *parent);
};
