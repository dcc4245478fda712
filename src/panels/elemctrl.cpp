#include "elemctrl.h"

#include <QHBoxLayout>
#include <QLineEdit>

ElemCtrl::ElemCtrl(QWidget* parent)
    : QFrame(parent)
    , Name(new QLineEdit(this))
    , Eng(new QLineEdit(this))
{
    setObjectName(QStringLiteral("ElemCtrl"));
    Name->setObjectName(QStringLiteral("Name"));
    Name->setReadOnly(true);
    Name->setAlignment(Qt::AlignCenter);
    Eng->setObjectName(QStringLiteral("Eng"));
    Eng->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Name);
    row->addWidget(Eng);
}

double ElemCtrl::eng() const
{
    // QString::toDouble gives 0 for a text that is no number.
    return Eng->text().toDouble();
}
