/*
 * Builds TLS server contexts from a certificate and key file and hands out the current one as a
 * shared pointer. Construction and Reload both go through Load, which returns a finished context
 * or throws; the constructor passes the exception on, while Reload returns its text and keeps the
 * old context.
 */
#include "TTlsContext.h"

#include <openssl/ssl.h>
#include <stdexcept>

// Load takes the members because the parameters are already moved from; both paths must stay
// declared before FCurrent.
TTlsContext::TTlsContext(std::string certFile, std::string keyFile)
    : FCertFile(std::move(certFile)), FKeyFile(std::move(keyFile)), FCurrent(Load(FCertFile, FKeyFile))
{
}

std::shared_ptr<asio::ssl::context> TTlsContext::Current() const
{
    std::lock_guard lock(FLock);
    return FCurrent;
}

std::string TTlsContext::Reload()
{
    try {
        // The files are read before the lock is taken, so Current does not wait for the disk.
        auto next = Load(FCertFile, FKeyFile);
        std::lock_guard lock(FLock);
        FCurrent = std::move(next);
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

std::shared_ptr<asio::ssl::context> TTlsContext::Load(const std::string& certFile, const std::string& keyFile)
{
    using asio::ssl::context;
    auto result = std::make_shared<context>(context::tls_server);
    SSL_CTX* native = result->native_handle();
    result->set_options(context::default_workarounds | context::no_sslv2 | context::no_sslv3 |
                        context::no_tlsv1 | context::no_tlsv1_1 | context::no_compression |
                        context::single_dh_use);
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    // Cipher choice follows the server's order, and a TLS 1.2 client cannot renegotiate.
    SSL_CTX_set_options(native, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    // An idle client then holds no record buffers inside OpenSSL.
    SSL_CTX_set_mode(native, SSL_MODE_RELEASE_BUFFERS);
    asio::error_code error;
    result->use_certificate_chain_file(certFile, error);
    if (error)
        throw std::runtime_error("the certificate in " + certFile + " cannot be used: " + error.message());
    result->use_private_key_file(keyFile, context::pem, error);
    if (error)
        throw std::runtime_error("the key in " + keyFile + " cannot be used: " + error.message());
    if (SSL_CTX_check_private_key(native) != 1)
        throw std::runtime_error("the key in " + keyFile + " does not belong to the certificate in " +
                                 certFile);
    return result;
}
