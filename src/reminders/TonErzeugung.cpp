/*
 * Renders a melody into 16-bit PCM samples and wraps them in a WAV header. pcm16 appends each tone
 * and then its pause, in order, within a shared 60-second budget, and wav puts the 44-byte header
 * in front.
 */
#include "TonErzeugung.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace tirsanel::TonErzeugung {

namespace {

constexpr double kLautstaerke = 0.5; // of full scale: loud enough, never clipping
constexpr int kRampeMs = 5;

void sampleAnhaengen(QByteArray& out, double wert, int kanaele)
{
    // The value is clamped to [-1, 1] before scaling, so no sample wraps around in 16 bits.
    const qint16 s = qint16(std::lround(std::clamp(wert, -1.0, 1.0) * 32767.0));
    char bytes[2];
    qToLittleEndian(s, bytes);
    for (int k = 0; k < kanaele; ++k)
        out.append(bytes, 2);
}

void tonAnhaengen(QByteArray& out, const Ton& ton, qint64 samples, int abtastrate, int kanaele)
{
    // The ramp is 5 ms of samples, at least one: at 44100 Hz it is 220 samples for the rise and
    // for the fall. A tone shorter than two ramps never reaches full volume.
    const qint64 rampe = std::max<qint64>(1, qint64(abtastrate) * kRampeMs / 1000);
    const double schritt = 2.0 * M_PI * ton.frequenz / abtastrate;
    for (qint64 i = 0; i < samples; ++i) {
        const double huelle = std::min({1.0, double(i) / rampe, double(samples - 1 - i) / rampe});
        // A rest (frequency 0) still takes its full time, as silent samples.
        const double wert = ton.frequenz > 0 ? std::sin(schritt * double(i)) * huelle * kLautstaerke : 0.0;
        sampleAnhaengen(out, wert, kanaele);
    }
}

void stilleAnhaengen(QByteArray& out, qint64 samples, int kanaele)
{
    out.append(QByteArray(samples * 2 * kanaele, '\0'));
}

qint64 samplesFuer(int ms, int abtastrate)
{
    // Truncates: 200 ms at 44100 Hz gives 8820 samples.
    return qint64(ms) * abtastrate / 1000;
}

} // namespace

QByteArray pcm16(const QList<Ton>& toene, int abtastrate, int kanaele)
{
    QByteArray out;
    qint64 uebrigMs = maxGesamtMs;
    for (const Ton& ton : toene) {
        // The duration, then the pause, is clamped to what remains of the budget, and a negative
        // value to 0. A 50000 ms tone with a 20000 ms pause keeps only 10000 ms of pause, and
        // later tones get nothing.
        const int dauer = int(std::clamp<qint64>(ton.dauerMs, 0, uebrigMs));
        uebrigMs -= dauer;
        const int pause = int(std::clamp<qint64>(ton.pauseMs, 0, uebrigMs));
        uebrigMs -= pause;
        tonAnhaengen(out, ton, samplesFuer(dauer, abtastrate), abtastrate, kanaele);
        stilleAnhaengen(out, samplesFuer(pause, abtastrate), kanaele);
    }
    return out;
}

QByteArray wav(const QByteArray& pcm16, int abtastrate, int kanaele)
{
    QByteArray kopf(44, '\0');
    char* k = kopf.data();
    auto u32 = [k](int at, quint32 v) { qToLittleEndian(v, k + at); };
    auto u16 = [k](int at, quint16 v) { qToLittleEndian(v, k + at); };
    std::copy_n("RIFF", 4, k);
    // The RIFF size counts everything after these first 8 bytes: 36 header bytes plus the data.
    u32(4, quint32(36 + pcm16.size()));
    std::copy_n("WAVEfmt ", 8, k + 8);
    u32(16, 16); // size of the format chunk
    u16(20, 1);  // PCM
    u16(22, quint16(kanaele));
    u32(24, quint32(abtastrate));
    u32(28, quint32(abtastrate * kanaele * 2)); // bytes per second
    u16(32, quint16(kanaele * 2));              // bytes per frame
    u16(34, 16);                                // bits per sample
    std::copy_n("data", 4, k + 36);
    u32(40, quint32(pcm16.size()));
    return kopf + pcm16;
}

} // namespace tirsanel::TonErzeugung
