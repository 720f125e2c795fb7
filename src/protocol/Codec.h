#pragma once

#include "ByteScan.h"
#include "Types.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Separator bytes of the wire and of every separated text built on it.
inline constexpr char GS = 29; // sub-fields
inline constexpr char RS = 30; // fields
inline constexpr char US = 31; // frame terminator

// Number of separator bytes before the first US. The last byte of a text of two or more
// bytes is never examined: callers rely on this count, quirk included.
int CountSeparators(std::string_view text, char separator);

// Field `index` (from 1) of `text` split on `separator`; empty when missing. A US ends every field.
std::string GetField(std::string_view text, char separator, int index);
// The same field as a view into `text`, for hot paths that only look at it.
std::string_view FieldView(std::string_view text, char separator, int index);

// Fields 1 to N in one pass; each equals GetField of its index.
template <std::size_t N> std::array<std::string_view, N> FirstFields(std::string_view text, char separator);

// Fields 1 to CountSeparators + 1 in one pass; each equals GetField of its index. Used where a
// list can be long (user and channel lists): GetField per field would rescan from the start.
std::vector<std::string_view> SplitFields(std::string_view text, char separator);

// Replaces every occurrence of `pattern`; inserted text is never searched again.
std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement);

// The wire letter of each state, by value.
inline constexpr std::string_view kStatusLetters = "ogandps";

std::string StatusToLetter(TUserStatus status);
// The strongest state whose letter occurs: s, p, d, n, a, g in this order; otherwise usNormal.
inline TUserStatus StatusFromLetters(std::string_view letters);

// Removes bytes 0, 29, 30 and 31, which nothing escapes on the wire: left in, they would forge frames.
std::string StripControlBytes(std::string_view text);

template <std::size_t N> std::array<std::string_view, N> FirstFields(std::string_view text, char separator)
{
    std::array<std::string_view, N> fields{};
    if (text.empty())
        return fields;
    const char* end = text.data() + text.size();
    const char* from = text.data();
    for (std::size_t i = 0; i < N; ++i) {
        const char* stop = FindEither(from, end, separator, US);
        fields[i] = std::string_view(from, static_cast<std::size_t>(stop - from));
        if (i + 1 == N)
            break;
        // After a US the next separator is still searched for, as GetField does.
        if (stop < end && *stop != separator)
            stop = FindEither(stop + 1, end, separator, separator);
        if (stop == end)
            break;
        from = stop + 1;
    }
    return fields;
}

// For each byte, the bit of the state whose letter it is; "o" needs none, being the default.
inline constexpr auto kStatusLetterBits = [] {
    std::array<unsigned char, 256> bits{};
    for (std::size_t status = 1; status < kStatusLetters.size(); ++status)
        bits[static_cast<unsigned char>(kStatusLetters[status])] = static_cast<unsigned char>(1u << status);
    return bits;
}();

inline TUserStatus StatusFromLetters(std::string_view letters)
{
    unsigned seen = 0;
    for (char c : letters)
        seen |= kStatusLetterBits[static_cast<unsigned char>(c)];
    // The stronger state has the higher value.
    return seen == 0 ? usNormal : static_cast<TUserStatus>(31 - __builtin_clz(seen));
}
