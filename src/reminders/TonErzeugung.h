#pragma once

#include "reminders/Melodie.h"

#include <QByteArray>
#include <QList>

namespace tirsanel::TonErzeugung {

// Longest melody rendered; a longer one is cut there.
inline constexpr int maxGesamtMs = 60000;

// Sine tones as signed 16-bit little-endian samples, the same sample in every channel.
// Each tone fades in and out over a few milliseconds, so it starts and ends without a
// click; pauses are silence.
QByteArray pcm16(const QList<Ton>& toene, int abtastrate, int kanaele = 1);

// A complete PCM WAV file around such samples.
QByteArray wav(const QByteArray& pcm16, int abtastrate, int kanaele = 1);

} // namespace tirsanel::TonErzeugung
