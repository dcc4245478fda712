#include "bodyfixture.h"

#include "core/translation.h"
#include "widgets/colorbar.h"
#include "widgets/crosssview.h"
#include "widgets/imgdispa.h"
#include "widgets/selectdatafiles.h"
#include "widgets/vwidgets.h"
#include "widgets/xafsfileselect.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QToolBox>
#include <QTranslator>
#include <QtTest>

// The main window as laid out in English and Japanese, at the size it opens
// with and on a 1280 x 800 laptop screen: every control lies inside the window
// at no less than its smallest size, none covers another, and the image view
// is the largest of them. With VK_SCREENSHOT_DIR set the pictures are saved
// there for a look.
class TestBodyLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void laidOut_data();
    void laidOut();
};

namespace {

// The widgets a user sees as one control; panels of other classes count whole.
QList<QWidget *> controls(QWidget *root)
{
    QList<QWidget *> out;
    const auto isUnit = [](QWidget *w) {
        return qobject_cast<SelectDataFiles *>(w) || qobject_cast<XafsFileSelect *>(w)
               || qobject_cast<DispA *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
               || qobject_cast<QComboBox *>(w) || qobject_cast<QSlider *>(w)
               || (qobject_cast<QLabel *>(w) && !qobject_cast<QLabel *>(w)->text().isEmpty());
    };
    const std::function<void(QWidget *)> walk = [&](QWidget *w) {
        for (QObject *o : w->children()) {
            auto *child = qobject_cast<QWidget *>(o);
            if (!child || !child->isVisible())
                continue;
            if (isUnit(child))
                out << child;
            else
                walk(child);
        }
    };
    walk(root);
    return out;
}

// The room a control needs to show all of its text, or its smallest size for
// controls without one. Push buttons may be narrower than the style's usual
// smallest button as long as their caption fits.
QSize needed(QWidget *w)
{
    const QFontMetrics fm = w->fontMetrics();
    const QSize min = w->minimumSizeHint().expandedTo(w->minimumSize());
    if (auto *v = qobject_cast<VPushButton *>(w))
        return QSize(0, fm.horizontalAdvance(v->text()) + 4);
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
        return w->sizeHint();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return QSize(fm.horizontalAdvance(b->text()) + 6, min.height());
    if (auto *l = qobject_cast<QLabel *>(w))
        return QSize(fm.horizontalAdvance(l->text()), fm.height());
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return QSize(fm.horizontalAdvance(e->text()) + 6, min.height());
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        // The field beside the arrow must hold the widest item.
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        int widest = 0;
        for (int i = 0; i < c->count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(c->itemText(i)));
        return QSize(c->width() - field.width() + widest, min.height());
    }
    return min;
}

// The part of a control that its parents leave visible, in window coordinates:
// a scroll area's viewport or a panel too small for it cuts it.
QRect visiblePart(QWidget *w, QWidget *window)
{
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        if (p == window)
            break;
    }
    return r;
}

QString nameOf(const QWidget *w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (auto *l = qobject_cast<const QLabel *>(w))
        return "label " + l->text();
    return w->metaObject()->className();
}

// Every control of the window lies inside it and inside its parents, at no
// less than the room its text needs, covering no other; the image view is the
// largest. QTest's checks return from here; callers look at currentTestFailed().
void checkControls(Body &body)
{
    const QRect window = body.rect();
    const QList<QWidget *> all = controls(body.centralWidget());
    QVERIFY(all.size() > 90);
    QWidget *largest = nullptr;
    for (QWidget *w : all) {
        const QRect r(w->mapTo(&body, QPoint(0, 0)), w->size());
        QVERIFY2(window.contains(r) && visiblePart(w, &body) == r, qPrintable(nameOf(w) + " is cut"));
        const QSize min = needed(w);
        QVERIFY2(w->width() >= min.width() && w->height() >= min.height(),
                 qPrintable(nameOf(w) + QString(" %1x%2 < %3x%4").arg(w->width()).arg(w->height())
                                            .arg(min.width()).arg(min.height())));
        if (!largest || w->width() * w->height() > largest->width() * largest->height())
            largest = w;
    }
    QCOMPARE(largest, body.dispA);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QRect a(all[i]->mapTo(&body, QPoint(0, 0)), all[i]->size());
        for (qsizetype j = i + 1; j < all.size(); ++j) {
            const QRect b(all[j]->mapTo(&body, QPoint(0, 0)), all[j]->size());
            QVERIFY2(!a.intersects(b), qPrintable(nameOf(all[i]) + " and " + nameOf(all[j])));
        }
    }
}

} // namespace

void TestBodyLayout::initTestCase()
{
    // As start-up sets it.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
}

void TestBodyLayout::laidOut_data()
{
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<QSize>("size"); // empty: the size the window opens with
    QTest::newRow("English, default") << false << QSize();
    QTest::newRow("English, 1280x800") << false << QSize(1280, 800);
    QTest::newRow("Japanese, default") << true << QSize();
    QTest::newRow("Japanese, 1280x800") << true << QSize(1280, 800);
}

void TestBodyLayout::laidOut()
{
    QFETCH(bool, japanese);
    QFETCH(QSize, size);

    QTranslator translator;
    if (japanese)
        QVERIFY(installJapaneseTranslation(*qApp, translator));
    {
        BodyFixture fixture;
        Body &body = fixture.make();
        // The form's size; the window keeps to its minimum where that is larger.
        body.resize(size.isEmpty() ? QSize(1032, 1031) : size);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        if (!size.isEmpty())
            QCOMPARE(body.size(), size);

        // Each page of the tool box in turn.
        for (int page = 0; page < body.ToolBox->count(); ++page) {
            body.ToolBox->setCurrentIndex(page);
            QTest::qWait(50);
            checkControls(body);
            if (QTest::currentTestFailed())
                return;
        }
        body.ToolBox->setCurrentIndex(0);
        QTest::qWait(50);

        const QString dir = qEnvironmentVariable("VK_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            const QString name = QStringLiteral("%1-%2x%3.png")
                                     .arg(japanese ? "ja" : "en")
                                     .arg(body.width())
                                     .arg(body.height());
            QVERIFY(body.grab().save(QDir(dir).filePath(name)));
        }
    }
    if (japanese)
        QCoreApplication::removeTranslator(&translator);
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodyLayout)
#include "tst_bodylayout.moc"
