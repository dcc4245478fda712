#pragma once

#include <QObject>
#include <QString>

// Where and as whom the STARS client logs in: node name, key file, server
// host and port, as the configuration gives them.
struct StarsSettings
{
    QString nodeName;
    QString keyFile;
    QString host;
    QString port;
};

// STAND-IN for the STARS client until the remote links exist. It keeps its
// settings and never opens a connection, so every event is dropped with the
// client's own "not ready" line. The real client replaces the bodies; tests
// keep a recording fake derived from it.
class Stars : public QObject
{
    Q_OBJECT

public:
    explicit Stars(QObject *parent = nullptr);

    void setSettings(const StarsSettings &settings) { m_settings = settings; }
    const StarsSettings &settings() const { return m_settings; }

public slots:
    // Opens the connection to the configured server, or closes it when open.
    virtual void connectToStars();
    // Sends "_<event>" from this node (".<fromCh>" appended when given) to
    // "System"; dropped with a debug line while not logged in.
    virtual void sendEvent(const QString &fromCh, const QString &event);

private:
    StarsSettings m_settings;
};
