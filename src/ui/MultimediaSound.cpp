/*
 * Plays sounds on the default audio output. WAV files are played through one QSoundEffect per
 * path, created on first use and kept as a child for later plays. Tone lists are rendered into
 * 16-bit PCM in memory and streamed from a QBuffer into a QAudioSink. Only one sink and buffer
 * pair exists at a time: a new tone list ends the previous one, and the sink going idle at the end
 * of its data clears both.
 */
#include "MultimediaSound.h"

#include "reminders/TonErzeugung.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <optional>

namespace tirsanel {

namespace {

// The format for the tones: 16-bit samples at the output's own rate when it cannot
// take CD quality mono.
std::optional<QAudioFormat> tonFormat(const QAudioDevice& geraet)
{
    QAudioFormat f;
    f.setSampleRate(44100);
    f.setChannelCount(1);
    f.setSampleFormat(QAudioFormat::Int16);
    if (geraet.isFormatSupported(f))
        return f;
    // The fallback keeps the device's preferred rate and channel count and only forces Int16; if
    // even that is refused, no tones are played.
    f = geraet.preferredFormat();
    f.setSampleFormat(QAudioFormat::Int16);
    if (geraet.isFormatSupported(f))
        return f;
    return std::nullopt;
}

} // namespace

MultimediaSound::MultimediaSound(QObject* parent) : QObject(parent) {}

MultimediaSound::~MultimediaSound()
{
    toeneBeenden();
}

bool MultimediaSound::ausgabeVorhanden()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

void MultimediaSound::wavAbspielen(const QString& pfad)
{
    if (!ausgabeVorhanden())
        return;
    // The reference into the hash inserts an empty entry for a new path, which is filled just
    // below, so every later call for that path reuses the same effect.
    QSoundEffect*& effekt = m_effekte[pfad];
    if (!effekt) {
        effekt = new QSoundEffect(QMediaDevices::defaultAudioOutput(), this);
        effekt->setSource(QUrl::fromLocalFile(pfad));
    }
    // A sound still loading starts as soon as it is loaded.
    effekt->play();
}

void MultimediaSound::toeneAbspielen(const QList<Ton>& toene)
{
    if (!ausgabeVorhanden())
        return;
    const QAudioDevice geraet = QMediaDevices::defaultAudioOutput();
    const std::optional<QAudioFormat> format = tonFormat(geraet);
    if (!format)
        return;
    // The members hold only one sink and buffer, so the previous sequence is stopped and released
    // before they are replaced.
    toeneBeenden();
    m_puffer = new QBuffer(this);
    m_puffer->setData(TonErzeugung::pcm16(toene, format->sampleRate(), format->channelCount()));
    m_puffer->open(QIODevice::ReadOnly);
    m_sink = new QAudioSink(geraet, *format, this);
    // The sink turns idle when it has read the whole buffer, which ends the sequence.
    connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State zustand) {
        if (zustand == QAudio::IdleState)
            toeneBeenden();
    });
    m_sink->start(m_puffer);
}

void MultimediaSound::toeneBeenden()
{
    if (m_sink) {
        // Disconnecting first keeps the state changes caused by stop() from reaching the idle
        // handler.
        m_sink->disconnect(this);
        m_sink->stop();
        // deleteLater is needed because this can run from inside the sink's own stateChanged
        // signal.
        m_sink->deleteLater();
        m_sink = nullptr;
    }
    if (m_puffer) {
        m_puffer->deleteLater();
        m_puffer = nullptr;
    }
}

} // namespace tirsanel
