/*
 * Reads and rewrites the flags inside an event value. Both directions go through EventField, first
 * on '|' and then on '*', so the arguments next to the flags survive a rewrite.
 */
#include "EventValue.h"

#include <QStringList>

#include <optional>

namespace {

constexpr QChar kFieldSeparator = u'|';
constexpr QChar kArgumentSeparator = u'*';
constexpr QChar kUnitSeparator = QChar(31);

std::optional<bool> Flag(const QString& text)
{
    bool ok = false;
    const long long number = text.toLongLong(&ok, 10);
    // toLongLong accepts surrounding white space, so the comparison with the trimmed text is what
    // rejects " 1".
    if (!ok || text.trimmed() != text)
        return std::nullopt;
    // 256 has a zero low byte and counts as off; 257 and -1 count as on.
    return (number & 0xFF) != 0;
}

QString FlagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString EventField(const QString& text, QChar separator, int index)
{
    const qsizetype end = text.indexOf(kUnitSeparator);
    // The text is cut at the unit separator before splitting, so separators after it never count;
    // value() gives an empty string for a missing field.
    return text.left(end < 0 ? text.size() : end).split(separator).value(index - 1);
}

bool ReadEventFlags(const QString& value, TEventFlags& flags)
{
    const auto sub = [&value](int field) {
        return EventField(EventField(value, kFieldSeparator, field), kArgumentSeparator, 1);
    };
    // Fields 2 and 5 carry no argument and are parsed whole, so "1*x" there fails, while in field
    // 1 it reads as on.
    const std::optional<bool> read[] = {Flag(sub(1)), Flag(EventField(value, kFieldSeparator, 2)),
                                        Flag(sub(3)), Flag(sub(4)),
                                        Flag(EventField(value, kFieldSeparator, 5))};
    for (const std::optional<bool>& flag : read) {
        if (!flag) {
            flags = {};
            return false;
        }
    }
    flags = {*read[0], *read[1], *read[2], *read[3], *read[4]};
    return true;
}

QString WriteEventFlags(const QString& oldValue, const TEventFlags& flags)
{
    const auto argument = [&oldValue](int field) {
        return EventField(EventField(oldValue, kFieldSeparator, field), kArgumentSeparator, 2);
    };
    return FlagText(flags.Blink) + kArgumentSeparator + argument(1) + kFieldSeparator +
           FlagText(flags.DiskA) + kFieldSeparator + FlagText(flags.PCSpeaker) + kArgumentSeparator +
           argument(3) + kFieldSeparator + FlagText(flags.SoundBlaster) + kArgumentSeparator + argument(4) +
           kFieldSeparator + FlagText(flags.TopWindow);
}
