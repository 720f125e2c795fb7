/*
 * Runs the chat server as a process: parses the command line, prepares signals and the descriptor
 * limit, then serves from one event loop until it runs out of work or is stopped. The handlers set
 * up before io.run refer to locals of the try block, which outlive the loop. The exit status is 2
 * for a bad command line, 1 for a later exception or a taken node name, and 0 otherwise.
 */
#include "TChatServer.h"
#include "TServerOptions.h"

#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>

#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <string_view>
#include <sys/resource.h>
#include <vector>

int main(int argc, char** argv)
{
    TCommandLine commandLine;
    try {
        commandLine = ParseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "quillo-server: " << error.what() << "\n";
        return 2;
    }
    if (commandLine.Help) {
        std::cout << UsageText();
        return 0;
    }
    // A peer that vanishes mid-write must give an error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Clients are descriptors: take what the system allows, so the ceiling is the operator's.
    rlimit files{};
    // Only the soft limit is raised, up to the hard one; if either call fails, the server runs on
    // with the limit it has.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    try {
        asio::io_context io(1);
        TChatServer server(io, commandLine.Options);
        asio::signal_set hangup(io, SIGHUP);
        asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&server, &hangup](const asio::error_code& error, int) {
            if (!error)
                server.Shutdown();
            // A pending hangup wait counts as work and would keep io.run from returning.
            hangup.cancel();
        });
        std::function<void()> awaitHangup = [&] {
            hangup.async_wait([&](const asio::error_code& error, int) {
                if (error)
                    return;
                const std::string problem = server.ReloadTls();
                if (problem.empty())
                    std::cerr << "quillo-server: the TLS certificate and key were read again\n";
                else
                    std::cerr << "quillo-server: the TLS certificate and key stay as they were: " << problem
                              << "\n";
                // One async_wait reports one signal, so it is asked for again, or the next SIGHUP
                // would go unanswered.
                awaitHangup();
            });
        };
        awaitHangup();
        // In a cluster, once this node has joined: a login before then could not be placed.
        server.WhenReady([&server] {
            std::string where;
            // Two listeners give "host:1000 and TLS host:1001"; the first entry finds the text
            // empty and gets no "and".
            const auto add = [&where](const char* kind, const asio::ip::tcp::endpoint& endpoint) {
                where.append(where.empty() ? "" : " and ").append(kind);
                where.append(endpoint.address().to_string())
                    .append(":")
                    .append(std::to_string(endpoint.port()));
            };
            if (server.ListensPlain())
                add("", server.LocalEndpoint());
            if (server.ListensTls())
                add("TLS ", server.TlsEndpoint());
            std::cout << "quillo-server listening on " << where << std::endl;
        });
        int status = 0;
        server.WhenNameTaken([&] {
            std::cerr << "quillo-server: another node named \"" << server.Options().Node
                      << "\" is running in this cluster: give this one another --node name\n";
            // io.stop makes run return without an exception, so the status carries the failure
            // past it.
            status = 1;
            io.stop();
        });
        io.run();
        if (status != 0)
            return status;
    } catch (const std::exception& error) {
        std::cerr << "quillo-server: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
