#pragma once

#include <QFrame>

class QLineEdit;

// STAND-IN: the element row of the analysis panel is not built yet. This class
// carries only what the spectrum plot reads of a row, the "Name" field and the
// edge energy of the "Eng" field, under their final names. It analyses nothing,
// holds no maps and has no form; the real row replaces it whole.
class ElemCtrl : public QFrame
{
    Q_OBJECT

public:
    explicit ElemCtrl(QWidget* parent = nullptr);

    // Edge energy in eV from the "Eng" field; 0 when it is not a number.
    double eng() const;

    QLineEdit* Name; // element and edge, such as "Fe-K"; read-only
    QLineEdit* Eng;
};
