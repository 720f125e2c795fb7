/*
 * Forwards waves and melodies to a sound output that a separately loaded module creates. The first
 * PlayWave or PlayMelody makes Output search the folders, and the result stays in FOutput for
 * later calls; Beep goes straight to Qt and loads nothing.
 */
#include "TLazySoundOutput.h"

#include "TLateLibrary.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <utility>

namespace {
using TCreate = TSoundOutput* (*)(const QString&);
} // namespace

TLazySoundOutput::TLazySoundOutput(QString baseFolder, QStringList moduleFolders)
    : FBaseFolder(std::move(baseFolder)), FModuleFolders(std::move(moduleFolders))
{
}

// The module stays loaded: the output's code lives there until it is gone.
TLazySoundOutput::~TLazySoundOutput() = default;

TSoundOutput* TLazySoundOutput::Output()
{
    if (FTried)
        return FOutput.get();
    // Set before the search, so that a failed one is not repeated at every sound.
    FTried = true;
    for (const QString& folder : std::as_const(FModuleFolders)) {
        TLateLibrary module(
            QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kModuleName))).toStdString());
        // The first module that yields the function ends the search, even if create returns null.
        if (const auto create = module.Function<TCreate>("QuilloCreateSoundOutput")) {
            FOutput.reset(create(FBaseFolder));
            break;
        }
    }
    return FOutput.get();
}

void TLazySoundOutput::PlayWave(const QString& fileName)
{
    if (TSoundOutput* output = Output())
        output->PlayWave(fileName);
}

void TLazySoundOutput::PlayMelody(TPresetSound melody)
{
    if (TSoundOutput* output = Output())
        output->PlayMelody(melody);
}

void TLazySoundOutput::Beep()
{
    QApplication::beep();
}
