#include "TClientChat.h"

#include "Cp1251Text.h"
#include "DeadPeerDetection.h"
#include "FrameDispatch.h"
#include "Frames.h"
#include "TCertificatePrompt.h"
#include "TOptions.h"
#include "TTcpConnection.h"
#include "TlsEntry.h"
#include "WsaErrors.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {
constexpr int kKeepAliveInterval = 60000;

// Dotted decimal only, four parts of 0 to 255 without leading zeros: no name lookup, and none of
// the shorthand forms (127.1, 0x7f.0.0.1, octal) that would reach an address nobody typed.
std::optional<quint32> ParseDottedIPv4(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    quint32 address = 0;
    for (int part = 1; part <= 4; ++part) {
        const uint value = match.captured(part).toUInt();
        if (value > 255)
            return {};
        address = address << 8 | value;
    }
    return address;
}

QString Fingerprint(const QSslCertificate& certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

QString Names(const QStringList& names)
{
    return names.join(QStringLiteral(", "));
}
} // namespace

TClientChat::TClientChat(QObject* parent)
    : QObject(parent), KeepAliveTimer(new QTimer(this)), FSocket(new TTcpConnection(this)),
      FLoginTimer(new QTimer(this)), FSliceTimer(new QTimer(this))
{
    KeepAliveTimer->setInterval(kKeepAliveInterval);
    FLoginTimer->setSingleShot(true);
    // A zero timer rather than a queued call: the loop handles input, paints and other timers
    // before it fires, where a queued call could be taken in the same pass over posted events.
    FSliceTimer->setSingleShot(true);
    FSliceTimer->setInterval(0);
    connect(FSliceTimer, &QTimer::timeout, this, &TClientChat::SocketRead);
    connect(KeepAliveTimer, &QTimer::timeout, this, &TClientChat::SendKeepAlive);
    connect(FLoginTimer, &QTimer::timeout, this, &TClientChat::LoginTimedOut);
    connect(FSocket, &TTcpConnection::Connected, this, &TClientChat::SocketConnect);
    connect(FSocket, &TTcpConnection::Disconnected, this, &TClientChat::SocketDisconnect);
    connect(FSocket, &TTcpConnection::Failed, this, &TClientChat::SocketError);
    connect(FSocket, &TTcpConnection::ReadyRead, this, &TClientChat::SocketRead);
    connect(FSocket, &TTcpConnection::CertificateErrors, this, &TClientChat::CertificateErrors);
    connect(FSocket, &TTcpConnection::Notice, this,
            [this](const QString& text) { emit OnMessage(this, text, mkSystem); });
}

TClientChat::~TClientChat()
{
    delete KeepAliveTimer;
    delete FLoginTimer;
    delete FSliceTimer;
    Channels.clear();
    Users.Clear();
    // The owner is being torn down: close quietly.
    FSocket->disconnect(this);
    FSocket->Abort();
    delete FSocket;
}

void TClientChat::Connect()
{
    if (FAttempt || FSocket->State() != TTcpConnection::TState::Unconnected)
        return;
    const QString address = Options ? Options->GetValue(QStringLiteral("Chat|AddressServer")) : QString();
    if (address.isEmpty()) {
        emit OnDisconnect(this);
        throw std::runtime_error("No address specified");
    }
    FAttempt = true;
    KeepAliveTimer->stop();
    // Bytes left from the last connection must not prefix the first frame of this one.
    DropReceived();
    emit OnConnecting(this);
    if (!FAttempt)
        return;
    FLoginTimer->start(LoginTimeout);
    if (IsTlsEntry(address)) {
        ConnectEncrypted(address);
        return;
    }
    const std::optional<quint32> host = ParseDottedIPv4(address);
    if (!host) {
        // Reported like any failed connect, after Connect has returned, as "address not available":
        // what connecting to an address that does not parse gives on Windows.
        QMetaObject::invokeMethod(
            this, [this] { FailAttempt(kWsaAddressNotAvailable); }, Qt::QueuedConnection);
        return;
    }
    FSocket->ConnectTo(*host, Port);
}

// Unlike a plain entry a TLS one may name its host: the certificate is checked against the name.
void TClientChat::ConnectEncrypted(const QString& address)
{
    const std::optional<TTlsEntry> entry = ParseTlsEntry(address);
    if (!entry) {
        QMetaObject::invokeMethod(
            this, [this] { FailAttempt(kWsaAddressNotAvailable); }, Qt::QueuedConnection);
        return;
    }
    FServer = entry->Server();
    FSocket->ConnectEncrypted(entry->Host, entry->Port,
                              Authorities.isEmpty() ? QSslConfiguration::systemCaCertificates()
                                                    : Authorities);
}

bool TClientChat::IsEncrypted() const
{
    return FSocket->IsEncrypted();
}

