/*
 * Gates hold the value in force for a field or an owner, judge text offered to them, and report
 * refusals and takings by their own signals and to the nearest ValueNotices up the parent chain. A
 * field's gate is a child of its QLineEdit, so ValueGate::of finds it by a search of direct
 * children. offer judges with the Judge, while put and take skip judging; only refuse and take
 * emit. The free functions build judges for counts and finite numbers, and they connect each
 * field's editingFinished signal to offer.
 */
#include "valuegate.h"

#include "core/textitems.h"
#include "core/textutil.h"
#include "widgets/fieldtext.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <cmath>

namespace {

ValueNotices *noticesOf(const QObject *gate)
{
    // The search goes upward from the gate's parent and checks only the direct children of each
    // ancestor. The first ancestor with a ValueNotices child gets the reports; with none the
    // result is null.
    for (const QObject *o = gate->parent(); o; o = o->parent()) {
        if (auto *notices = o->findChild<ValueNotices *>(QString(), Qt::FindDirectChildrenOnly))
            return notices;
    }
    return nullptr;
}

} // namespace

ValueGate::ValueGate(QLineEdit *field, Judge judge)
    : QObject(field)
    , m_field(field)
    , m_judge(std::move(judge))
    , m_inForce(field->text())
{
}

ValueGate::ValueGate(QObject *owner)
    : QObject(owner)
{
}

