#pragma once

#include <QList>
#include <QSize>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The load requests of one image series: the serial each new request gets,
// which images and completions still belong to the series, the commands that
// wait for their load to end, and what each request has to tell at its end.
//
// A stop drops every request made so far. The loader may still deliver images
// and an end of what it read before it saw the stop; their serials are older
// than the first request after the stop, so they are told apart and dropped.
class LoadRequests
{
public:
    // Texts of one kind about the files of a request: the first few, and
    // how many there were, so that a request of many thousand files keeps
    // no more than a notice names.
    struct Listed {
        static constexpr qsizetype kept = 5;
        QStringList first;
        qsizetype count = 0;
        void add(const QString &text);
        bool isEmpty() const { return count == 0; }
    };
    // What a request read but did not take as it stands, told once it ends:
    // one text per file left out (its name and why), one per file whose
    // energy is its place in the series, one per image whose energy is below
    // that of the image before it, and what the energy reference and the I0
    // totals in use lacked for the series.
    struct Notes {
        Listed leftOut;
        Listed byPosition;
        Listed energyFalls;
        QString framesShortfall; // its multi-frame file holds fewer frames than it counts
        QString energyShortfall;
        QString totalsShortfall;
        bool isEmpty() const
        {
            return leftOut.isEmpty() && byPosition.isEmpty() && energyFalls.isEmpty() && framesShortfall.isEmpty()
                   && energyShortfall.isEmpty() && totalsShortfall.isEmpty();
        }
    };
    struct Ended {
        quint64 token = 0; // of the command waiting for it; 0: the user's
        Notes notes;
        // It was to replace the series and took no image: the series stays.
        bool keptSeries = false;
    };

    // A new request; token is that of the command waiting for it (0: none).
    // A request that replaces the series leaves the images loaded before in
    // place until it takes its first image. Returns the request's serial.
    quint64 add(quint64 token, bool replaces = false);

    // Every request made so far is dropped. Returns the tokens of the commands
    // that waited for them, each once, so that they can be completed now.
    QList<quint64> stop();

    // An image or an end carrying this serial belongs to the series.
    bool isCurrent(quint64 serial) const { return serial >= firstCurrent_; }

    // The loader refused the request of this serial before it read anything:
    // it leaves. Returns the token of the command waiting for it (0: the
    // user's); none when the request was dropped before (its command was
    // completed then).
    std::optional<quint64> refuse(quint64 serial);

    // A command waits for the request of this serial (else the user made it).
    bool waitedFor(quint64 serial) const;
    // The request that the command of this token waits for and that has
    // neither ended nor been dropped; none for any other token (0 too).
    std::optional<quint64> serialFor(quint64 token) const;

    // The loader ran out of work with the request of this serial, so that
    // request and every earlier one are done. Returns them in order, with the
    // tokens of the commands waiting for them; nothing for the end of a
    // dropped request, whose commands were completed by the stop.
    std::optional<QList<Ended>> finished(quint64 serial);

    // Some request has neither ended nor been dropped.
    bool loading() const { return !pending_.isEmpty(); }

    // The request of this serial is to replace the series and has taken no
    // image yet: the images loaded before are still the series.
    bool replacing(quint64 serial) const;
    // The request of this serial took an image into the series.
    void took(quint64 serial);
    // Some request, a dropped one too, took an image since the last end of a
    // request that was not dropped.
    bool tookSinceEnd() const { return tookSinceEnd_; }

    // The notes of a request that has neither ended nor been dropped; null
    // for any other.
    Notes *notes(quint64 serial);

    // The size that most files of a request share, as its loader found it;
    // empty when it was not looked for or not found.
    void setCommonSize(quint64 serial, QSize size);
    QSize commonSize(quint64 serial) const;

private:
    struct Pending {
        quint64 serial;
        quint64 token;
        bool replaces;
        bool took;
        QSize commonSize;
        Notes notes;
    };
    quint64 next_ = 1;
    quint64 firstCurrent_ = 1;
    bool tookSinceEnd_ = false;
    QList<Pending> pending_; // in serial order
};
