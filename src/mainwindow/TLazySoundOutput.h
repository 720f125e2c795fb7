#pragma once

#include "TSoundOutput.h"

#include <QStringList>

#include <memory>

// Sounds through a module of its own, loaded at the first sound: Qt Multimedia and the audio and codec
// libraries it pulls in would otherwise be loaded at every start of the program. Without the module
// sounds are skipped, as without an audio device.
class TLazySoundOutput : public TSoundOutput
{
public:
    // Relative wave file names are taken from baseFolder; the module is looked for in each of
    // moduleFolders in turn.
    TLazySoundOutput(QString baseFolder, QStringList moduleFolders);
    ~TLazySoundOutput() override;

    void PlayWave(const QString& fileName) override;
    void PlayMelody(TPresetSound melody) override;
    void Beep() override;

    // The file name of the module, without folder.
    static constexpr const char* kModuleName = "libquillosound.so";

private:
    TSoundOutput* Output();

    QString FBaseFolder;
    QStringList FModuleFolders;
    bool FTried = false;
    std::unique_ptr<TSoundOutput> FOutput;
};