// A certificate trusted once is pinned: another one for the same server is refused, never asked
// about again, since that is what an attacker in the middle would show.
void TClientChat::CertificateErrors(const QSslCertificate& certificate, const QList<QSslError>& errors)
{
    const QString fingerprint = Fingerprint(certificate);
    const QString remembered = Options ? Options->TrustedCertificate(FServer) : QString();
    if (!remembered.isEmpty()) {
        if (remembered == fingerprint)
            FSocket->AcceptCertificate();
        else
            RefuseCertificate(
                QStringLiteral("Сертификат сервера %1 изменился: доверенный отпечаток SHA-256 %2, "
                               "полученный %3. Соединение отклонено.")
                    .arg(FServer, remembered, fingerprint));
        return;
    }
    QStringList problems;
    for (const QSslError& error : errors)
        problems << error.errorString();
    problems.removeDuplicates();
    if (!CertificatePrompt) {
        RefuseCertificate(
            QStringLiteral("Сертификат сервера %1 не прошёл проверку: %2. Соединение отклонено.")
                .arg(FServer, problems.join(QStringLiteral("; "))));
        return;
    }
    const quint64 question = ++FQuestion;
    FAsking = true;
    const QPointer<TClientChat> self = this;
    CertificatePrompt->Ask({FServer, fingerprint, Names(certificate.subjectInfo(QSslCertificate::CommonName)),
                            Names(certificate.issuerInfo(QSslCertificate::CommonName)), problems},
                           [self, question, fingerprint](bool trust) {
                               if (self)
                                   self->CertificateAnswered(question, trust, fingerprint);
                           });
}

void TClientChat::CertificateAnswered(quint64 question, bool trust, const QString& fingerprint)
{
    if (!FAsking || question != FQuestion)
        return;
    FAsking = false;
    if (!trust) {
        RefuseCertificate(QStringLiteral("Сертификат сервера %1 не принят.").arg(FServer));
        return;
    }
    if (Options)
        Options->TrustCertificate(FServer, fingerprint);
    FSocket->AcceptCertificate();
}

void TClientChat::RefuseCertificate(const QString& text)
{
    emit OnMessage(this, text, mkSystem);
    FailAttempt(kWsaConnectionAborted);
}

void TClientChat::WithdrawQuestion()
{
    if (std::exchange(FAsking, false) && CertificatePrompt)
        CertificatePrompt->Withdraw();
}

void TClientChat::Disconnect()
{
    // Nothing to close before TCP is up; the login time-out ends a stuck attempt.
    if (FSocket->State() != TTcpConnection::TState::Connected)
        return;
    FSocket->Flush();
    // What the user left is not shown any more.
    DropReceived();
    CloseConnection();
    RaiseDisconnect();
}

void TClientChat::SendLine(TMessageKind kind, const QString& text)
{
    Send(BuildLine(kind, Setting("Font|Basic"), Setting("Chat|NickName"), ToCp1251(text)));
}

void TClientChat::SendRequest(const QString& id)
{
    Send(BuildRequest(ToCp1251(id)));
}

void TClientChat::SendPrivate(const QString& id, const QString& text)
{
    Send(BuildPrivate(ToCp1251(id), ToCp1251(text)));
}

void TClientChat::SendUserInfo(const QString& nick, const QString& avatar)
{
    Send(BuildUserInfo(ToCp1251(nick), ToCp1251(avatar)));
}

void TClientChat::SendStatus(TUserStatus status)
{
    Send(BuildStatus(status));
}

void TClientChat::SendKeepAlive()
{
    // Restarted after the send, so the next tick comes a whole interval after it.
    KeepAliveTimer->stop();
    Send(BuildKeepAlive());
    KeepAliveTimer->start();
}

void TClientChat::ProcessFrame(std::string_view piece)
{
    try {
        DispatchFrame(piece, *this);
    } catch (...) {
        // A frame that cannot be handled, or a failing slot, costs that frame only.
    }
}

void TClientChat::SocketConnect()
{
    EnableDeadPeerDetection(FSocket->Descriptor(), KeepAliveTimer->interval());
    Send(BuildLogin(Setting("Chat|NickName"), Setting("Chat|Avatar"), Setting("Messages|EnterMsg"),
                    Setting("Messages|ExitMsg")));
    KeepAliveTimer->start();
}

// Frames that came before the peer closed are still handled, before the disconnect.
void TClientChat::SocketDisconnect()
{
    FPendingEnd = 0;
    SocketRead();
}

void TClientChat::SocketError(int wsaCode)
{
    FPendingEnd = wsaCode;
    SocketRead();
}

