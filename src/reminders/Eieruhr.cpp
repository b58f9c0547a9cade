/*
 * Computes the egg timer's start seconds, formats counts as text, and keeps the running countdown.
 * starten records the remaining seconds and the UTC end time. Each tick lowers the count, and the
 * countdown stops when the count reaches zero.
 */
#include "Eieruhr.h"

#include "platform/Clock.h"

#include <algorithm>

namespace tirsanel {

namespace {

QString zweistellig(qint64 n)
{
    return QString::number(n).rightJustified(2, u'0');
}

struct Teile
{
    qint64 stunden;
    qint64 minuten;
    qint64 sekunden;
};

Teile teile(qint64 s)
{
    // Negative counts show as zero; 3725 seconds split into 1 h, 2 m and 5 s.
    s = std::max<qint64>(s, 0);
    return {s / 3600, (s % 3600) / 60, s % 60};
}

} // namespace

qint64 Eieruhr::startSekunden(Modus modus, int minuten, const QTime& uhrzeit, const QDateTime& jetzt)
{
    if (modus == Modus::Minuten)
        return qint64(minuten) * 60;
    QDateTime ziel(jetzt.date(), uhrzeit);
    // A time of day equal to now stays today and gives 0 seconds.
    if (ziel < jetzt)
        ziel = QDateTime(jetzt.date().addDays(1), uhrzeit);
    return jetzt.msecsTo(ziel) / 1000;
}

QString Eieruhr::startText(qint64 sekunden)
{
    const Teile t = teile(sekunden);
    return QString::number(t.stunden) + QStringLiteral("h ") + QString::number(t.minuten) +
           QStringLiteral("m ") + zweistellig(t.sekunden) + u's';
}

QString Eieruhr::laufText(qint64 sekunden)
{
    const Teile t = teile(sekunden);
    return QString::number(t.stunden) + QStringLiteral("h ") + zweistellig(t.minuten) + QStringLiteral("m ") +
           zweistellig(t.sekunden) + u's';
}

QString Eieruhr::knopfText(qint64 sekunden)
{
    return laufText(sekunden).remove(u' ');
}

void Eieruhr::starten(qint64 sekunden)
{
    m_rest = sekunden;
    m_ende = Clock::instance().currentDateTimeUtc().addSecs(sekunden);
    m_laeuft = true;
}

void Eieruhr::stoppen()
{
    m_rest = 0;
    m_laeuft = false;
}

bool Eieruhr::tick()
{
    if (!m_laeuft)
        return false;
    // Rounded up: a tick that comes a little late must not take a second away.
    const qint64 nachUhr = (Clock::instance().currentDateTimeUtc().msecsTo(m_ende) + 999) / 1000;
    // The count takes the smaller of one less and what the clock says. After 100 s of sleep with
    // 300 left, the clock gives 200 and the count jumps there; an end time already passed gives 0
    // or less and rings.
    m_rest = std::min(m_rest - 1, nachUhr);
    if (m_rest > 0)
        return false;
    stoppen();
    return true;
}

} // namespace tirsanel
