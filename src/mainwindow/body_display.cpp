// The spectrum at the cursor, the overlay, the remembered positions and the
// tools of the view.
#include "body.h"

#include "core/textutil.h"
#include "widgets/imgdispa.h"

#include <QRegularExpression>

#include <limits>

// STAND-IN: the cursor, the overlay and the view's tools are filled when the
// spectrum at the cursor is built.

void Body::showXafsSpectrum(double, double)
{
}

void Body::showXafsSpectrum()
{
}

void Body::onMouseMovedInDispA()
{
}

void Body::onMousePressedInDispA()
{
}

void Body::draw(QPainter *)
{
}

void Body::savePos()
{
    PosSelect->addItem(QStringLiteral("[%1] %2 %3").arg(PosLbl->text(), PosX->text(), PosY->text()));
    updatePosLbl();
}

void Body::updatePosLbl()
{
    // The label's trailing number counts up in its own width: A00, A01, ...
    static const QRegularExpression trailingNumber(QStringLiteral("\\D*(\\d+)$"));
    const QString label = PosLbl->text();
    const QRegularExpressionMatch m = trailingNumber.match(label);
    if (!m.hasMatch()) {
        PosLbl->setText(label + QStringLiteral("01"));
        return;
    }
    const QString digits = m.captured(1);
    bool ok = false;
    const int n = digits.toInt(&ok);
    const int next = ok && n < std::numeric_limits<int>::max() ? n + 1 : 1;
    PosLbl->setText(label.left(m.capturedStart(1)) + padLeft(QString::number(next), digits.size(), u'0'));
}

void Body::rememberPos()
{
}

void Body::deletePos()
{
}

void Body::newCurPos()
{
}

void Body::selAreaFull()
{
}

void Body::selectedBG(const QString &)
{
}

void Body::clearedBG()
{
}

void Body::deglitch()
{
}

void Body::selectedNewRef()
{
}

void Body::showAnalyzedVals()
{
}

void Body::execFourierA()
{
}

// STAND-IN: filled with the statistics panel.

void Body::showStatistics()
{
}

void Body::selectedRangeInStats()
{
}
