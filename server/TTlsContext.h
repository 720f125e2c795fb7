#pragma once

#include <asio/ssl/context.hpp>

#include <memory>
#include <mutex>
#include <string>

// The certificate and key the TLS port offers. A reload builds a whole new context, so sessions
// mid-handshake keep the one they began with and a failed reload leaves the old pair in place.
class TTlsContext
{
public:
    // Throws std::runtime_error naming the file and the reason.
    TTlsContext(std::string certFile, std::string keyFile);

    std::shared_ptr<asio::ssl::context> Current() const;
    // Empty on success, else why the old pair stays.
    std::string Reload();

private:
    static std::shared_ptr<asio::ssl::context> Load(const std::string& certFile, const std::string& keyFile);

    std::string FCertFile;
    std::string FKeyFile;
    mutable std::mutex FLock;
    std::shared_ptr<asio::ssl::context> FCurrent;
};
