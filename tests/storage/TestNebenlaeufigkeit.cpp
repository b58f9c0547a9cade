/*
 * Stress tests that run Sicherung::CreateBackup and Datenuebernahme::uebernehmen on a data folder
 * while three separate writer processes keep adding entries to it. Schreiber starts one helper
 * process and parses its stdout lines into state: a set of confirmed TUIDs with the monotonic time
 * of each confirmation, plus an error count. The test compares those times with its own monotonNs
 * readings, which is meaningful only when both use the same clock. grundbestand seeds folders, and
 * archivTermine and ordnerTermine turn an archive or a folder back into a set of TUIDs, or into
 * nullopt when the store does not load. A ScopedHeadlessDialogs is created in init and dropped in
 * cleanup around each test.
 */
#include "model/TerminStore.h"
#include "platform/UserDialogs.h"
#include "storage/DateiWechsel.h"
#include "storage/Datenuebernahme.h"
#include "storage/Sicherung.h"
#include "storage/ZipArchiv.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <memory>
#include <vector>

using namespace tirsanel;
using tirsanel::test::writeAll;

namespace {

// Nanoseconds on CLOCK_MONOTONIC, which wall-clock changes do not move. For example, 2 s and 5 ns
// gives 2000000005.
qint64 monotonNs()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // The seconds are widened to qint64 before multiplying by 10^9, so the product cannot overflow
    // a narrower type.
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A writer process that adds entries one by one and reports each confirmed save.
class Schreiber
{
public:
    // The helper gets the mode "eintragen" and the folder. Its stderr is forwarded to the test's
    // output, while stdout is kept for lesen. start does not wait for the process to run.
    explicit Schreiber(const QString& ordner)
    {
        m_p.setProgram(QStringLiteral(TIRSANEL_KILLWRITER));
        m_p.setArguments({QStringLiteral("eintragen"), ordner});
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start();
    }
    // Killing in the destructor stops a QVERIFY that returns early from leaving writer processes
    // running.
    ~Schreiber() { beenden(); }

    void beenden()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(-1);
        }
        // Reading after the process has exited still collects confirmations it printed just before
        // the kill.
        lesen();
    }

    // Reads every line the writer has written until now.
    void lesen()
    {
        // A zero timeout only pulls data that is already pending into the buffer; it never blocks.
        while (m_p.state() != QProcess::NotRunning && m_p.waitForReadyRead(0)) {
        }
        // m_rest holds a partial line until its newline arrives. For example, the line "bestaetigt
        // X 123" splits into three parts and maps X to 123.
        m_rest += m_p.readAllStandardOutput();
        qsizetype ende;
        while ((ende = m_rest.indexOf('\n')) >= 0) {
            const QList<QByteArray> teile = m_rest.left(ende).trimmed().split(' ');
            m_rest.remove(0, ende + 1);
            if (teile.at(0) == "gelesen")
                bereit = true;
            else if (teile.at(0) == "bestaetigt" && teile.size() == 3)
                bestaetigt.insert(QString::fromLatin1(teile.at(1)), teile.at(2).toLongLong());
            else if (teile.at(0) == "fehler")
                ++fehler;
        }
    }

    // Waits until the writer has confirmed `anzahl` entries in all.
    bool wartenAuf(int anzahl)
    {
        // anzahl is a running total, so a caller passing the current size plus 3 waits for three
        // more confirmations. The wait gives up after 120 s or when the process has exited.
        QElapsedTimer uhr;
        uhr.start();
        while (bestaetigt.size() < anzahl && uhr.elapsed() < 120000 && m_p.state() != QProcess::NotRunning) {
            m_p.waitForReadyRead(200);
            lesen();
        }
        return bestaetigt.size() >= anzahl;
    }

    bool bereit = false;
    QHash<QString, qint64> bestaetigt; // TUID -> monotonic ns of the confirmation
    // Counts "fehler" lines from the writer; both tests require it to stay 0.
    int fehler = 0;

private:
    QProcess m_p;
    QByteArray m_rest;
};

// DatumZeit cycles through 45000..46999 via i % 2000, so i = 2001 gives 45001. The text carries
// the index and non-ASCII characters so that the store's text encoding is exercised.
TerminListe grundbestand(int anzahl, const QString& text)
{
    TerminListe liste;
    for (int i = 0; i < anzahl; ++i) {
        auto t = std::make_shared<TTermin>();
        t->Typ = TerminTyp::Termin;
        t->DatumZeit = 45000 + i % 2000;
        t->Text = text + QStringLiteral(" %1: Zahnarzt Müller, „Grüße“").arg(i);
        liste << t;
    }
    return liste;
}

