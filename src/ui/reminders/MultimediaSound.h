#pragma once

#include "reminders/Klang.h"

#include <QObject>
#include <functional>

class QAudioSink;
class QBuffer;

namespace tirsanel {

// One play of one WAV file. It reports when the sound really started, or that it
// cannot play; after either it may be deleted at any time.
class WavSpieler : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void spielen(const QString& pfad) = 0;

Q_SIGNALS:
    void begonnen();
    void fehlgeschlagen();
    void beendet();
};

// The sounds through Qt Multimedia: WAV files as sound effects, tones as generated
// sine samples through the default audio output. Nothing is touched before the first
// sound, and without an audio output nothing plays and nothing is said.
//
// An alarm must never stay silent: every play gets a player of its own (a reused one
// may still be busy or stuck from the last ring), and a sound that reports an error or
// has not started within startFristMs is replaced by the built-in melody as tones.
class MultimediaSound : public QObject, public KlangAusgabe
{
    Q_OBJECT
public:
    static constexpr int startFristMs = 1500;
    using SpielerFabrik = std::function<WavSpieler*(QObject* parent)>;

    explicit MultimediaSound(QObject* parent = nullptr);
    ~MultimediaSound() override;

    void wavAbspielen(const QString& pfad) override;
    void toeneAbspielen(const QList<Ton>& toene) override;

    // Tests put players of their own in place and shorten the wait.
    void setSpielerFabrik(SpielerFabrik fabrik) { m_fabrik = std::move(fabrik); }
    void setStartFrist(int ms) { m_startFristMs = ms; }
    int laufendeSpieler() const;

private:
    static bool ausgabeVorhanden();
    void toeneBeenden();
    void ersatzToene();

    SpielerFabrik m_fabrik;
    int m_startFristMs = startFristMs;
    QAudioSink* m_sink = nullptr;
    QBuffer* m_puffer = nullptr;
};

} // namespace tirsanel
