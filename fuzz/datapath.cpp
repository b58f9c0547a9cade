// "datapath.dat" beside the program: how its lines name the data folder and the
// settings subfolder. The start steps run for real whenever the folder it names lies
// inside the harness's own folder; elsewhere (absolute folders, the file system's
// root) only the resolution runs, so a run never creates folders outside its own.
#include "FuzzSupport.h"
#include "storage/DataFolder.h"
#include "storage/TextDatei.h"

#include <QDir>

using namespace tirsanel;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

namespace {

bool innerhalb(const QString& pfad, const QString& ordner)
{
    return QDir::cleanPath(pfad).startsWith(QDir::cleanPath(ordner) + QLatin1Char('/'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::input(data, size);
    const QString basis = fuzz::freshFolder(QStringLiteral("start"));
    const QString programm = basis + QStringLiteral("programm/");
    QDir().mkpath(programm);
    fuzz::writeFile(QStringLiteral("settings.def"), QByteArrayLiteral("[std]\r\nProbe=1\r\n"), programm);
    fuzz::writeFile(QStringLiteral("datapath.dat"), bytes, programm);

    const QStringList zeilen = TextDatei::splitLines(TextDatei::decode(bytes));
    const QString ordner = DataFolder::resolveDatapathLine(zeilen.value(0), programm);
    FUZZ_CHECK(ordner.endsWith(QLatin1Char('/')), ordner);
    FUZZ_CHECK(!QDir::isRelativePath(ordner), ordner);
    if (innerhalb(ordner, basis)) {
        DataFolder::Environment umgebung;
        umgebung.programFolder = programm;
        umgebung.applicationDataFolder = basis + QStringLiteral("appdata");
        umgebung.userName = [] { return SystemName{QStringLiteral("anna"), QString()}; };
        umgebung.computerName = [] { return SystemName{QStringLiteral("rechner"), QString()}; };
        DataFolder datenordner(umgebung);
        if (datenordner.determine()) {
            FUZZ_CHECK(datenordner.dataFolder() == ordner,
                       datenordner.dataFolder() + QLatin1String(" != ") + ordner);
            FUZZ_CHECK(QDir(datenordner.userFolder()).exists(), datenordner.userFolder());
            FUZZ_CHECK(innerhalb(datenordner.settingsFile(), basis), datenordner.settingsFile());
        }
    }
    fuzz::forgetMessages();
    return 0;
}
