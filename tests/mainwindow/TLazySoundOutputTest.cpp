#include "TLazySoundOutput.h"

#include "TLateLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool ModuleLoaded()
{
    return TLateLibrary::IsLoaded(
        QFile::encodeName(QDir(QStringLiteral(QUILLO_PROGRAM_DIR)).filePath(TLazySoundOutput::kModuleName))
            .toStdString());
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
