#pragma once

#include "TSoundOutput.h"

#include <QObject>
#include <QString>

class QAudioFormat;
class QSoundEffect;

// Wave files through Qt Multimedia, melodies as square waves through the default audio output.
// Without an audio device both are skipped silently.
class TQtSoundOutput : public QObject, public TSoundOutput
{
    Q_OBJECT
public:
    // Relative wave file names are taken from baseFolder.
    explicit TQtSoundOutput(QString baseFolder, QObject* parent = nullptr);

    void PlayWave(const QString& fileName) override;
    void PlayMelody(TPresetSound melody) override;
    void Beep() override;

    static bool HasAudioDevice();

private:
    QString FBaseFolder;
    QSoundEffect* FEffect = nullptr;
};
