#pragma once

#include "remote/stars.h"
#include "ui_stars.h"

#include <QFrame>
#include <QObject>

class QAbstractButton;
class QLabel;

// Shows a STARS connection state on a status label and a connect button, and
// turns the button's clicks into a request to connect or to disconnect.
class ConnectStat : public QObject
{
    Q_OBJECT

public:
    explicit ConnectStat(QObject *parent = nullptr);

    // Neither is owned; a missing one is skipped.
    void setWidgets(QLabel *label, QAbstractButton *button);
    // Stores the state (0 disconnected, 1 connecting, 2 connected) and
    // restyles the widgets; another value is stored only.
    void setState(int state);
    int state() const { return m_state; }

signals:
    void askConnect();
    void askDisconnect();

private slots:
    void connectBClicked();

private:
    QLabel *m_label = nullptr;
    QAbstractButton *m_button = nullptr;
    int m_state = 0;
};

// The settings panel of a STARS client: node name, key file, server host and
// port, the connect button and the connection state. The fields show the
// client's settings and every edit goes back to the client; a host or port
// that was edited is also recorded in the client's history file. The key
// file's name is shown, never a key.
class StarsPanel : public QFrame, public Ui::Stars
{
    Q_OBJECT

public:
    // The client is not owned and must outlive the panel.
    explicit StarsPanel(::Stars *client, QWidget *parent = nullptr);
    ~StarsPanel() override;

    ConnectStat *connectStat() const { return m_connectStat; }

private slots:
    void showSettings();
    void takeFields();

private:
    ::Stars *m_client;
    ConnectStat *m_connectStat;
};