ValueGate *ValueGate::of(const QObject *owner)
{
    return owner ? owner->findChild<ValueGate *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

ValueGate *ValueGate::on(QObject *owner)
{
    ValueGate *gate = of(owner);
    // The gate is made a child of the owner, so a later call finds this same gate.
    return gate ? gate : new ValueGate(owner);
}

bool ValueGate::offer(const QString &asked, const QString &shown)
{
    // Without a judge every text is taken.
    const QString notice = m_judge ? m_judge(asked, m_inForce) : QString();
    if (!notice.isEmpty()) {
        if (m_field)
            m_field->setText(m_inForce);
        refuse(notice);
        return false;
    }
    // The shown form is what goes into force: asked " 2.50 " with shown "2.5" keeps "2.5".
    put(shown.isEmpty() ? asked : shown);
    return true;
}

void ValueGate::put(const QString &text)
{
    if (m_field)
        m_field->setText(text);
    // The same value again leaves a refusal standing: it still says true.
    if (text != m_inForce)
        take(text);
}

QString ValueGate::usable() const
{
    if (!m_field)
        return m_inForce;
    const QString text = m_field->text();
    // A text that the judge refuses, such as a half-typed word, yields the value in force instead.
    return !m_judge || m_judge(text, m_inForce).isEmpty() ? text : m_inForce;
}

void ValueGate::refuse(const QString &notice)
{
    emit refused(notice);
    // The gate's own signal goes first, then the window's notices.
    if (ValueNotices *notices = noticesOf(this))
        emit notices->refused(this, notice);
}

void ValueGate::take(const QString &value)
{
    // The value is set before the signals, so slots that read inForce() get the new value.
    m_inForce = value;
    emit taken();
    if (ValueNotices *notices = noticesOf(this))
        emit notices->taken(this);
}

ValueNotices::ValueNotices(QObject *window)
    : QObject(window)
{
}

CountText judgeCount(const QString &text, qint64 least, qint64 most)
{
    // This test comes first, so a whole number too long for wholeNumberOf is reported as above and
    // not as no count.
    if (isIntegerAbove(text, most))
        return CountText::Above;
    const std::optional<qint64> v = wholeNumberOf(text);
    if (!v)
        return CountText::NotACount;
    if (*v < least)
        return CountText::Below;
    // With least 1 and most 1000, "0" is Below, "1000" is Taken and "1001" is Above.
    return *v > most ? CountText::Above : CountText::Taken;
}

QString countRefusal(const QString &text, qint64 least, qint64 most)
{
    switch (judgeCount(text, least, most)) {
    case CountText::NotACount:
        return QCoreApplication::translate("ValueGate", "not a whole number");
    case CountText::Below:
        return QCoreApplication::translate("ValueGate", "below %1").arg(least);
    case CountText::Above:
        return QCoreApplication::translate("ValueGate", "more than %1").arg(most);
    case CountText::Taken:
        break;
    }
    return {};
}

QString numberRefusal(const QString &text)
{
    const std::optional<double> v = decimalNumberOf(text);
    if (!v)
        return QCoreApplication::translate("ValueGate", "not a number");
    // A text that reads as an infinity or NaN is refused here.
    if (!std::isfinite(*v))
        return QCoreApplication::translate("ValueGate", "not a finite number");
    return {};
}

// ---- Gates of plain number fields

ValueGate *gateNumberField(QLineEdit *field, const QString &where, const QString &label,
                           std::function<QString(double)> meaningless)
{
    std::function<QString()> named;
    if (!where.isEmpty())
        named = [where] { return where; };
    return gateNumberField(field, label, std::move(meaningless), std::move(named));
}

ValueGate *gateCountField(QLineEdit *field, const QString &where, const QString &label, qint64 least, qint64 most)
{
    auto *gate = new ValueGate(field, [where, label, least, most](const QString &asked, const QString &kept) {
        const QString why = countRefusal(asked, least, most);
        return why.isEmpty() ? QString() : valueNotTaken(where, label, asked, why, kept);
    });
    // The offer has no shown form, so a taken count stays as it was typed.
    QObject::connect(field, &QLineEdit::editingFinished, gate, [gate, field] { gate->offer(field->text()); });
    return gate;
}

bool offerNumber(QLineEdit *field, const QString &asked)
{
    // The field must already have a gate, because the result of of() is used without a check.
    return ValueGate::of(field)->offer(asked, fieldText(fieldDouble(asked)));
}

bool offerCount(QLineEdit *field, const QString &asked)
{
    // Only a taken text is shown, and it is shown as QString::number of its value, so a sign or
    // blanks around it are dropped.
    return ValueGate::of(field)->offer(asked, QString::number(wholeNumberOf(asked).value_or(0)));
}

// ---- end of the gates of plain number fields

QString valueNotAbove0(const QString &label, double value, const QString &user)
{
    return QCoreApplication::translate("ValueGate", "%1 is %2; %3 needs it above 0")
        .arg(label, fieldText(value), user);
}

QString valueNotFinite(const QString &label, double value, const QString &user)
{
    return QCoreApplication::translate("ValueGate", "%1 is %2; %3 needs a finite number")
        .arg(label, fieldText(value), user);
}

QString valueNotTaken(const QString &where, const QString &label, const QString &asked, const QString &why,
                      const QString &kept)
{
    // An empty text is shown as one, not as nothing between two words.
    const auto shownText = [](const QString &text) {
        // A blank text shows as a pair of quotes; any other text is trimmed and passed through
        // lineHead.
        return text.trimmed().isEmpty() ? QStringLiteral("\"\"") : lineHead(text.trimmed());
    };
    if (where.isEmpty())
        return QCoreApplication::translate("ValueGate", "%1 %2 not taken: %3; %1 stays %4")
            .arg(label, shownText(asked), why, shownText(kept));
    return QCoreApplication::translate("ValueGate", "%1: %2 %3 not taken: %4; %2 stays %5")
        .arg(where, label, shownText(asked), why, shownText(kept));
}

ValueGate *gateNumberField(QLineEdit *field, const QString &label, NumberUse unusable, std::function<QString()> where)
{
    auto *gate = new ValueGate(field, [label, use = std::move(unusable), named = std::move(where)](
                                          const QString &asked, const QString &kept) {
        QString why = numberRefusal(asked);
        // The use rule sees only finite numbers, because numberRefusal has passed first.
        if (why.isEmpty() && use)
            why = use(fieldDouble(asked));
        // where is called at each judging, so the notice carries the name it gives at that moment.
        return why.isEmpty() ? QString() : valueNotTaken(named ? named() : QString(), label, asked, why, kept);
    });
    QObject::connect(field, &QLineEdit::editingFinished, gate, [gate, field] { gate->offer(field->text()); });
    return gate;
}

bool offerFieldNumbers(const QList<std::pair<QLineEdit *, QString>> &asked)
{
    QStringList before;
    for (const auto &[field, text] : asked) {
        // The value in force is recorded before each offer, so before[k] matches asked[k].
        before << ValueGate::of(field)->inForce();
        if (offerNumber(field, text))
            continue;
        // The bound k + 1 < size leaves out the refused field, which offer has already reset. With
        // the third of three fields refused, the first two get their earlier values back through
        // put.
        for (qsizetype k = 0; k + 1 < before.size(); ++k)
            ValueGate::of(asked[k].first)->put(before[k]);
        return false;
    }
    return true;
}

double fieldNumber(const QLineEdit *field)
{
    // The field is read through usable, so a text being typed counts once it could be taken.
    return fieldDouble(ValueGate::of(field)->usable());
}

void putFieldNumber(QLineEdit *field, double value)
{
    ValueGate::of(field)->put(fieldText(value));
}

QString energyRefusal(double eV)
{
    // 0 eV and negative energies are refused; NaN also fails the test and is refused.
    return eV > 0 ? QString() : QCoreApplication::translate("ValueGate", "an energy is above 0 eV");
}
