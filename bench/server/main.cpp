/*
 * Runs one load test from the command line and exits with 0 on success, 1 when Execute returns
 * false and 2 when an exception is caught.
 */
#include "TLoadOptions.h"
#include "TLoadRun.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << LoadUsage();
        return 0;
    }
    // Without this, writing to a socket the peer has closed would kill the process; now the write
    // fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        TLoadRun run(ParseLoadOptions(args));
        return run.Execute() ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "quillo-load: " << error.what() << "\n";
        return 2;
    }
}
