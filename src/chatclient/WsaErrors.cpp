/*
 * Translates errno values to Windows Sockets numbers by searching a fixed table from the top; a
 * value not listed, zero included, yields the fallback.
 */
#include "WsaErrors.h"

#include <array>
#include <cerrno>
#include <utility>

namespace {
constexpr int kWsaUnknown = 10107; // WSASYSCALLFAILURE: no closer number exists

// Several errors may share a number, as EPIPE and ECONNRESET do. The size must match the rows: one
// too large would add a {0, 0} row, and 0 would then map to 0.
constexpr std::array<std::pair<int, int>, 21> kSystemErrors = {{
    {ECONNREFUSED, 10061},
    {ECONNRESET, 10054},
    {EPIPE, 10054},
    {ECONNABORTED, 10053},
    {ETIMEDOUT, kWsaTimedOut},
    {EHOSTUNREACH, 10065},
    {EHOSTDOWN, 10064},
    {ENETUNREACH, 10051},
    {ENETDOWN, 10050},
    {ENETRESET, 10052},
    {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, kWsaAddressNotAvailable},
    {EACCES, 10013},
    {EPERM, 10013},
    {ENOBUFS, kWsaNoBufferSpace},
    {ENOMEM, kWsaNoBufferSpace},
    {EMFILE, kWsaNoBufferSpace},
    {ENFILE, kWsaNoBufferSpace},
    {EAGAIN, kWsaNoBufferSpace}, // a connect finding no local port free
    {EAFNOSUPPORT, 10047},
    {EINVAL, 10022},
}};
} // namespace

int WsaErrorCode(int systemError)
{
    for (const auto& [error, code] : kSystemErrors)
        if (error == systemError)
            return code;
    return kWsaUnknown;
}
