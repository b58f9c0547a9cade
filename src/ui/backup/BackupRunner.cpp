/*
 * Runs a backup job on a QThread while the calling thread waits in a local QEventLoop that
 * excludes user input, so windows repaint but take no clicks. The job reports progress as a
 * fraction, kept as per mille in an atomic and copied into a QProgressDialog by a 100 ms timer;
 * the dialog shows only after FortschrittNachMs. The result is written by the worker thread and
 * read after wait().
 */
#include "BackupRunner.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

namespace tirsanel {

Sicherung::Ergebnis BackupRunner::sichern(QWidget* parent, const QString& datenordner,
                                          const QString& zieldatei)
{
    // Capturing the arguments by reference holds because ausfuehren returns only after the job has
    // ended.
    return ausfuehren(parent, [&](const Sicherung::Fortschritt& f) {
        return Sicherung::CreateBackup(datenordner, zieldatei, f);
    });
}

Sicherung::Ergebnis
BackupRunner::ausfuehren(QWidget* parent,
                         const std::function<Sicherung::Ergebnis(const Sicherung::Fortschritt&)>& auftrag)
{
    std::atomic<int> promille{0};
    Sicherung::Ergebnis ergebnis;
    std::unique_ptr<QThread> arbeit(QThread::create(
        [&] { ergebnis = auftrag([&promille](double anteil) { promille = int(anteil * 1000); }); }));

    QProgressDialog anzeige(QStringLiteral("Die Daten werden gesichert..."), QString(), 0, 1000, parent);
    anzeige.setWindowTitle(QStringLiteral("Sicherung"));
    anzeige.setWindowModality(Qt::ApplicationModal);
    anzeige.setMinimumDuration(FortschrittNachMs);
    anzeige.setAutoClose(false);
    anzeige.setAutoReset(false);
    QTimer takt;
    takt.setInterval(100);
    QObject::connect(&takt, &QTimer::timeout, &anzeige, [&] { anzeige.setValue(promille); });

    QEventLoop warten;
    // Queued into this thread: a thread that ends before exec() still ends the loop.
    QObject::connect(arbeit.get(), &QThread::finished, &warten, &QEventLoop::quit, Qt::QueuedConnection);
    arbeit->start();
    takt.start();
    warten.exec(QEventLoop::ExcludeUserInputEvents);
    // Ensures the worker has finished writing ergebnis before it is read and before the unique_ptr
    // deletes the thread.
    arbeit->wait();
    takt.stop();
    anzeige.reset();
    return ergebnis;
}

Sicherung::Sichern BackupRunner::fuer(QWidget* parent)
{
    // The returned function captures only the parent pointer; the snapshot and target are passed
    // on each call.
    return [parent](const Sicherung::Schnappschuss& schnappschuss, const QString& zieldatei) {
        return ausfuehren(parent, [&](const Sicherung::Fortschritt& f) {
            return Sicherung::packen(schnappschuss, zieldatei, f);
        });
    };
}

} // namespace tirsanel
