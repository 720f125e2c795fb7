#include "TChatServer.h"
#include "TServerOptions.h"

#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string_view>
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
    try {
        asio::io_context io(1);
        TChatServer server(io, commandLine.Options);
        asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&server](const asio::error_code& error, int) {
            if (!error)
                server.Shutdown();
        });
        const auto endpoint = server.LocalEndpoint();
        std::cout << "quillo-server listening on " << endpoint.address().to_string() << ":" << endpoint.port()
                  << std::endl;
        io.run();
    } catch (const std::exception& error) {
        std::cerr << "quillo-server: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
