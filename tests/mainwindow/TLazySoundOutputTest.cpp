#include "TLazySoundOutput.h"

#include <QDir>
#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool ModuleLoaded()
{
    return QLibrary(QDir(QStringLiteral(QUILLO_PROGRAM_DIR)).filePath(TLazySoundOutput::kModuleName))
        .isLoaded();
}

// One process, one order: the module must not load before the first sound, and must then.
TEST(LazySoundOutputTest, ModuleLoadsAtTheFirstSoundOnly)
{
    QTemporaryDir empty;
    TLazySoundOutput missing(empty.path(), {empty.path()});
    missing.PlayWave(QStringLiteral("none.wav"));
    missing.PlayMelody(psOK); // without the module: nothing to play, and no failure

    TLazySoundOutput output(empty.path(), {empty.path(), QStringLiteral(QUILLO_PROGRAM_DIR)});
    output.Beep();
    EXPECT_FALSE(ModuleLoaded());
    output.PlayWave(QStringLiteral("none.wav")); // a missing file only beeps
    EXPECT_TRUE(ModuleLoaded());
}

} // namespace
