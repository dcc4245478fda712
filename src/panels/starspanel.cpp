/*
 * ConnectStat turns a state index into a look from a fixed table and turns button clicks into
 * connect or disconnect requests. StarsPanel gives ConnectStat the client's current state and
 * follows the client's state changes. It shows the client's settings with the field signals
 * blocked. When any field's editing ends, it writes all four fields back to the client. Host and
 * port edits are also passed on through the client's newHost and newPort.
 */
#include "starspanel.h"

#include "widgets/fieldwidth.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalBlocker>

ConnectStat::ConnectStat(QObject *parent)
    : QObject(parent)
{
}

void ConnectStat::setWidgets(QLabel *label, QAbstractButton *button)
{
    m_label = label;
    m_button = button;
    if (m_button)
        connect(m_button, &QAbstractButton::clicked, this, &ConnectStat::connectBClicked);
}

void ConnectStat::setState(int state)
{
    // The state is stored before the range check, so even a state with no look decides what a
    // click asks for.
    m_state = state;
    struct Look
    {
        const char *status;
        const char *statusStyle;
        const char *button;
        const char *buttonStyle;
    };
    // The texts are only marked for translation here; tr() at the point of use translates them in
    // ConnectStat's context.
    static const Look looks[] = {
        {QT_TR_NOOP("Disconnected"), "background-color: rgb(176, 192, 192);", QT_TR_NOOP("Connect"),
         "background-color: rgb(96, 255, 181);"},
        {QT_TR_NOOP("Connecting"), "background-color: rgb(255, 243, 162);", QT_TR_NOOP("Connecting"),
         "background-color: rgb(240, 240, 240);"},
        {QT_TR_NOOP("Connected"), "background-color: rgb(211, 255, 241);", QT_TR_NOOP("Disconnect"),
         "background-color: rgb(255, 255, 128);"},
    };
    // With state 3, for example, the widgets keep whatever look they had before.
    if (state < 0 || state > 2)
        return;
    const Look &look = looks[state];
    if (m_label) {
        m_label->setText(tr(look.status));
        m_label->setStyleSheet(QString::fromLatin1(look.statusStyle));
    }
    if (m_button) {
        m_button->setText(tr(look.button));
        m_button->setStyleSheet(QString::fromLatin1(look.buttonStyle));
    }
}

void ConnectStat::connectBClicked()
{
    // Only state 0 asks to connect. A click while connecting (1), while connected (2), or with any
    // stored out-of-range value asks to disconnect.
    if (m_state == 0)
        emit askConnect();
    else
        emit askDisconnect();
}

StarsPanel::StarsPanel(::Stars *client, QWidget *parent)
    : QFrame(parent)
    , m_client(client)
    , m_connectStat(new ConnectStat(this))
{
    setupUi(this);
    m_connectStat->setWidgets(statusL, connectB);
    // The current state is shown before the change signal is connected, so the look is right even
    // if the state never changes.
    m_connectStat->setState(m_client->connectState());
    connect(m_client, &::Stars::connectStateChanged, m_connectStat, &ConnectStat::setState);
    connect(m_connectStat, &ConnectStat::askConnect, m_client, &::Stars::connectToStars);
    connect(m_connectStat, &ConnectStat::askDisconnect, m_client, &::Stars::connectToStars);

    showSettings();
    connect(m_client, &::Stars::settingsChanged, this, &StarsPanel::showSettings);
    // Whichever field finishes, all four texts go back together, so the client always gets a
    // complete settings set.
    for (QLineEdit *field : {nameOnStarsLE, keyFileLE, hostLE, portLE})
        connect(field, &QLineEdit::editingFinished, this, &StarsPanel::takeFields);
    // After the client has the edited value.
    connect(hostLE, &QLineEdit::editingFinished, m_client, &::Stars::newHost);
    connect(portLE, &QLineEdit::editingFinished, m_client, &::Stars::newPort);
}

StarsPanel::~StarsPanel()
{
    // A field that loses the focus while the panel goes away finishes its
    // editing; by then there is no panel left to take the text.
    for (QLineEdit *field : {nameOnStarsLE, keyFileLE, hostLE, portLE})
        field->disconnect(this);
    // The client outlives the panel, so these connections to it are cut as well.
    hostLE->disconnect(m_client);
    portLE->disconnect(m_client);
}

void StarsPanel::showSettings()
{
    const StarsSettings &s = m_client->settings();
    const std::pair<QLineEdit *, QString> fields[] = {
        {nameOnStarsLE, s.nodeName}, {keyFileLE, s.keyFile}, {hostLE, s.host}, {portLE, s.port}};
    for (const auto &[field, text] : fields) {
        // Blocks the field's signals while the text is replaced, so showing a setting is not
        // echoed back as an edit.
        const QSignalBlocker quiet(field);
        field->setText(text);
        // A key file or host cut at its start reads as another one.
        keepRoomFor(field, text);
    }
}

void StarsPanel::takeFields()
{
    // The braces follow the same field order as showSettings: node name, key file, host, port.
    m_client->setSettings({nameOnStarsLE->text(), keyFileLE->text(), hostLE->text(), portLE->text()});
}
