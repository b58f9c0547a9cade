// Resident memory of a calendar of 100000 entries (or --anzahl N), in two ways:
//  1. the calendar object as the main window and tirsanel-cli hold it: the store read
//     through Kalender, the day index built and every day of the largest day list
//     (240 months) filled, in a fresh process of its own;
//  2. the real program "tirsanel" on the offscreen platform with the same data folder,
//     from outside through /proc/<pid>/status once it has settled, beside the same
//     program with an empty store.
// Prints the figures and ends with status 1 when one is above 300 MB.
//
//   bench_memory [--anzahl N] [--ohne-programm]
#include "calendar/Kalender.h"
#include "model/TerminStore.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "support/BeispielTermine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <malloc.h>

using namespace tirsanel;

namespace {

constexpr qint64 kGrenzeKb = 300 * 1024;

struct Speicher
{
    qint64 rssKb = 0;
    qint64 hwmKb = 0; // the peak resident size so far
};

Speicher speicherVon(const QString& statusDatei)
{
    Speicher s;
    QFile f(statusDatei);
    if (!f.open(QIODevice::ReadOnly))
        return s;
    for (const QByteArray& zeile : f.readAll().split('\n')) {
        const QList<QByteArray> teile = zeile.simplified().split(' ');
        if (teile.size() >= 2 && teile.at(0) == "VmRSS:")
            s.rssKb = teile.at(1).toLongLong();
        else if (teile.size() >= 2 && teile.at(0) == "VmHWM:")
            s.hwmKb = teile.at(1).toLongLong();
    }
    return s;
}

QString mb(qint64 kb)
{
    return QString::number(kb / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

void ausgeben(const QString& text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Child process: the calendar object alone.
int kalenderMessen(const QString& daten)
{
    UserDialogs::setInstance(std::make_unique<HeadlessDialogs>());
    const Speicher vorher = speicherVon(QStringLiteral("/proc/self/status"));
    Kalender kalender(daten, nullptr);
    QElapsedTimer uhr;
    uhr.start();
    if (!kalender.TermineLaden()) {
        ausgeben(QStringLiteral("Die Termindatei wurde nicht vollständig gelesen."));
        return 2;
    }
    const qint64 ladenMs = uhr.elapsed();
    const Speicher geladen = speicherVon(QStringLiteral("/proc/self/status"));
    ShownRange& bereich = kalender.tage().bereich();
    bereich.Startdatum = toDateValue(QDate::currentDate());
    bereich.Halbbreite = 240 * 15;
    qsizetype eintraege = 0;
    for (int zeile = 0; zeile < bereich.rowCount(); ++zeile)
        eintraege += kalender.tage().GetTag(static_cast<double>(bereich.dayOfRow(zeile)))->termine.size();
    const Speicher gefuellt = speicherVon(QStringLiteral("/proc/self/status"));
    ausgeben(QStringLiteral("Kalender: %1 Einträge in %2 ms gelesen; vorher %3, nach dem Laden %4, "
                            "nach %5 Tagen (%6 Einträge darauf) %7, Spitze %8")
                 .arg(kalender.termine().size())
                 .arg(ladenMs)
                 .arg(mb(vorher.rssKb), mb(geladen.rssKb))
                 .arg(bereich.rowCount())
                 .arg(eintraege)
                 .arg(mb(gefuellt.rssKb), mb(gefuellt.hwmKb)));
    return gefuellt.hwmKb > kGrenzeKb ? 1 : 0;
}

// The real program on a data folder given as the default folder of a private home.
// Settled: the resident size has not changed by more than 1 % for two seconds.
std::optional<Speicher> programmMessen(const QString& programm, const QString& heim)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), heim);
    env.insert(QStringLiteral("XDG_DATA_HOME"), heim + QStringLiteral("/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), heim + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), heim + QStringLiteral("/run"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QDir().mkpath(heim + QStringLiteral("/run"));
    QFile::setPermissions(heim + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(programm, {});
    if (!p.waitForStarted())
        return std::nullopt;
    const QString status = QStringLiteral("/proc/%1/status").arg(p.processId());
    Speicher s;
    qint64 ruhig = 0;
    QElapsedTimer uhr;
    uhr.start();
    while (uhr.elapsed() < 180000 && ruhig < 2000 && p.state() == QProcess::Running) {
        QThread::msleep(200);
        const Speicher jetzt = speicherVon(status);
        ruhig = qAbs(jetzt.rssKb - s.rssKb) * 100 <= jetzt.rssKb ? ruhig + 200 : 0;
        s = jetzt;
    }
    const bool lief = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished();
    if (!lief)
        return std::nullopt;
    return s;
}

QString datenordnerIn(const QString& heim)
{
    return heim + QStringLiteral("/share/Tirsanel6/");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--kalender"))
        return kalenderMessen(args.at(2));
    const int anzahl = args.contains(QStringLiteral("--anzahl"))
                           ? args.value(args.indexOf(QStringLiteral("--anzahl")) + 1).toInt()
                           : 100000;
    const bool mitProgramm = !args.contains(QStringLiteral("--ohne-programm"));

    QTemporaryDir dir;
    const QString programmordner = QCoreApplication::applicationDirPath() + u'/';
    const QString heim = dir.path() + QStringLiteral("/voll");
    const QString leer = dir.path() + QStringLiteral("/leer");
    for (const QString& h : {heim, leer}) {
        QDir().mkpath(datenordnerIn(h));
        UserDialogs::setInstance(std::make_unique<HeadlessDialogs>());
        DataFolder::setupnewuser(programmordner, datenordnerIn(h));
    }
    {
        TerminListe termine = bench::beispielTermine(anzahl, QDate::currentDate());
        TerminStore(datenordnerIn(heim)).TermineSpeichern(termine);
    }
    malloc_trim(0);
    const qint64 groesse = QFileInfo(datenordnerIn(heim) + QStringLiteral("termine.dat")).size();
    ausgeben(QStringLiteral("termine.dat mit %1 Einträgen: %2 Bytes (%3)")
                 .arg(anzahl)
                 .arg(groesse)
                 .arg(mb(groesse / 1024)));

    int status = QProcess::execute(QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("--kalender"), datenordnerIn(heim)});
    if (!mitProgramm)
        return status;

    const QString programm = programmordner + QStringLiteral("tirsanel");
    if (!QFileInfo(programm).isExecutable()) {
        ausgeben(QStringLiteral("Das Programm fehlt: ") + programm);
        return status;
    }
    const auto ohne = programmMessen(programm, leer);
    const auto mit = programmMessen(programm, heim);
    if (!ohne || !mit) {
        ausgeben(QStringLiteral("Das Programm endete vor der Messung."));
        return 2;
    }
    ausgeben(
        QStringLiteral("tirsanel (offscreen): leerer Kalender %1 (Spitze %2), %3 Einträge %4 (Spitze %5)")
            .arg(mb(ohne->rssKb), mb(ohne->hwmKb))
            .arg(anzahl)
            .arg(mb(mit->rssKb), mb(mit->hwmKb)));
    if (mit->hwmKb > kGrenzeKb)
        status = 1;
    return status;
}
