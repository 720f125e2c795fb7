/*
 * Drives a real TClientChat against a loopback peer and measures event loop stalls. The
 * constructor fills the settings, points the client at the peer's port and turns the client's
 * signals into text lines in Events. ConnectClient then plays the login, and tests wait on Events
 * through WaitForEvent, which runs the event loop meanwhile. TStallMeter works apart from the rig.
 */
#include "TClientRig.h"

#include "Codec.h"
#include "SeparatorBytes.h"

#include <QTest>

#include <algorithm>

TClientRig::TClientRig(const QHostAddress& address)
    : Options(Dir.filePath("Quillo2000.ini")), Peer(address), Client(std::make_unique<TClientChat>())
{
    Options.SetValue("Chat|AddressServer", address.toString());
    Options.SetValue("Chat|NickName", "ann");
    Options.SetValue("Chat|Avatar", "cat.gif");
    Options.SetValue("Messages|EnterMsg", "hi");
    Options.SetValue("Messages|ExitMsg", "bye");
    Options.SetValue("Font|Basic", "Arial|0|10|");
    // The client gets a bare pointer to the rig's own Options, which is declared before Client and
    // so outlives it.
    Client->Options = &Options;
    Client->Port = Peer.Port();
    TClientChat* client = Client.get();
    QObject::connect(client, &TClientChat::OnConnect,
                     [this](TClientChat*, const QString&) { Events << "connect"; });
    QObject::connect(client, &TClientChat::OnDisconnect, [this](TClientChat*) { Events << "disconnect"; });
    QObject::connect(client, &TClientChat::OnError,
                     [this](TClientChat*, const QString& code) { Events << "error " + code; });
    QObject::connect(client, &TClientChat::OnMessage,
                     [this](TClientChat*, const QString& text, TMessageKind kind) {
                         if (kind == mkSystem)
                             Events << "system " + text;
                     });
}

QByteArray TClientRig::Frame(int frameClass, int code, const QByteArray& body)
{
    QByteArray frame;
    frame.append(char(frameClass)).append(char(code)).append(body).append(US);
    return frame;
}

QByteArray TClientRig::LoginFrame() const
{
    // These values repeat the settings made in the constructor, so change both together. The two
    // separators in a row leave one field empty.
    return Frame(3, 1, "Main channel." + Rs + "ann" + Rs + Rs + "cat.gif" + Rs + "hi" + Rs + "bye");
}

bool TClientRig::ConnectClient(bool accept)
{
    Client->Connect();
    // A keep-alive may follow the login at once when its interval is short.
    if (!Peer.WaitForClient() || !Peer.Take(LoginFrame().size()).startsWith(LoginFrame()))
        return false;
    // The client is left waiting with its login sent but unanswered.
    if (!accept)
        return true;
    Peer.Send(Frame(3, 1, "welcome"));
    return WaitForEvent("connect");
}

bool TClientRig::WaitForEvent(const QString& event, int timeoutMs)
{
    // Events is not cleared here, so an event logged earlier satisfies the wait at once.
    return QTest::qWaitFor([&] { return Events.contains(event); }, timeoutMs);
}

TTcpConnection* TClientRig::ClientSocket() const
{
    return Client->findChild<TTcpConnection*>();
}

TStallMeter::TStallMeter()
{
    FClock.start();
    FTimer.setInterval(10);
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
        // The gap includes the normal interval: ticks at 10, 20 and 520 ms give 500. A stall
        // counts only once the next tick has run, so let the loop turn before reading the result.
        const qint64 now = FClock.elapsed();
        FLongest = std::max(FLongest, now - FLast);
        FLast = now;
    });
    FTimer.start();
}
