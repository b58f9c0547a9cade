#pragma once

#include "caldav/CalDavAbgleich.h"

#include <QObject>
#include <QPointer>

class QThread;

namespace tirsanel {

class Kalender;

// A CalDAV sync for the window: the server is talked to in a worker thread on a copy of
// the entries, and the result is applied here once it is back, so the window never
// waits. Only one run at a time.
class CalDavLauf : public QObject
{
    Q_OBJECT
public:
    explicit CalDavLauf(Kalender& kalender, QObject* parent = nullptr);
    ~CalDavLauf() override;

    // False when a run is going or the account has no calendar yet; otherwise beendet()
    // follows.
    bool starten(const CalDavKonto& konto);
    bool laeuft() const { return m_thread != nullptr; }
    // Waits for the running one (at exit).
    void warten();

Q_SIGNALS:
    void logZeile(const QString& zeile);
    void meldung(const QString& text); // a conflict, German
    void termineGeaendert();
    void beendet(bool abgeschlossen, const QString& fehler);

private:
    void fertig();

    Kalender& m_kalender;
    QThread* m_thread = nullptr;
    std::shared_ptr<CalDavAbgleich::Ergebnis> m_ergebnis;
};

} // namespace tirsanel
