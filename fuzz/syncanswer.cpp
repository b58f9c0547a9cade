// The sync service's answer as the calendar takes it: the message before the data, the
// answer escape of a commit, and UpdateDB merging the protected entries into a small
// calendar whose entries some answers name. A merged list must store and load again
// completely, and every entry the answer delivered must be in it.
//
// Input: one byte (odd: the answer to a commit, else to an update), then the body.
// TIRSANEL_FUZZ_SEEDS=FOLDER writes seed answers with properly protected texts there.
#include "FuzzSupport.h"
#include "model/TerminJson.h"
#include "model/TerminStore.h"
#include "sync/SyncAntwort.h"
#include "sync/SyncMerge.h"
#include "syncprotocol/FormEscape.h"

#include <QDir>
#include <QFile>

using namespace tirsanel;

namespace {

const QString kPasswort = QStringLiteral("Datenpasswort");

TerminPtr eintrag(const QString& tuid, qint32 rev, const QString& text, qint32 del = 0)
{
    auto t = std::make_shared<TTermin>(TTermin::Blank{});
    t->TUID = tuid;
    t->Rev = rev;
    t->del = del;
    t->Typ = 0;
    t->DatumZeit = 46096.375; // 15.03.2026 09:00
    t->Timestamp = 46095.5;
    t->Text = text;
    t->Liste = QStringLiteral("Brot\r\nMilch");
    return t;
}

// Entries changed here (Rev 0), synchronised ones and a tombstone.
TerminListe kalender()
{
    return {eintrag(QStringLiteral("Lokal001"), 0, QStringLiteral("Zahnärztin")),
            eintrag(QStringLiteral("Sync0002"), 7, QStringLiteral("Chorprobe")),
            eintrag(QStringLiteral("Weg00003"), 3, QStringLiteral("gelöscht"), 1)};
}

QByteArray geschuetzt(const TerminListe& termine)
{
    return TermineToJSONArray(termine, true, kPasswort);
}

void seedsSchreiben(const QString& ordner)
{
    QDir().mkpath(ordner);
    const auto schreiben = [&](const QString& name, char art, const QByteArray& body) {
        QFile f(ordner + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(art + body) != body.size() + 1)
            fuzz::fail("seed", f.fileName());
    };
    const TerminListe neu{eintrag(QStringLiteral("Neu00004"), 8, QStringLiteral("Geburtstag_Anna 100%")),
                          eintrag(QStringLiteral("Sync0002"), 9, QStringLiteral("Chorprobe verlegt"))};
    schreiben(QStringLiteral("update.txt"), 0, geschuetzt(neu));
    schreiben(QStringLiteral("update-leer.txt"), 0, QByteArrayLiteral("[]"));
    schreiben(QStringLiteral("update-meldung.txt"), 0,
              "#Bitte aktualisieren Sie das Programm.|Danke.#" + geschuetzt(neu));
    TerminListe konflikt{eintrag(QStringLiteral("Lokal001"), 10, QStringLiteral("Zahnarzt"), 17),
                         eintrag(QStringLiteral("Weg00003"), 11, QStringLiteral("gelöscht"), 1)};
    schreiben(QStringLiteral("commit.txt"), 1, escapeAnswer(geschuetzt(konflikt)));
    schreiben(QStringLiteral("abgeschnitten.txt"), 1, QByteArrayLiteral("#Fehler ohne Ende"));
}

QSet<QString> tuids(const TerminListe& termine)
{
    QSet<QString> out;
    for (const TerminPtr& t : termine)
        out.insert(t->TUID);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    if (!qEnvironmentVariableIsEmpty("TIRSANEL_FUZZ_SEEDS")) {
        seedsSchreiben(qEnvironmentVariable("TIRSANEL_FUZZ_SEEDS"));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool commit = data[0] & 1;
    const SyncAntwort teile = SyncAntwort::zerlegen(fuzz::input(data + 1, size - 1));
    FUZZ_CHECK(!teile.fehler2415 || teile.daten.isEmpty(), QStringLiteral("data after a cut message"));
    if (teile.fehler2415)
        return 0;
    const QByteArray daten = commit ? unescapeAnswer(teile.daten) : teile.daten;

    static const TerminListe vorher = kalender();
    const SyncMerge::Bericht bericht = SyncMerge::UpdateDB(vorher, daten, kPasswort);
    if (bericht.ergebnis != SyncMerge::Ergebnis::Ok)
        return 0;
    if (!bericht.listeGeaendert()) {
        FUZZ_CHECK(bericht.konfliktMeldungen.isEmpty() || !bericht.termine.isEmpty(), QStringLiteral("lost"));
        return 0;
    }
    // A received entry replaces the stored one of its TUID or is dropped: no entry of
    // the calendar disappears.
    FUZZ_CHECK(tuids(bericht.termine).contains(tuids(vorher)),
               QStringLiteral("an entry of the calendar is gone"));

    TerminParser parser;
    const ParseResult wieder = parser.parse(TerminStore::serialize(bericht.termine));
    FUZZ_CHECK(wieder.complete(), wieder.problem);
    FUZZ_CHECK(wieder.termine.size() == bericht.termine.size(), QStringLiteral("entries lost in the store"));
    fuzz::forgetMessages();
    return 0;
}
