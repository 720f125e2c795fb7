#pragma once

// Windows Sockets numbers for socket failures, so the error line reads the same on every platform.
inline constexpr int WsaAddressNotAvailable = 10049;
inline constexpr int WsaNetworkUnreachable = 10051;
inline constexpr int WsaConnectionAborted = 10053;
inline constexpr int WsaConnectionReset = 10054;
inline constexpr int WsaNoBufferSpace = 10055;
inline constexpr int WsaTimedOut = 10060;
inline constexpr int WsaConnectionRefused = 10061;
inline constexpr int WsaHostNotFound = 11001;

// The number for a system error (errno) met while connecting, reading or writing.
int WsaErrorCode(int systemError);
