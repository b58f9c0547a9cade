#pragma once

#include "reminders/Klang.h"

#include <QHash>
#include <QObject>

class QAudioSink;
class QBuffer;
class QSoundEffect;

namespace tirsanel {

// The sounds through Qt Multimedia: WAV files as sound effects, tones as generated
// sine samples through the default audio output. Nothing is touched before the first
// sound, and without an audio output nothing plays and nothing is said.
class MultimediaSound : public QObject, public KlangAusgabe
{
    Q_OBJECT
public:
    explicit MultimediaSound(QObject* parent = nullptr);
    ~MultimediaSound() override;

    void wavAbspielen(const QString& pfad) override;
    void toeneAbspielen(const QList<Ton>& toene) override;

private:
    static bool ausgabeVorhanden();
    void toeneBeenden();

    QHash<QString, QSoundEffect*> m_effekte;
    QAudioSink* m_sink = nullptr;
    QBuffer* m_puffer = nullptr;
};

} // namespace tirsanel
