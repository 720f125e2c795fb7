#include "TQtSoundOutput.h"

#include "Melodies.h"
#include "SquareWave.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kPreferredRate = 44100;
// A device that stops reporting progress must not keep the caller waiting for ever.
constexpr int kMelodyGraceMs = 2000;

QAudioFormat MelodyFormat(const QAudioDevice& device)
{
    QAudioFormat format;
    format.setSampleRate(kPreferredRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isFormatSupported(format))
        return format;
    format = device.preferredFormat();
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

TQtSoundOutput::TQtSoundOutput(QString baseFolder, QObject* parent)
    : QObject(parent), FBaseFolder(std::move(baseFolder))
{
}

bool TQtSoundOutput::HasAudioDevice()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

void TQtSoundOutput::PlayWave(const QString& fileName)
{
    const QFileInfo file(QDir(FBaseFolder), fileName);
    if (fileName.isEmpty() || !file.isFile()) {
        Beep();
        return;
    }
    if (!HasAudioDevice())
        return;
    // A new sound cuts off the one playing: one effect, stopped and pointed at the new file.
    if (!FEffect) {
        FEffect = new QSoundEffect(this);
        connect(FEffect, &QSoundEffect::statusChanged, this, [this] {
            if (FEffect->status() == QSoundEffect::Error)
                Beep();
        });
    }
    FEffect->stop();
    const QUrl source = QUrl::fromLocalFile(file.absoluteFilePath());
    if (FEffect->source() == source && FEffect->status() == QSoundEffect::Ready) {
        FEffect->play();
        return;
    }
    FEffect->setSource(source);
    FEffect->play();
}

// Each call has its own sink and its own wait, so a melody started from inside another one's
// wait finishes first, and the outer call returns after its own melody.
void TQtSoundOutput::PlayMelody(TPresetSound melody)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    const QAudioFormat format = MelodyFormat(device);
    QByteArray samples = SquareWave(MelodyNotes(melody), format.sampleRate(), format.channelCount());
    QBuffer buffer(&samples);
    buffer.open(QIODevice::ReadOnly);
    QAudioSink sink(device, format);
    QEventLoop wait;
    connect(&sink, &QAudioSink::stateChanged, &wait, [&](QAudio::State state) {
        if (state == QAudio::IdleState || state == QAudio::StoppedState)
            wait.quit();
    });
    QTimer::singleShot(MelodyDuration(melody) + kMelodyGraceMs, &wait, &QEventLoop::quit);
    sink.start(&buffer);
    if (sink.error() != QAudio::NoError)
        return;
    wait.exec();
    sink.stop();
}

void TQtSoundOutput::Beep()
{
    QApplication::beep();
}
