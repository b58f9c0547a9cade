// The files of the previous major version: "T3.txt", "S.txt" or "B.txt" (the first byte
// chooses, the rest is the file) through its converter, and the whole take-over from an
// old folder into a fresh data folder, with the same bytes as to-do note and day note.
// Every entry a step took over must be in the store afterwards, readable.
#include "calendar/Migration.h"

#include "FuzzSupport.h"
#include "calendar/Kalender.h"
#include "model/TerminStore.h"
#include "storage/TextDatei.h"

#include <QDir>
#include <array>

using namespace tirsanel;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    using Umwandlung = Migration::Schritt (*)(const QStringList&);
    static const std::array<std::pair<QString, Umwandlung>, 3> dateien{{
        {QStringLiteral("T3.txt"), &Migration::T3Umwandeln},
        {QStringLiteral("S.txt"), &Migration::SUmwandeln},
        {QStringLiteral("B.txt"), &Migration::BUmwandeln},
    }};
    const auto& [datei, umwandeln] = dateien[data[0] % 3];
    const QByteArray bytes = fuzz::input(data + 1, size - 1);
    const QStringList zeilen = TextDatei::splitLines(TextDatei::decode(bytes));
    for (const QString& zeile : zeilen) {
        Migration::zeitAmAnfang(zeile);
        Migration::istTagesnotizName(zeile);
    }
    const Migration::Schritt schritt = umwandeln(zeilen);
    if (schritt.fehler)
        FUZZ_CHECK(!Migration::fehlerText(*schritt.fehler).isEmpty(), QStringLiteral("error without a word"));

    const QString basis = fuzz::freshFolder(QStringLiteral("migration"));
    const QString alt = basis + QStringLiteral("alt/");
    const QString neu = basis + QStringLiteral("neu/");
    QDir().mkpath(alt);
    QDir().mkpath(neu);
    for (const QString& name : {datei, QStringLiteral("Todo.txt"), QStringLiteral("2020-02-29.txt")})
        fuzz::writeFile(name, bytes, alt);

    Kalender kalender(neu, nullptr);
    kalender.TermineLaden();
    Migration::Umgebung umgebung;
    umgebung.programmordner = basis;
    umgebung.vorversionsordner = alt;
    // The backup before the take-over is the backup's own business, not the old files'.
    umgebung.sichern = [](const Sicherung::Schnappschuss&, const QString&) {
        return Sicherung::Ergebnis{true, {}, 0, 0};
    };
    Migration migration(kalender, umgebung);
    const bool fertig = migration.ausfuehren(alt);
    // The old version's files are converted in one go or not at all.
    const qsizetype erwartet = schritt.fehler ? 0 : schritt.termine.size();
    FUZZ_CHECK(fertig == !schritt.fehler, QStringLiteral("finished %1").arg(fertig));
    FUZZ_CHECK(kalender.termine().size() == erwartet,
               QStringLiteral("%1 converted, %2 taken over").arg(erwartet).arg(kalender.termine().size()));
    TerminStore store(neu);
    TerminListe gespeichert;
    FUZZ_CHECK(store.TermineLaden(gespeichert), store.problem());
    FUZZ_CHECK(
        gespeichert.size() == kalender.termine().size(),
        QStringLiteral("%1 in memory, %2 stored").arg(kalender.termine().size()).arg(gespeichert.size()));
    fuzz::forgetMessages();
    return 0;
}
