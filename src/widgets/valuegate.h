#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class QLineEdit;

// Every value a user types or a command sets that a rule may refuse passes
// through a gate. A value that means nothing (a count below 1, a step of 0, a
// number that is not finite) is refused where it is set: the value in force
// stays, the field shows it again, and the refusal is told. A value taken
// that changes the value in force is told too, so that the notice of an
// earlier refusal goes with it: no notice says a value "stays" once another
// was taken.
//
// A gate lives in its field (or in the widget a value without a field of its
// own belongs to) and reports to the ValueNotices of the nearest window that
// has one; a window without one leaves the gate's own signals alone.
class ValueGate : public QObject
{
    Q_OBJECT

public:
    // The notice of refusing `asked` while `kept` is in force; empty when
    // `asked` may be used.
    using Judge = std::function<QString(const QString &asked, const QString &kept)>;

    // A gate for a field's text; the text the field holds now is in force.
    // Its owner offers what the user typed (at the end of the editing) and
    // what commands set.
    ValueGate(QLineEdit *field, Judge judge);
    // A gate for a value judged by its owner (a file chosen, an index), kept
    // in `owner`: the owner calls refuse() and take().
    explicit ValueGate(QObject *owner);

    // The gate of a field or owner; null when it has none.
    static ValueGate *of(const QObject *owner);
    // The gate of `owner`, made (judged by its owner) when it has none.
    static ValueGate *on(QObject *owner);

    // Takes `asked` into force, or refuses it: the field then shows the text
    // in force. A value taken is shown as `shown` (a number in the field's own
    // notation), or as asked when that is empty. True when taken.
    bool offer(const QString &asked, const QString &shown = QString());
    // Shows `text`, which follows from values taken before, and puts it in
    // force without judging it. Only a value other than the one in force
    // counts as taken: a refusal of it still says true.
    void put(const QString &text);
    // The field's text when it may be used, else the text in force: a text
    // typed and not yet offered counts only once it could be taken.
    QString usable() const;
    const QString &inForce() const { return m_inForce; }

    // Tells the refusal `notice`; what was in force stays.
    void refuse(const QString &notice);
    // `value` is in force from now on (a file read anew, an index chosen): a
    // refusal told before no longer holds.
    void take(const QString &value);

signals:
    void refused(const QString &notice);
    void taken();

private:
    QLineEdit *m_field = nullptr;
    Judge m_judge;
    QString m_inForce;
};

// Where the gates of one window report: the window's owner shows their
// refusals, and takes each back when its gate takes a value.
class ValueNotices : public QObject
{
    Q_OBJECT

public:
    // Made a child of `window`: every gate in it reports here.
    explicit ValueNotices(QObject *window);

signals:
    void refused(const QObject *gate, const QString &notice);
    void taken(const QObject *gate);
};

// How a field's text stands as a count from `least` to `most`: a whole
// number (an optional sign, blanks around) within them. Digits beyond 64 bits
// count as above.
enum class CountText { Taken, NotACount, Below, Above };
CountText judgeCount(const QString &text, qint64 least, qint64 most);

// Why a count is refused, in words ("not a whole number", "below 1", "more
// than 1000000"); empty when it is taken.
QString countRefusal(const QString &text, qint64 least, qint64 most);

// Why a number is refused: a text that reads as no number, or as one that is
// not finite; empty when it is finite. Every number of a field is read from
// its text by fieldDouble.
QString numberRefusal(const QString &text);

// ---- Gates of plain number fields
// A field whose text is a finite number: a word, an empty text or a number
// that is not finite is refused, and so is one for which `meaningless` (when
// given) says why it means nothing for the field's use. The notice is that of
// valueNotTaken(where, label, ...). The gate takes what the user typed when
// the editing ends.
ValueGate *gateNumberField(QLineEdit *field, const QString &where, const QString &label,
                           std::function<QString(double)> meaningless = {});
// The same for a whole number from `least` to `most`.
ValueGate *gateCountField(QLineEdit *field, const QString &where, const QString &label, qint64 least,
                          qint64 most);
// Offers `asked` (typed, or a command's argument) to the gate of a field made
// by one of the gateNumberField or gateCountField, shown in the field's own
// notation (six digits for a number); true when taken.
bool offerNumber(QLineEdit *field, const QString &asked);
bool offerCount(QLineEdit *field, const QString &asked);
// ---- end of the gates of plain number fields

// The common notice of a refused value: "<where>: <label> <asked> not taken:
// <why>; <label> stays <kept>" (without "<where>: " when `where` is empty).
QString valueNotTaken(const QString &where, const QString &label, const QString &asked, const QString &why,
                      const QString &kept);

// A value a field holds that the work it is for cannot use, in one shape
// with the field named as its panel labels it: "<label> is <value>; <user>
// needs it above 0" (and "... needs a finite number").
QString valueNotAbove0(const QString &label, double value, const QString &user);
QString valueNotFinite(const QString &label, double value, const QString &user);

// Why a finite number cannot serve the use of its field; empty when it can.
using NumberUse = std::function<QString(double)>;

// Makes the gate of a field that holds one number, and offers it what the user
// types when the editing ends. A text that is no finite number (a word, empty,
// nan, inf) is refused, and so is a number `unusable` gives a reason for. The
// notice names the field `label`, after what `where` names (a row, a window)
// when it names anything.
ValueGate *gateNumberField(QLineEdit *field, const QString &label, NumberUse unusable = {},
                           std::function<QString()> where = {});

// Offers each text to its field, all or none: once one is refused, those taken
// before it get back what was in force. True when all are taken.
bool offerFieldNumbers(const QList<std::pair<QLineEdit *, QString>> &asked);

// The number a gated field stands for: its text while that could be taken,
// else the value in force.
double fieldNumber(const QLineEdit *field);

// Puts `value`, which follows from values taken before, into a gated field.
void putFieldNumber(QLineEdit *field, double value);

// Why an energy is refused for its use: one at or below 0 eV is none.
QString energyRefusal(double eV);
