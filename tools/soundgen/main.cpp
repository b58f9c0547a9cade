// Writes the calendar's own sounds as PCM WAV files, made from sine tones and noise:
//   tirsanel_soundgen OUTPUT_FOLDER
// gives "wecker.wav" (a ringing bell), "kuckuck.wav" (a cuckoo clock's call) and
// "ticktack.wav" (a clock ticking). The output is the same on every run, so the build
// only rewrites files that really changed.
#include "reminders/TonErzeugung.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace tirsanel;

namespace {

constexpr int kRate = 22050;

using Signal = std::vector<double>;

Signal stille(double sekunden)
{
    return Signal(std::size_t(sekunden * kRate), 0.0);
}

void mischen(Signal& ziel, const Signal& klang, double abSekunde)
{
    const std::size_t start = std::size_t(abSekunde * kRate);
    if (ziel.size() < start + klang.size())
        ziel.resize(start + klang.size(), 0.0);
    for (std::size_t i = 0; i < klang.size(); ++i)
        ziel[start + i] += klang[i];
}

// A struck bell: a few inharmonic partials that die away, the higher ones sooner.
Signal glockenschlag(double grund, double dauer)
{
    const double partials[][3] = {{1.0, 1.0, 6.0}, {2.76, 0.5, 9.0}, {5.40, 0.25, 14.0}, {8.93, 0.12, 20.0}};
    Signal s(std::size_t(dauer * kRate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double anschlag = std::min(1.0, t / 0.002);
        double v = 0;
        for (const auto& p : partials)
            v += p[1] * std::exp(-p[2] * t) * std::sin(2 * M_PI * grund * p[0] * t);
        s[i] = v * anschlag;
    }
    return s;
}

// One hooting note of a cuckoo clock's pipe: soft attack, a touch of the octave, a fade.
Signal ruf(double frequenz, double dauer)
{
    Signal s(std::size_t(dauer * kRate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double huelle = std::min(1.0, t / 0.03) * std::min(1.0, (dauer - t) / 0.08);
        s[i] = huelle * (std::sin(2 * M_PI * frequenz * t) + 0.2 * std::sin(4 * M_PI * frequenz * t));
    }
    return s;
}

// A clock's tick: a very short burst of noise ringing in a small body.
Signal tick(double koerper, unsigned& zufall)
{
    Signal s(std::size_t(0.04 * kRate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        zufall = zufall * 1664525u + 1013904223u;
        const double rauschen = double(zufall >> 8) / double(1u << 24) * 2.0 - 1.0;
        s[i] = std::exp(-t * 900) * rauschen * 0.6 + std::exp(-t * 150) * std::sin(2 * M_PI * koerper * t);
    }
    return s;
}

Signal wecker()
{
    Signal s = stille(2.0);
    for (int i = 0; i < 16; ++i)
        mischen(s, glockenschlag(i % 2 ? 1180.0 : 1250.0, 0.5), (i < 8 ? 0.0 : 0.25) + i * 0.085);
    return s;
}

Signal kuckuck()
{
    Signal s = stille(1.7);
    for (double ab : {0.05, 0.85}) {
        mischen(s, ruf(784.0, 0.28), ab);         // g''
        mischen(s, ruf(622.25, 0.42), ab + 0.32); // es''
    }
    return s;
}

Signal ticktack()
{
    unsigned zufall = 12345u;
    Signal s = stille(2.0);
    for (int i = 0; i < 4; ++i)
        mischen(s, tick(i % 2 ? 1700.0 : 2400.0, zufall), 0.02 + i * 0.5);
    return s;
}

QByteArray alsPcm(Signal s)
{
    const double spitze =
        std::max(1e-9, std::abs(*std::max_element(s.begin(), s.end(), [](double a, double b) {
                     return std::abs(a) < std::abs(b);
                 })));
    QByteArray pcm;
    pcm.reserve(qsizetype(s.size() * 2));
    for (double v : s) {
        char bytes[2];
        qToLittleEndian(qint16(std::lround(v / spitze * 0.7 * 32767.0)), bytes);
        pcm.append(bytes, 2);
    }
    return pcm;
}

bool schreiben(const QString& ordner, const char* name, const Signal& signal)
{
    const QString pfad = QDir(ordner).filePath(QString::fromLatin1(name));
    const QByteArray daten = TonErzeugung::wav(alsPcm(signal), kRate);
    QFile alt(pfad);
    if (alt.open(QIODevice::ReadOnly) && alt.readAll() == daten)
        return true;
    alt.close();
    QFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly) || datei.write(daten) != daten.size()) {
        std::fprintf(stderr, "Konnte %s nicht schreiben\n", qPrintable(pfad));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: tirsanel_soundgen AUSGABEORDNER\n");
        return 2;
    }
    const QString ordner = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(ordner);
    const bool ok = schreiben(ordner, "wecker.wav", wecker()) &&
                    schreiben(ordner, "kuckuck.wav", kuckuck()) &&
                    schreiben(ordner, "ticktack.wav", ticktack());
    return ok ? 0 : 1;
}
