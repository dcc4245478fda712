/*
 * Tests the vertical button and label against a plain QPushButton or QLabel with the same text:
 * their size hints must equal the reference's with width and height swapped. What they draw is
 * checked by grabbing two widgets of the same size, one of them without text, and measuring where
 * their pixels differ.
 */
#include "widgets/vwidgets.h"
#include "support/imagediff.h"

#include <QtTest>

class TestVWidgets : public QObject
{
    Q_OBJECT

private slots:
    void vPushButtonHintsAreTransposed();
    void vPushButtonCaptionRunsDownward();
    void vPushButtonWithoutTextIsPlain();
    void vLabelHintsAndText();
};

void TestVWidgets::vPushButtonHintsAreTransposed()
{
    VPushButton v;
    v.setText("Set All");
    QCOMPARE(v.text(), QStringLiteral("Set All"));
    QPushButton ref("Set All");
    // transposed() swaps width and height, so a reference hint of w x h must come back as h x w.
    QCOMPARE(v.sizeHint(), ref.sizeHint().transposed());
    QCOMPARE(v.minimumSizeHint(), ref.minimumSizeHint().transposed());
    QVERIFY(v.sizeHint().height() > v.sizeHint().width());

    // The hints follow the button's font.
    QFont large = v.font();
    // Doubling the point size checks that the hints are worked out from the button's current font.
    large.setPointSizeF(large.pointSizeF() * 2);
    v.setFont(large);
    ref.setFont(large);
    QCOMPARE(v.sizeHint(), ref.sizeHint().transposed());
}

void TestVWidgets::vPushButtonCaptionRunsDownward()
{
    VPushButton empty;
    VPushButton v;
    v.setText("Set All");
    for (VPushButton* b : {&empty, &v})
        b->resize(30, 120);
    // Comparing against an empty button of the same size leaves only the caption's pixels in the
    // result.
    const QRect ink = differingPixels(v.grab().toImage(), empty.grab().toImage());
    QVERIFY(!ink.isEmpty());
    QVERIFY(ink.height() > 2 * ink.width());
    // Centred in the button.
    QVERIFY(std::abs(ink.center().x() - 15) <= 3);
    // A 30x120 button has its centre at 15, 60, and the caption may sit up to 3 pixels off it.
    QVERIFY(std::abs(ink.center().y() - 60) <= 3);
}

void TestVWidgets::vPushButtonWithoutTextIsPlain()
{
    VPushButton v;
    QPushButton plain;
    v.resize(30, 120);
    plain.resize(30, 120);
    QCOMPARE(v.grab().toImage(), plain.grab().toImage());
}

void TestVWidgets::vLabelHintsAndText()
{
    VLabel v;
    v.setText("Counts");
    QLabel ref("Counts");
    QCOMPARE(v.sizeHint(), ref.sizeHint().transposed());
    QCOMPARE(v.minimumSizeHint(), ref.minimumSizeHint().transposed());

    VLabel empty;
    for (VLabel* l : {&empty, &v}) {
        l->setFrameStyle(QFrame::Box);
        l->resize(30, 120);
    }
    const QRect ink = differingPixels(v.grab().toImage(), empty.grab().toImage());
    QVERIFY(ink.height() > 2 * ink.width());
    // No frame is drawn: the border stays as the window's background.
    const QImage img = v.grab().toImage();
    QCOMPARE(img.pixel(0, 60), img.pixel(15, 2));
}

QTEST_MAIN(TestVWidgets)
#include "tst_vwidgets.moc"
