/*
 * Checks how melodies become square-wave samples and how the sound output falls back to a beep.
 * The first test reads the generated samples directly, measuring length, pitch and silence. The
 * others run a real output whose Beep is replaced by a counter, feeding it a wave file built from
 * the same generator or timing a melody.
 */
#include "TQtSoundOutput.h"

#include "Melodies.h"
#include "SquareWave.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kRate = 8000;
// A melody must return within its own length plus the output's grace, device or not.
constexpr int kMelodyBoundMs = 1250 + 2000 + 1000;

class TCountingOutput : public TQtSoundOutput
{
public:
    using TQtSoundOutput::TQtSoundOutput;
    void Beep() override { ++Beeps; }
    int Beeps = 0;
};

std::vector<std::int16_t> Samples(const QByteArray& bytes)
{
    // Two bytes make one sample, so an odd last byte is dropped. Copying with memcpy avoids
    // reading the byte buffer through a pointer of another type.
    std::vector<std::int16_t> samples(std::size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Zero counts as not positive. A tone changes sign twice a period, so 100 ms of it gives a fifth
// of its frequency. The end index must not exceed the sample count.
int SignChanges(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to)
{
    int changes = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        changes += (samples[i] > 0) != (samples[i - 1] > 0);
    return changes;
}

TEST(SquareWaveTest, NotesBecomeTonesOfTheirFrequencyAndLength)
{
    const auto ok = Samples(SquareWave(kMelodyOK, kRate, 1));
    // 8000 * 300 / 1000 is 2400 samples, which the checks below split into three notes of 800.
    ASSERT_EQ(ok.size(), std::size_t(kRate * 300 / 1000));
    // 100 ms of 932 Hz changes sign about 186 times.
    EXPECT_NEAR(SignChanges(ok, 0, 800), 186, 2);
    EXPECT_NEAR(SignChanges(ok, 800, 1600), 198, 2);
    EXPECT_NEAR(SignChanges(ok, 1600, 2400), 209, 2);

    const auto call = Samples(SquareWave(kMelodyCall, kRate, 2));
    ASSERT_EQ(call.size(), std::size_t(kRate * 1250 / 1000 * 2));
    // The channels are interleaved, hence the factor 2: the silence from 650 to 750 ms covers
    // samples 10400 to 11999.
    const std::size_t silenceFrom = 2 * kRate * 650 / 1000;
    const std::size_t silenceTo = 2 * kRate * 750 / 1000;
    for (std::size_t i = silenceFrom; i < silenceTo; ++i)
        ASSERT_EQ(call[i], 0) << i;
    EXPECT_EQ(call[0], call[1]); // both channels carry the same tone
}

// A mono 16-bit wave file of the given samples.
QByteArray Wave(const QByteArray& samples, int rate)
{
    QByteArray wave;
    // The numbers go out in the byte order of the host, which matches the RIFF format on
    // little-endian machines.
    const auto put32 = [&](quint32 v) { wave.append(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](quint16 v) { wave.append(reinterpret_cast<const char*>(&v), 2); };
    wave.append("RIFF");
    // The 36 bytes besides the samples are "WAVE" (4), the format chunk with its header (24) and
    // the header of the data chunk (8).
    put32(quint32(36 + samples.size()));
    wave.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(quint32(rate));
    put32(quint32(rate * 2));
    put16(2);
    put16(16);
    wave.append("data");
    put32(quint32(samples.size()));
    return wave + samples;
}

TEST(QtSoundOutputTest, AMissingWaveFileBeepsInsteadAndAPresentOneDoesNot)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("ding.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Wave(SquareWave(kMelodyOK, kRate, 1), kRate));
    // Closing flushes the buffered bytes, so the output finds a complete file.
    file.close();

    TCountingOutput output(dir.path());
    output.PlayWave("ding.wav");
    // A name relative to the output's directory and an absolute path must both find the file.
    output.PlayWave(dir.filePath("ding.wav"));
    EXPECT_EQ(output.Beeps, 0);
    output.PlayWave("missing.wav");
    // An empty name counts as a missing file too, which brings the beeps to 2.
    output.PlayWave("");
    EXPECT_EQ(output.Beeps, 2);
}

TEST(QtSoundOutputTest, AMelodyReturnsWhenOverOrAtOnceWithoutADevice)
{
    TCountingOutput output(QString{});
    QElapsedTimer timer;
    timer.start();
    output.PlayMelody(psOK);
    EXPECT_LT(timer.elapsed(), kMelodyBoundMs);
    EXPECT_EQ(output.Beeps, 0);
}

} // namespace
