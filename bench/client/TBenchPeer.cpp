/*
 * Serves one client: the constructor binds a listener and starts the thread, Serve answers the
 * login and hands the script a send function, and the destructor joins the thread before it closes
 * the listener. FPort is written before the thread starts and stays 0 when the setup fails.
 */
#include "TBenchPeer.h"

#include "Codec.h"
#include "Frames.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TBenchPeer::TBenchPeer(std::function<void(const TSend& send)> script)
{
    FListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in the address is 0, so the kernel picks a free one at bind and getsockname reads
    // it back.
    if (bind(FListener, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(FListener, 1) != 0 ||
        getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this, script = std::move(script)] { Serve(script); });
}

TBenchPeer::~TBenchPeer()
{
    if (FThread.joinable())
        FThread.join();
    if (FListener >= 0)
        close(FListener);
}

void TBenchPeer::Serve(const std::function<void(const TSend& send)>& script)
{
    const int client = accept(FListener, nullptr, nullptr);
    if (client < 0)
        return;
    // The login frame ends at the first US.
    char byte = 0;
    while (recv(client, &byte, 1, 0) == 1 && byte != US) {
    }
    const TSend send = [client](const std::string& bytes) {
        // A send may take only part of the bytes, so the rest is offered again; MSG_NOSIGNAL makes
        // a closed connection a false result instead of a SIGPIPE.
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += std::size_t(n);
        }
        return true;
    };
    if (send(BuildFrame(3, 1, {"bench"})))
        script(send);
    close(client);
}
