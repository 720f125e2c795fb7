/*
 * Turns one event setting into actions: calling the front callback, playing a wave and playing a
 * melody, in that order. OnEvent cuts fields out of the cp1251 bytes and passes each flag through
 * FlagIsOn, which throws when ParseInt refuses the text. Each action runs before the next flag is
 * read, so a broken flag stops the later actions but undoes none.
 */
#include "TNotifier.h"

#include "Codec.h"
#include "Cp1251Text.h"
#include "Melodies.h"
#include "TSettingsError.h"
#include "TSoundOutput.h"

#include <limits>

namespace {

enum TField
{
    fBlink = 1,
    fFloppy = 2,
    fMelody = 3,
    fWave = 4,
    fFront = 5
};

QString Field(const std::string& value, int field)
{
    return FromCp1251(GetField(value, '|', field));
}

QString SubField(const std::string& value, int field, int sub)
{
    return FromCp1251(GetField(GetField(value, '|', field), '*', sub));
}

// A decimal integer in the 32-bit range, as the settings were written by a 32-bit program.
bool ParseInt(const QString& text, qint64& result)
{
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        i = 1;
    // Empty text and a lone sign have no digits and are refused.
    if (i == text.size())
        return false;
    result = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        result = result * 10 + (text[i].unicode() - u'0');
        // One past the maximum is let through here so that -2147483648 parses; without the minus,
        // the last check refuses it. Stopping here also keeps a long run of digits from
        // overflowing the 64-bit result.
        if (result > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    if (negative)
        result = -result;
    return result <= std::numeric_limits<qint32>::max();
}

} // namespace

TNotifier::TNotifier(TSoundOutput& sound, std::function<void()> bringToFront)
    : FSound(sound), FBringToFront(std::move(bringToFront))
{
}

bool TNotifier::FlagIsOn(const QString& flag)
{
    qint64 value = 0;
    if (!ParseInt(flag, value))
        throw TSettingsError(QStringLiteral("'%1' is not a valid integer value").arg(flag));
    // Only the low byte counts: 256 is off, while 257 and -1 are on.
    return (value & 0xFF) != 0;
}

void TNotifier::OnEvent(const QString& value)
{
    const std::string bytes = ToCp1251(value);
    // Blink and floppy have no action, but a broken flag there still stops the event.
    FlagIsOn(SubField(bytes, fBlink, 1));
    FlagIsOn(Field(bytes, fFloppy));
    if (FlagIsOn(Field(bytes, fFront)) && FBringToFront)
        FBringToFront();
    if (FlagIsOn(SubField(bytes, fWave, 1)))
        FSound.PlayWave(SubField(bytes, fWave, 2));
    if (FlagIsOn(SubField(bytes, fMelody, 1)))
        FSound.PlayMelody(MelodyFromName(SubField(bytes, fMelody, 2)));
}
