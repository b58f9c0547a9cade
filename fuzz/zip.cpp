// Zip archives as the take-over opens them: the directory, the safety checks, the
// unpacking with its limits, and the preview of what the archive holds. Nothing may be
// written outside the unpacking folder, and a refused archive leaves nothing behind.
#include "FuzzSupport.h"
#include "storage/Datenuebernahme.h"
#include "storage/ZipArchiv.h"

#include <QDir>
#include <QDirIterator>

using namespace tirsanel;

// libFuzzer's start-up hook, passed on to fuzz::initialize; it always returns 0.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

namespace {

// Lists every entry below a folder, recursively, including hidden and system ones but not "." and
// "..". The list shows what really lies on disk after an unpacking.
QStringList inhalt(const QString& ordner)
{
    QStringList out;
    QDirIterator it(ordner, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(it.next());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::input(data, size);
    const QString basis = fuzz::freshFolder(QStringLiteral("zip"));
    const QString archiv = fuzz::writeFile(QStringLiteral("Tirsanel_Sicherung_2026-03-15.zip"), bytes, basis);
    const QString ziel = basis + QStringLiteral("ziel/");
    QDir().mkpath(ziel);
    // One set of limits is handed both to the direct unpacking and to the take-over, so both paths
    // are held to the same bounds.
    const ZipArchiv::Grenzen grenzen{4 * 1024 * 1024, 2000};

    const ZipArchiv::Verzeichnis verzeichnis = ZipArchiv::lesen(archiv);
    // A directory that cannot be read must say why.
    FUZZ_CHECK(verzeichnis.ok || !verzeichnis.fehler.isEmpty(), QStringLiteral("refused without a word"));
    if (verzeichnis.ok) {
        // The objection is computed before unpacking. An archive that unpacks must have raised
        // none, and a failed unpacking must leave the target folder empty.
        const QString unsicher = ZipArchiv::unsicher(verzeichnis, grenzen);
        // Every entry is run through the top-level test with the name of the entry store.
        for (const ZipArchiv::Eintrag& e : verzeichnis.eintraege)
            ZipArchiv::obersteEbene(e, QStringLiteral("termine.dat"));
        QString fehler;
        const bool entpackt = ZipArchiv::entpacken(archiv, ziel, grenzen, &fehler);
        FUZZ_CHECK(entpackt || !fehler.isEmpty(), QStringLiteral("failed without a word"));
        FUZZ_CHECK(!entpackt || unsicher.isEmpty(), unsicher);
        if (!entpackt)
            FUZZ_CHECK(inhalt(ziel).isEmpty(), inhalt(ziel).join('\n'));
    }
    // Only the archive and the unpacking folder may be there.
    for (const QString& pfad : inhalt(fuzz::folder()))
        FUZZ_CHECK(pfad == archiv || pfad.startsWith(ziel) || pfad + QLatin1Char('/') == ziel ||
                       pfad + QLatin1Char('/') == basis ||
                       pfad.startsWith(fuzz::folder() + QStringLiteral("daten")),
                   pfad);

    // The take-over works on a fresh data folder. Its pages and copy list are built only when the
    // archive opened.
    const QString daten = fuzz::freshFolder(QStringLiteral("daten"));
    {
        Datenuebernahme uebernahme(daten);
        uebernahme.setGrenzen(grenzen);
        const bool offen = uebernahme.archivOeffnen(archiv).ok();
        const QString temp = uebernahme.tempOrdner();
        if (offen) {
            for (int seite = 0; seite < Datenuebernahme::SeitenAnzahl; ++seite)
                uebernahme.seite(seite);
            uebernahme.kopierliste();
        }
        // Afterwards its temporary folder must be gone, if it had one.
        uebernahme.ggfTmpDatenLoeschen();
        FUZZ_CHECK(temp.isEmpty() || !QDir(temp).exists(), temp);
    }
    fuzz::forgetMessages();
    return 0;
}
