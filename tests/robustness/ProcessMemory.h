#pragma once

#include <QtGlobal>

// The process's resident set in bytes, from /proc; 0 where that is not available.
qint64 ResidentBytes();

// Sanitizers keep freed memory in quarantine, so resident figures under them say nothing about leaks.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif
#else
inline constexpr bool kUnderSanitizer = false;
#endif
