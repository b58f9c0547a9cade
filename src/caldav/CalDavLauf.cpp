/*
 * Runs at most one CalDAV sync at a time; a non-null m_thread marks a running one. starten loads
 * the saved sync state, copies the entries and hands both, with the account, to a worker QThread
 * whose result lands in the shared m_ergebnis. fertig runs on the thread's finished signal or from
 * warten. It applies the result to the calendar, then emits log lines, the change notice, messages
 * and finally beendet.
 */
#include "CalDavLauf.h"

#include "calendar/Kalender.h"

#include <QThread>

namespace tirsanel {

CalDavLauf::CalDavLauf(Kalender& kalender, QObject* parent) : QObject(parent), m_kalender(kalender) {}

CalDavLauf::~CalDavLauf()
{
    // The run is only waited for and freed here; its result is never applied.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool CalDavLauf::starten(const CalDavKonto& konto)
{
    if (m_thread || !konto.eingerichtet())
        return false;
    CalDavZustand zustand;
    QString fehler;
    // A state that cannot be read still ends with beendet, emitted at once, and true is returned,
    // as the header promises.
    if (!zustand.laden(CalDavZustand::pfad(m_kalender.datenordner()), &fehler)) {
        Q_EMIT beendet(false, fehler);
        return true;
    }
    Q_EMIT logZeile(QStringLiteral("CalDAV: Abgleich mit „%1“ ..........").arg(konto.kalenderName));
    auto ergebnis = std::make_shared<CalDavAbgleich::Ergebnis>();
    m_ergebnis = ergebnis;
    // The worker gets its own copy, so the live entry list is only touched here in fertig.
    const TerminListe kopie = CalDavAbgleich::kopie(m_kalender.termine());
    m_thread = QThread::create([konto, kopie, zustand, ergebnis] {
        CalDavAbgleich abgleich(konto);
        *ergebnis = abgleich.laufen(kopie, zustand);
    });
    connect(m_thread, &QThread::finished, this, &CalDavLauf::fertig);
    m_thread->start();
    return true;
}

void CalDavLauf::warten()
{
    if (m_thread) {
        m_thread->wait();
        // fertig runs directly here; the later finished signal then finds m_thread null and
        // returns.
        fertig();
    }
}

void CalDavLauf::fertig()
{
    if (!m_thread)
        return;
    // deleteLater, because fertig may be running inside the thread's own finished signal.
    m_thread->deleteLater();
    m_thread = nullptr;
    const std::shared_ptr<CalDavAbgleich::Ergebnis> halter = std::move(m_ergebnis);
    CalDavAbgleich::Ergebnis& e = *halter;
    QString fehler;
    const CalDavAbgleich::Anwendung a = CalDavAbgleich::anwenden(m_kalender, e, &fehler);
    for (const QString& zeile : std::as_const(e.log))
        Q_EMIT logZeile(zeile);
    if (a.geaendert > 0)
        Q_EMIT termineGeaendert();
    for (const QString& text : std::as_const(e.meldungen))
        Q_EMIT meldung(text);
    // An error from applying the result takes precedence over the worker's own error.
    if (fehler.isEmpty())
        fehler = e.fehler;
    Q_EMIT beendet(e.ok && fehler.isEmpty(), fehler);
}

} // namespace tirsanel
