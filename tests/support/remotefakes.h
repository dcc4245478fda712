#pragma once

#include "remote/client.h"
#include "remote/ctlink.h"
#include "remote/remotelinks.h"
#include "remote/stars.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

// Recording fakes of the three network endpoints: they open no socket and
// keep every call, so tests can see what the main window asked of them.
// The STARS fake keeps the real busy state (setActive), which opens nothing.

class FakeStars : public Stars
{
    Q_OBJECT

public:
    void connectToStars() override;
    void sendEvent(const QString &fromCh, const QString &event) override;

    int connects = 0;
    // The settings as they stood at the first connect.
    StarsSettings settingsAtConnect;
    QList<QPair<QString, QString>> events; // (fromCh, event)
};

class FakeClient : public Client
{
    Q_OBJECT

public:
    void send(const QByteArray &data) override;

    QList<QByteArray> sent;
};

class FakeCTLink : public CTLink
{
    Q_OBJECT

public:
    void start() override;
    void listDispatched(quint64 tag) override;
    void listEnded(quint64 tag, BatchListEnd how) override;

    int starts = 0;
    QList<quint64> dispatched; // tags
    QList<QPair<quint64, BatchListEnd>> ended;
};

// The three fakes, and the links that hand them to a main window. The fakes
// stay reachable through the raw pointers while the window owns them.
struct FakeRemote
{
    FakeRemote();

    RemoteLinks take();

    FakeStars *stars;
    FakeClient *client;
    FakeCTLink *ctLink;

private:
    RemoteLinks m_links;
};
