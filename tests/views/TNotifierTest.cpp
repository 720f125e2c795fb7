/*
 * Feeds raw event values to the notifier and compares the recorded sequence of calls with the
 * expected one. A value is split on '|': the third part drives the melody, the fourth the wave and
 * the fifth the call to the front, and they are carried out in the reverse of that order. The
 * sound and the front callback write to the same log, so one list shows the order across both.
 */
#include "TNotifier.h"

#include "Melodies.h"
#include "Printers.h"
#include "TSettingsError.h"
#include "TSoundOutput.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Records what would be heard and seen, in order.
class TRecordingSound : public TSoundOutput
{
public:
    void PlayWave(const QString& fileName) override { Log.append("wave " + fileName); }
    void PlayMelody(TPresetSound melody) override
    {
        Log.append(melody == psOK ? "melody OK" : "melody Call");
    }
    void Beep() override { Log.append("beep"); }

    QStringList Log;
};

class NotifierTest : public ::testing::Test
{
protected:
    TRecordingSound FSound;
    // FSound is declared first because the notifier is built from it, and members are built in
    // order of declaration.
    TNotifier FNotifier{FSound, [this] { FSound.Log.append("front"); }};
};

struct TCase
{
    const char* Value;
    QStringList Expected;
};

TEST_F(NotifierTest, CarriesOutTheFlagsInTheirOrder)
{
    // Text after '*' is the argument, so a bare 1 as the wave part plays an empty file name. A
    // flag of -1 counts as set, since its low 8 bits are 255.
    const TCase cases[] = {
        {"0*|0|1*Call|0*|1", {"front", "melody Call"}},
        {"0*|0|1*OK|1*ding.wav|1", {"front", "wave ding.wav", "melody OK"}},
        {"0*|0|0*|1*ding.wav|0", {"wave ding.wav"}},
        {"1*arg|1|0*OK|0*ding.wav|0", {}},
        {"0*|0|1*ok|0*|0", {"melody Call"}},
        {"0*|0|1*|0*|0", {"melody Call"}},
        {"0*|0|1|1|0", {"wave ", "melody Call"}},
        // Only the lowest 8 bits count.
        {"0*|0|256*OK|0*|0", {}},
        {"0*|0|257*OK|-1*w.wav|+1", {"front", "wave w.wav", "melody OK"}},
        // A US ends the value.
        {"0*|0|0*|0*|1\x1f|junk", {"front"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        FSound.Log.clear();
        FNotifier.OnEvent(QString::fromLatin1(c.Value));
        EXPECT_EQ(FSound.Log, c.Expected);
    }
}

TEST_F(NotifierTest, ABrokenFlagStopsAtItsOwnStepAfterTheEarlierOnes)
{
    // The log shows how far an event got: a bad wave flag still leaves "front" behind, a bad
    // melody flag leaves "front" and the wave, and a bad first or second part throws before
    // anything is carried out.
    const TCase cases[] = {
        {"", {}},
        {"x*|0|1*OK|1*w.wav|1", {}},
        {"0*|0|1*OK|1*w.wav|", {}},
        {"0*|0|1*OK|*w.wav|1", {"front"}},
        {"0*|0|1.5*OK|1*w.wav|1", {"front", "wave w.wav"}},
        {"0*|0|99999999999*OK|0*|0", {}},
        {"0*|0*1|0*|0*|0", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        FSound.Log.clear();
        EXPECT_THROW(FNotifier.OnEvent(QString::fromLatin1(c.Value)), TSettingsError);
        EXPECT_EQ(FSound.Log, c.Expected);
    }
}

TEST_F(NotifierTest, TheErrorNamesTheOffendingText)
{
    try {
        FNotifier.OnEvent("0*|0|0*|abc*w.wav|1");
        FAIL() << "no error";
    } catch (const TSettingsError& error) {
        EXPECT_EQ(error.Message(), "'abc' is not a valid integer value");
    }
}

TEST(MelodiesTest, NamesAndLengths)
{
    EXPECT_EQ(MelodyFromName("OK"), psOK);
    // The match is exact in case and spacing, and whatever is not "OK" falls back to the call
    // melody.
    for (const char* other : {"Call", "call", "ok", "", " OK"})
        EXPECT_EQ(MelodyFromName(QString::fromLatin1(other)), psCall) << other;
    EXPECT_EQ(MelodyDuration(psOK), 300);
    EXPECT_EQ(MelodyDuration(psCall), 1250);
}

} // namespace
