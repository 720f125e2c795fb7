/*
 * Cuts separated text into fields and cleans, replaces or maps small pieces of text. FieldView and
 * SplitFields both cut through FieldFrom, so they agree on where a field ends, and GetField copies
 * what FieldView finds. SplitFields takes its number of fields from CountSeparators, unexamined
 * last byte included. No state is shared, and returned views last only as long as the caller's
 * text.
 */
#include "Codec.h"

#include <algorithm>
#include <array>
#include <cstring>

int CountSeparators(std::string_view text, char separator)
{
    if (text.empty())
        return 0;
    // Examined: the first byte always, then up to the first US after it, never the last byte.
    std::size_t examined = text.size() - 1;
    // The size check keeps examined - 1 from wrapping for a one-byte text.
    if (const void* us = text.size() > 1 ? std::memchr(text.data() + 1, US, examined - 1) : nullptr)
        examined = static_cast<std::size_t>(static_cast<const char*>(us) - text.data());
    // With ';' as separator, ";" counts 1 but "a;" counts 0.
    examined = std::max<std::size_t>(examined, 1);
    return static_cast<int>(std::count(text.data(), text.data() + examined, separator));
}

std::string GetField(std::string_view text, char separator, int index)
{
    return std::string(FieldView(text, separator, index));
}

namespace {
// From `start` up to the separator, a US or the end.
std::string_view FieldFrom(std::string_view text, char separator, std::size_t start)
{
    if (start >= text.size())
        return {};
    const char* from = text.data() + start;
    const char* stop = FindEither(from, text.data() + text.size(), separator, US);
    return {from, static_cast<std::size_t>(stop - from)};
}
} // namespace

std::string_view FieldView(std::string_view text, char separator, int index)
{
    if (index <= 0)
        return {};
    std::size_t start = 0;
    // Only separators move the start, so a US is stepped over: for "a;b;c" and index 3 it goes 0,
    // 2, 4.
    for (int seen = 1; seen < index; ++seen) {
        std::size_t next = text.find(separator, start);
        if (next == std::string_view::npos)
            return {};
        start = next + 1;
    }
    return FieldFrom(text, separator, start);
}

std::vector<std::string_view> SplitFields(std::string_view text, char separator)
{
    const int count = CountSeparators(text, separator) + 1;
    std::vector<std::string_view> fields;
    fields.reserve(static_cast<std::size_t>(count));
    std::size_t start = 0;
    for (int i = 0; i < count; ++i) {
        if (start > text.size()) {
            fields.emplace_back();
            continue;
        }
        std::string_view field = FieldFrom(text, separator, start);
        fields.push_back(field);
        // A US ends a field but not the search for the next separator, as in GetField.
        const std::size_t end = start + field.size();
        // With a US as first byte, field 1 is empty and field 2 starts after the next separator,
        // not after the US.
        const std::size_t next =
            end < text.size() && text[end] == separator ? end : text.find(separator, end);
        start = next == std::string_view::npos ? text.size() + 1 : next + 1;
    }
    return fields;
}

std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    // An empty pattern matches at every position without advancing pos, so the loop would never
    // end.
    if (pattern.empty())
        return std::string(text);
    std::string result;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(pattern, pos)) != std::string_view::npos;
         pos = hit + pattern.size()) {
        result.append(text.substr(pos, hit - pos));
        result.append(replacement);
    }
    result.append(text.substr(pos));
    return result;
}

std::string StatusToLetter(TUserStatus status)
{
    // The enum can hold values up to 255, so this bound keeps the index inside the seven letters.
    if (status >= kStatusLetters.size())
        return "o";
    return std::string(1, kStatusLetters[status]);
}

std::string StripControlBytes(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != 0 && c != GS && c != RS && c != US)
            result.push_back(c);
    return result;
}
