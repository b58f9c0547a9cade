/*
 * Plays alarm sounds through Qt Multimedia. Each WAV goes to a fresh player from m_fabrik, by
 * default a SoundEffectSpieler, watched by a single-shot timer. The sound starting stops the
 * timer, while an error or the timeout discards the player and plays the standard melody as tones
 * instead. Tones are rendered by TonErzeugung into a 16-bit PCM buffer and streamed through one
 * QAudioSink. The sink is torn down when it runs idle, when new tones start, or when the object is
 * destroyed.
 */
#include "MultimediaSound.h"

#include "reminders/TonErzeugung.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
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
    // Second try: the output's own rate and channel count, with the sample format forced to 16
    // bit. If even that is refused, no tones are played.
    f = geraet.preferredFormat();
    f.setSampleFormat(QAudioFormat::Int16);
    if (geraet.isFormatSupported(f))
        return f;
    return std::nullopt;
}

// A WAV file through QSoundEffect, loaded afresh for this one play.
class SoundEffectSpieler : public WavSpieler
{
public:
    using WavSpieler::WavSpieler;

    void spielen(const QString& pfad) override
    {
        auto* effekt = new QSoundEffect(QMediaDevices::defaultAudioOutput(), this);
        connect(effekt, &QSoundEffect::playingChanged, this, [this, effekt] {
            if (effekt->isPlaying()) {
                // m_begonnen makes beendet follow only a real start, so a stop before playing is
                // not reported as the end.
                m_begonnen = true;
                Q_EMIT begonnen();
            } else if (m_begonnen) {
                Q_EMIT beendet();
            }
        });
        connect(effekt, &QSoundEffect::statusChanged, this, [this, effekt] {
            if (effekt->status() == QSoundEffect::Error)
                Q_EMIT fehlgeschlagen();
        });
        // effekt is a child of the player, so it is deleted along with it.
        effekt->setSource(QUrl::fromLocalFile(pfad));
        // A sound still loading starts as soon as it is loaded.
        effekt->play();
    }

private:
    bool m_begonnen = false;
};

} // namespace

MultimediaSound::MultimediaSound(QObject* parent)
    : QObject(parent), m_fabrik([](QObject* eltern) -> WavSpieler* {
          // Without an audio output the default factory makes no player, and wavAbspielen then
          // plays nothing, not even the melody.
          if (!ausgabeVorhanden())
              return nullptr;
          return new SoundEffectSpieler(eltern);
      })
{
}

MultimediaSound::~MultimediaSound()
{
    toeneBeenden();
}

bool MultimediaSound::ausgabeVorhanden()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

int MultimediaSound::laufendeSpieler() const
{
    // Players stay children of this until their deferred deletion runs, so this counts every
    // player not yet deleted.
    return int(findChildren<WavSpieler*>(Qt::FindDirectChildrenOnly).size());
}

void MultimediaSound::wavAbspielen(const QString& pfad)
{
    WavSpieler* spieler = m_fabrik ? m_fabrik(this) : nullptr;
    if (!spieler)
        return;
    // The timer is the player's child and is deleted with it.
    auto* frist = new QTimer(spieler);
    frist->setSingleShot(true);
    // Whatever comes first decides: the start, an error, or the end of the wait.
    auto aufgeben = [this, spieler] {
        // Disconnecting keeps a later signal of this player from reaching this object, and so from
        // triggering aufgeben again.
        spieler->disconnect(this);
        spieler->deleteLater();
        ersatzToene();
    };
    connect(spieler, &WavSpieler::begonnen, frist, &QTimer::stop);
    connect(spieler, &WavSpieler::fehlgeschlagen, this, aufgeben);
    connect(frist, &QTimer::timeout, this, aufgeben);
    // A player that plays to its end deletes itself, with no fallback sound.
    connect(spieler, &WavSpieler::beendet, spieler, &QObject::deleteLater);
    frist->start(m_startFristMs);
    spieler->spielen(pfad);
}

void MultimediaSound::ersatzToene()
{
    toeneAbspielen(Melodie::standard());
}

void MultimediaSound::toeneAbspielen(const QList<Ton>& toene)
{
    if (!ausgabeVorhanden())
        return;
    const QAudioDevice geraet = QMediaDevices::defaultAudioOutput();
    const std::optional<QAudioFormat> format = tonFormat(geraet);
    if (!format)
        return;
    // Running tones stop first, so a new melody replaces the old one instead of overlapping it.
    toeneBeenden();
    m_puffer = new QBuffer(this);
    // The tones are rendered for the sample rate and channel count of the format actually chosen.
    m_puffer->setData(TonErzeugung::pcm16(toene, format->sampleRate(), format->channelCount()));
    m_puffer->open(QIODevice::ReadOnly);
    m_sink = new QAudioSink(geraet, *format, this);
    connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State zustand) {
        // Idle means the whole buffer has been played.
        if (zustand == QAudio::IdleState)
            toeneBeenden();
    });
    m_sink->start(m_puffer);
}

void MultimediaSound::toeneBeenden()
{
    if (m_sink) {
        // Disconnected before stop, so the sink's state change during stopping can't call back
        // into this.
        m_sink->disconnect(this);
        m_sink->stop();
        // Deferred deletion, because this can run inside the sink's own stateChanged signal.
        m_sink->deleteLater();
        m_sink = nullptr;
    }
    if (m_puffer) {
        m_puffer->deleteLater();
        m_puffer = nullptr;
    }
}

} // namespace tirsanel