// The entries of the store an archive holds; nothing when it does not read completely.
std::optional<QSet<QString>> archivTermine(const QString& archiv)
{
    // The extraction directory is temporary and is removed when the function returns.
    QTemporaryDir entpackt;
    QString fehler;
    if (!ZipArchiv::entpacken(archiv, entpackt.path(), {}, &fehler)) {
        qWarning("%s", qPrintable(fehler));
        return std::nullopt;
    }
    TerminListe liste;
    // A store that fails to load gives nullopt, so callers can tell a broken store from an empty
    // set of entries.
    if (!TerminStore(entpackt.path()).TermineLaden(liste))
        return std::nullopt;
    QSet<QString> tuids;
    for (const TerminPtr& t : liste)
        tuids.insert(t->TUID);
    return tuids;
}

std::optional<QSet<QString>> ordnerTermine(const QString& ordner)
{
    TerminListe liste;
    if (!TerminStore(ordner).TermineLaden(liste))
        return std::nullopt;
    QSet<QString> tuids;
    for (const TerminPtr& t : liste)
        tuids.insert(t->TUID);
    return tuids;
}

} // namespace

// Backups and take-overs of a data folder while other processes keep saving into it.
class TestNebenlaeufigkeit : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;

private Q_SLOTS:
    void init() { m_dialoge = std::make_unique<ScopedHeadlessDialogs>(); }
    void cleanup() { m_dialoge.reset(); }

    // Every archive's store reads completely and holds every entry a writer had been
    // told was saved before the backup began.
    void backupsBesideWriters()
    {
        QTemporaryDir dir;
        const QString daten = dir.path() + QStringLiteral("/daten/");
        const QString ziel = dir.path() + QStringLiteral("/ziel/");
        QDir().mkpath(daten);
        QDir().mkpath(ziel);
        // A large base store makes each backup take long enough for the writers' saves to overlap
        // it.
        TerminListe basis = grundbestand(15000, QStringLiteral("Bestand"));
        QVERIFY(TerminStore(daten).TermineSpeichern(basis));
        writeAll(daten + QStringLiteral("Todo.txt"), "Notiz\r\n");

        std::vector<std::unique_ptr<Schreiber>> schreiber;
        for (int i = 0; i < 3; ++i)
            schreiber.push_back(std::make_unique<Schreiber>(daten));
        // Each writer must confirm one entry before backups begin, so all three are running during
        // every round.
        for (auto& s : schreiber)
            QVERIFY(s->wartenAuf(1));

        constexpr int kSicherungen = 40;
        int gepruefteEintraege = 0;
        for (int runde = 0; runde < kSicherungen; ++runde) {
            // The snapshot is taken just before the backup starts, so each TUID in it was
            // confirmed earlier and must be in the archive.
            QSet<QString> vorher;
            for (auto& s : schreiber) {
                s->lesen();
                for (auto it = s->bestaetigt.cbegin(); it != s->bestaetigt.cend(); ++it)
                    vorher.insert(it.key());
            }
            // runde % 3 reuses three archive names, so most backups replace an existing archive.
            const QString archiv = ziel + QStringLiteral("sicherung%1.zip").arg(runde % 3);
            const Sicherung::Ergebnis r = Sicherung::CreateBackup(daten, archiv);
            QVERIFY2(r.ok, qPrintable(r.fehler));
            const std::optional<QSet<QString>> drin = archivTermine(archiv);
            QVERIFY2(drin, qPrintable(QStringLiteral("Sicherung %1: termine.dat unvollständig").arg(runde)));
            // The archive must hold at least the base entries plus every entry confirmed
            // beforehand.
            QVERIFY(drin->size() >= basis.size() + vorher.size());
            for (const QString& tuid : std::as_const(vorher))
                QVERIFY2(drin->contains(tuid),
                         qPrintable(QStringLiteral("Sicherung %1 ohne %2").arg(runde).arg(tuid)));
            gepruefteEintraege += int(vorher.size());
        }
        int bestaetigt = 0;
        for (auto& s : schreiber) {
            s->beenden();
            QCOMPARE(s->fehler, 0);
            bestaetigt += int(s->bestaetigt.size());
        }
        qInfo("%d Sicherungen neben 3 Schreibern, %d bestätigte Einträge, %d Prüfungen einzelner Einträge",
              kSicherungen, bestaetigt, gepruefteEintraege);
        // After all rounds, no *.teil files, hidden ones included, may remain in the target
        // folder.
        QCOMPARE(QDir(ziel).entryList({QStringLiteral("*.teil")}, QDir::Files | QDir::Hidden), QStringList());
    }

    // Taking data over while writers save: an entry confirmed before the take-over
    // began is in the backup made first, one confirmed after it ended is in the new
    // store, and none of the old entries comes back into the new store.
    void takeOverBesideWriters()
    {
        constexpr int kRunden = 3;
        int vorherGeprueft = 0;
        int nachherGeprueft = 0;
        for (int runde = 0; runde < kRunden; ++runde) {
            // Each round uses a fresh directory, so the old data, the source and the writers are
            // new every time.
            QTemporaryDir dir;
            const QString daten = dir.path() + QStringLiteral("/daten/");
            const QString quelle = dir.path() + QStringLiteral("/quelle/");
            QDir().mkpath(daten);
            QDir().mkpath(quelle);
            TerminListe alt = grundbestand(8000, QStringLiteral("Alt"));
            QVERIFY(TerminStore(daten).TermineSpeichern(alt));
            writeAll(daten + QStringLiteral("Todo.txt"), "alte Notiz\r\n");
            TerminListe neu = grundbestand(3000, QStringLiteral("Neu"));
            QVERIFY(TerminStore(quelle).TermineSpeichern(neu));
            writeAll(quelle + QStringLiteral("Todo.txt"), "neue Notiz\r\n");
            QSet<QString> alteTuids;
            for (const TerminPtr& t : std::as_const(alt))
                alteTuids.insert(t->TUID);

            std::vector<std::unique_ptr<Schreiber>> schreiber;
            for (int i = 0; i < 3; ++i)
                schreiber.push_back(std::make_unique<Schreiber>(daten));
            // Waiting for three confirmations per writer ensures entries exist that were confirmed
            // before the take-over.
            for (auto& s : schreiber)
                QVERIFY(s->wartenAuf(3));

            // The source is read before anfang is taken, so the timed window covers only
            // uebernehmen.
            Datenuebernahme u(daten);
            QVERIFY(u.DatenImVerzeichnisEinlesen(quelle));
            const qint64 anfang = monotonNs();
            const Datenuebernahme::Ergebnis r = u.uebernehmen(false, daten + QStringLiteral("Sicherungen/"));
            const qint64 ende = monotonNs();
            QVERIFY2(r.vollstaendig, qPrintable(r.fehler.texts().join(u'\n')));

            for (auto& s : schreiber) {
                s->lesen();
                // Three more confirmations after the take-over give entries whose times lie after
                // ende.
                QVERIFY(s->wartenAuf(int(s->bestaetigt.size()) + 3));
                s->beenden();
            }
            const std::optional<QSet<QString>> gesichert = archivTermine(r.sicherung);
            QVERIFY(gesichert);
            const std::optional<QSet<QString>> jetzt = ordnerTermine(daten);
            QVERIFY(jetzt);
            for (auto& s : schreiber) {
                QCOMPARE(s->fehler, 0);
                for (auto it = s->bestaetigt.cbegin(); it != s->bestaetigt.cend(); ++it) {
                    // An entry confirmed before anfang must be in the backup and absent from the
                    // new store. One confirmed after ende must be in the new store. Entries
                    // confirmed inside the window are not checked.
                    if (it.value() < anfang) {
                        QVERIFY2(gesichert->contains(it.key()), qPrintable(it.key()));
                        QVERIFY2(!jetzt->contains(it.key()), qPrintable(it.key()));
                        ++vorherGeprueft;
                    } else if (it.value() > ende) {
                        QVERIFY2(jetzt->contains(it.key()), qPrintable(it.key()));
                        ++nachherGeprueft;
                    }
                }
            }
            // Every entry from the source must arrive, and none of the old TUIDs may remain.
            for (const TerminPtr& t : std::as_const(neu))
                QVERIFY(jetzt->contains(t->TUID));
            QVERIFY(!jetzt->intersects(alteTuids));
            // The take-over must not leave its DateiWechsel::Ordner folder behind in the data
            // folder.
            QVERIFY(!QFileInfo::exists(daten + DateiWechsel::Ordner));
        }
        qInfo("%d Übernahmen neben 3 Schreibern: %d Einträge von vorher in der Sicherung, %d von nachher im "
              "neuen "
              "Bestand",
              kRunden, vorherGeprueft, nachherGeprueft);
    }
};

QTEST_GUILESS_MAIN(TestNebenlaeufigkeit)
#include "TestNebenlaeufigkeit.moc"