// Frames are handled in order in slices of SliceMs, each followed by a turn of the event loop, so a
// burst never holds the window for long. While frames wait the socket reads nothing more.
void TClientChat::SocketRead()
{
    // A slot that runs the event loop brings us here again; the outer slice reads on afterwards.
    if (FReceiving)
        return;
    FReceiving = true;
    const auto done = qScopeGuard([this] { FReceiving = false; });
    // A slice lasts at least as long as the loop's last turn took, up to MaxSliceMs, so that costly
    // paints between slices never take more than half of a burst's time.
    const qint64 turn = FTurn.isValid() ? FTurn.elapsed() : 0;
    FTurn.invalidate();
    const qint64 budget = std::max<qint64>(SliceMs, std::min<qint64>(turn, MaxSliceMs));
    QElapsedTimer slice;
    slice.start();
    while (true) {
        const std::optional<std::string_view> frame = FBuffer.TakeFrame();
        if (!frame) {
            if (FSocket->BytesAvailable() == 0)
                break;
            const QByteArray data = FSocket->ReadAll();
            FBuffer.Append(data.constData(), static_cast<std::size_t>(data.size()));
            continue;
        }
        ProcessFrame(*frame);
        if (FBufferStale) {
            FBuffer.Clear();
            FBufferStale = false;
        }
        if (slice.hasExpired(budget)) {
            FTurn.start();
            FSocket->PauseReading(true);
            FSliceTimer->start();
            return;
        }
    }
    FSocket->PauseReading(false);
    EndIfClosed();
}

void TClientChat::EndIfClosed()
{
    const std::optional<int> end = std::exchange(FPendingEnd, std::nullopt);
    if (!end)
        return;
    if (*end == 0)
        RaiseDisconnect();
    else
        FailAttempt(*end);
}

void TClientChat::DropReceived()
{
    FPendingEnd.reset();
    if (FReceiving)
        FBufferStale = true;
    else
        FBuffer.Clear();
}

void TClientChat::LoginTimedOut()
{
    FailAttempt(kWsaTimedOut);
}

void TClientChat::FailAttempt(int wsaCode)
{
    if (!FAttempt)
        return;
    const QString number = QString::number(wsaCode);
    emit OnMessage(this, QStringLiteral("Ошибка. ErrorCode:") + number, mkSystem);
    emit OnError(this, number);
    CloseConnection();
    RaiseDisconnect();
}

void TClientChat::CloseConnection()
{
    WithdrawQuestion();
    FLoginTimer->stop();
    FSocket->Abort();
}

void TClientChat::RaiseDisconnect()
{
    if (!FAttempt)
        return;
    FAttempt = false;
    FLoginTimer->stop();
    emit OnDisconnect(this);
}

bool TClientChat::IsConnected() const
{
    return FSocket->State() == TTcpConnection::TState::Connected;
}

void TClientChat::Send(const std::string& frame)
{
    if (frame.empty() || !IsConnected())
        return;
    if (FSocket->BytesToWrite() + static_cast<qint64>(frame.size()) > MaxSendQueue) {
        FailAttempt(kWsaNoBufferSpace);
        return;
    }
    FSocket->Write(frame.data(), static_cast<qint64>(frame.size()));
}

std::string TClientChat::Setting(const char* key) const
{
    return Options ? ToCp1251(Options->GetValue(QString::fromLatin1(key))) : std::string();
}

void TClientChat::LoginAccepted(std::string_view reply)
{
    LoginReply = FromCp1251(reply);
    // A login-accepted frame read behind a close order must not announce a connection that is gone.
    if (!IsConnected())
        return;
    FLoginTimer->stop();
    emit OnConnect(this, FSocket->PeerAddress());
}

void TClientChat::CloseOrder()
{
    CloseConnection();
    RaiseDisconnect();
    emit OnMessage(this, QStringLiteral("У вас твит ... :o[]"), mkSystem);
}

void TClientChat::ChatLine(std::string_view text, TMessageKind kind)
{
    emit OnMessage(this, FromCp1251(text), kind);
}

void TClientChat::Request(std::string_view id)
{
    emit OnRequest(this, FromCp1251(id));
}

void TClientChat::PrivateMessage(std::string_view id, std::string_view text)
{
    emit OnPrivate(this, FromCp1251(id), FromCp1251(text));
}

void TClientChat::UserList(const std::vector<TUserRecord>& users)
{
    Users.Clear();
    for (const TUserRecord& record : users) {
        TUser* user = Users.Add();
        user->Nick = FromCp1251(record.Nick);
        user->Id = FromCp1251(record.Id);
        user->Avatar = FromCp1251(record.Avatar);
        user->Status = record.Status;
    }
    emit OnUserList(this, &Users);
}

void TClientChat::UserInfo(std::string_view id, std::string_view avatar, std::string_view nick)
{
    emit OnChangeUserInfo(this, FromCp1251(id), FromCp1251(avatar), FromCp1251(nick));
}

void TClientChat::UserStatus(std::string_view id, TUserStatus status)
{
    emit OnChangeUserStatus(this, FromCp1251(id), status);
}

void TClientChat::ChannelList(const std::vector<std::string_view>& channels)
{
    Channels.clear();
    for (std::string_view channel : channels)
        Channels.append(FromCp1251(channel));
    emit OnChannelList(this, Channels);
}

void TClientChat::ServerError(std::string_view text)
{
    CloseConnection();
    RaiseDisconnect();
    emit OnMessage(this, QStringLiteral("Ошибка: ") + FromCp1251(text), mkSystem);
}
