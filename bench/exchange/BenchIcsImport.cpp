// Import of an ".ics" file of 100000 events (or --anzahl N) as other calendars and our
// own export write it, and of one event with a long SUMMARY in one line (--lang MB):
// the file is written first, then read by ICalendar::lesen in a fresh process of its
// own, so that the peak resident size is the import's alone. Prints the time, the
// peak memory above the process at rest and the size of the file; ends with status 1
// when the peak is 150 MB or more.
//
//   bench_ics_import [--anzahl N] [--lang MB]
#include "exchange/ICalendar.h"
#include "support/BeispielTermine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace tirsanel;

namespace {

constexpr qint64 kGrenzeKb = 150 * 1024;

qint64 statusKb(const QByteArray& feld)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& zeile : f.readAll().split('\n')) {
        const QList<QByteArray> teile = zeile.simplified().split(' ');
        if (teile.size() >= 2 && teile.at(0) == feld)
            return teile.at(1).toLongLong();
    }
    return 0;
}

QString mb(qint64 kb)
{
    return QString::number(kb / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

// Child process: one import, measured.
int lesenMessen(const QString& pfad)
{
    const qint64 ruhe = statusKb("VmRSS:");
    QElapsedTimer uhr;
    uhr.start();
    const ICalendar::Import i = ICalendar::lesen(pfad, QTimeZone("Europe/Berlin"));
    const qint64 ms = uhr.elapsed();
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    const qint64 cpuMs =
        (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000;
    const qint64 spitze = statusKb("VmHWM:") - ruhe;
    std::printf("%s: %lld Einträge, %lld Hinweise, %lld ms (Rechenzeit des Prozesses %lld ms), Spitze %s "
                "über dem Ruhezustand (%s)\n",
                qPrintable(QFileInfo(pfad).fileName()), static_cast<long long>(i.termine.size()),
                static_cast<long long>(i.hinweise.size()), static_cast<long long>(ms),
                static_cast<long long>(cpuMs), qPrintable(mb(spitze)),
                qPrintable(i.ok() ? QStringLiteral("gelesen") : i.fehler));
    std::fflush(stdout);
    return i.ok() && spitze < kGrenzeKb ? 0 : 1;
}

bool schreiben(const QString& pfad, const QByteArray& text)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// One event whose SUMMARY of `bytes` letters is one line, as writers that do not fold
// lines write it.
QByteArray langeZeile(qint64 bytes)
{
    QByteArray zeile = "SUMMARY:";
    zeile.reserve(bytes + 16);
    for (qint64 n = 0; n < bytes; ++n)
        zeile += char('a' + n % 26);
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//DE\r\nBEGIN:VEVENT\r\nUID:lang@bench\r\n"
           "DTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20260310\r\n" +
           zeile + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int lesenAn = args.indexOf(QStringLiteral("--lesen"));
    if (lesenAn > 0 && lesenAn + 1 < args.size())
        return lesenMessen(args.at(lesenAn + 1));

    int anzahl = 100000;
    qint64 langMb = 8;
    for (int n = 1; n + 1 < args.size(); ++n) {
        if (args.at(n) == QStringLiteral("--anzahl"))
            anzahl = args.at(n + 1).toInt();
        else if (args.at(n) == QStringLiteral("--lang"))
            langMb = args.at(n + 1).toLongLong();
    }
    QTemporaryDir dir;
    const QString viele = dir.filePath(QStringLiteral("viele.ics"));
    const QString lang = dir.filePath(QStringLiteral("lang.ics"));
    // The sample calendar holds some deleted entries, which are not exported.
    TerminListe termine = bench::beispielTermine(anzahl + anzahl / 10);
    termine.removeIf([](const TerminPtr& t) { return t->del == 1; });
    termine.resize(std::min<qsizetype>(termine.size(), anzahl));
    const ICalendar::Export e = ICalendar::exportieren(termine, QTimeZone("Europe/Berlin"));
    if (!schreiben(viele, e.text) || !schreiben(lang, langeZeile(langMb << 20))) {
        std::printf("Die Testdateien konnten nicht geschrieben werden.\n");
        return 2;
    }
    std::printf("%d Einträge geschrieben: %s; lange Zeile: %s\n", e.geschrieben,
                qPrintable(mb(QFileInfo(viele).size() / 1024)),
                qPrintable(mb(QFileInfo(lang).size() / 1024)));
    std::fflush(stdout);
    int status = 0;
    for (const QString& pfad : {viele, lang})
        status |=
            QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--lesen"), pfad});
    return status == 0 ? 0 : 1;
}
