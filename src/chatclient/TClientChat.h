#pragma once

#include "TFrameBuffer.h"
#include "TFrameSink.h"
#include "TUsers.h"
#include "Types.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

class QTimer;
class TCertificatePrompt;
class TOptions;
class TTcpConnection;

// The one connection to the chat server: logs in, keeps the line alive, turns commands into
// frames and every received frame into a signal. Everything runs on the thread's event loop.
class TClientChat : public QObject, private TFrameSink
{
    Q_OBJECT

public:
    static constexpr quint16 kDefaultPort = 10543;

    explicit TClientChat(QObject* parent = nullptr);
    // Closes an open connection without raising OnDisconnect.
    ~TClientChat() override;

    // Throws std::runtime_error "No address specified" (after OnDisconnect) for an empty address.
    void Connect();
    void Disconnect();
    void SendLine(TMessageKind kind, const QString& text);
    void SendRequest(const QString& id);
    void SendPrivate(const QString& id, const QString& text);
    void SendUserInfo(const QString& nick, const QString& avatar);
    void SendStatus(TUserStatus status);
    void SendKeepAlive();
    // Never throws: a failure ends the handling of this piece only.
    void ProcessFrame(std::string_view piece);
    // Connected, or connecting, over TLS.
    bool IsEncrypted() const;

    TOptions* Options = nullptr;
    // Asked about a certificate that does not verify; without one such a certificate is refused.
    TCertificatePrompt* CertificatePrompt = nullptr;
    // The authorities a TLS server's certificate must chain to; empty: the system's.
    QList<QSslCertificate> Authorities;
    QString LoginReply;
    QTimer* KeepAliveTimer;
    TUsers Users;
    QStringList Channels;
    // The server's port, and how long an attempt may go without the login being accepted: longer
    // than two keep-alive periods, so a slow server still gets the keep-alives sent before acceptance.
    quint16 Port = kDefaultPort;
    int LoginTimeout = 150000;
    // What may wait unsent for a server that stopped reading; past it the connection fails as a
    // socket out of buffer space does, instead of holding everything the user sends.
    qint64 MaxSendQueue = 4 << 20;
    // How long received frames are handled before the event loop gets its turn (a frame is never
    // cut, so a slice runs this long plus at most one frame). A slice stretches to the length of the
    // loop's last turn, up to MaxSliceMs: the paints between slices would otherwise cost a burst
    // most of its throughput.
    int SliceMs = 8;
    int MaxSliceMs = 20;

signals:
    void OnConnecting(TClientChat* sender);
    void OnConnect(TClientChat* sender, const QString& address);
    void OnDisconnect(TClientChat* sender);
    void OnError(TClientChat* sender, const QString& errorCode);
    void OnMessage(TClientChat* sender, const QString& text, TMessageKind kind);
    void OnRequest(TClientChat* sender, const QString& id);
    void OnPrivate(TClientChat* sender, const QString& id, const QString& text);
    void OnUserList(TClientChat* sender, TUsers* users);
    void OnChangeUserInfo(TClientChat* sender, const QString& id, const QString& avatar, const QString& nick);
    void OnChangeUserStatus(TClientChat* sender, const QString& id, TUserStatus status);
    void OnChannelList(TClientChat* sender, const QStringList& channels);

private:
    void SocketConnect();
    void SocketDisconnect();
    void SocketError(int wsaCode);
    void SocketRead();
    void CertificateErrors(const QSslCertificate& certificate, const QList<QSslError>& errors);
    void CertificateAnswered(quint64 question, bool trust, const QString& fingerprint);
    void RefuseCertificate(const QString& text);
    void WithdrawQuestion();
    void ConnectEncrypted(const QString& address);
    void EndIfClosed();
    void DropReceived();
    void LoginTimedOut();
    void FailAttempt(int wsaCode);
    void CloseConnection();
    void RaiseDisconnect();
    bool IsConnected() const;
    void Send(const std::string& frame);
    std::string Setting(const char* key) const;

    void LoginAccepted(std::string_view reply) override;
    void CloseOrder() override;
    void ChatLine(std::string_view text, TMessageKind kind) override;
    void Request(std::string_view id) override;
    void PrivateMessage(std::string_view id, std::string_view text) override;
    void UserList(const std::vector<TUserRecord>& users) override;
    void UserInfo(std::string_view id, std::string_view avatar, std::string_view nick) override;
    void UserStatus(std::string_view id, TUserStatus status) override;
    void ChannelList(const std::vector<std::string_view>& channels) override;
    void ServerError(std::string_view text) override;

    TTcpConnection* FSocket;
    QTimer* FLoginTimer;
    QTimer* FSliceTimer;
    TFrameBuffer FBuffer;
    bool FAttempt = false;     // from Connect until OnDisconnect
    bool FReceiving = false;   // inside SocketRead, which owns the frame buffer meanwhile
    bool FBufferStale = false; // a new attempt began while frames of the old one were handled
    // The connection ended while frames still waited: 0 for the peer's close, else the socket
    // error; raised once they are handled.
    std::optional<int> FPendingEnd;
    QElapsedTimer FTurn; // from the end of a slice to the next
    QString FServer;     // "host:port" of the TLS attempt
    quint64 FQuestion = 0;
    bool FAsking = false;
};
