// Prints the times of a two-way CalDAV sync of 5000 entries (or as many as the first
// argument says) with Radicale on loopback:
// the first sync up (an empty server), the first sync down (a new data folder), a
// repeated sync with nothing changed and a sync after ten changes, and the same work
// done by python3-caldav.
#include "caldav/CalDavAbgleich.h"
#include "calendar/Kalender.h"
#include "exchange/ICalendar.h"
#include "support/BeispielTermine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace tirsanel;

namespace {

// Starts Radicale on a port the system picks, reads that port back from its log, and has the peer
// script create one calendar for each client. Two data folders then sync through CalDavAbgleich:
// folder a uploads to the empty server, fresh folder b downloads, a syncs again with nothing
// changed, and after ten edits in a both sync once more. The same entries go to disk as .ics files
// for the python script. Its stdout lines fill the python column of the table printed at the end.
// kVorgabe is the entry count when no argument is given.
constexpr int kVorgabe = 5000;

QString python()
{
    return QStringLiteral("/usr/bin/python3");
}

// Passes the root URL, "bench" twice and the extra arguments to the peer script, waits with no
// time limit, and returns its trimmed stdout; for mkcal that output becomes the calendar of a
// CalDavKonto.
QString peer(const QString& wurzel, const QStringList& args)
{
    QProcess p;
    p.start(python(), QStringList{QStringLiteral(TIRSANEL_CALDAV_PEER), wurzel, QStringLiteral("bench"),
                                  QStringLiteral("bench")} +
                          args);
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// One function-local stream, so every caller shares its buffer; callers flush so each figure shows
// at once.
QTextStream& ausgabe()
{
    static QTextStream out(stdout);
    return out;
}

// A negative value means "not measured", the Zeile default; for example 1.234 becomes "1.23 s".
QString zeit(double s)
{
    return s < 0 ? QStringLiteral("–") : QStringLiteral("%1 s").arg(s, 0, 'f', 2);
}

// One row of the final table; -1 in either time column means that client gave no figure for this
// step.
struct Zeile
{
    QString name;
    double tirsanel = -1;
    double python = -1;
    QString anmerkung;
};

// One data folder with its calendar.
struct Ordner
{
    QTemporaryDir dir;
    Kalender kalender{dir.path() + u'/', nullptr};
    CalDavKonto konto;

    // Loads the saved sync state from the data folder on each call, syncs a copy of the entries
    // and applies the result to the calendar. The time covers all three. A failed run is reported
    // on stderr but still returned, so its counts are printed.
    CalDavAbgleich::Ergebnis abgleichen(double& sekunden)
    {
        QElapsedTimer uhr;
        uhr.start();
        CalDavZustand zustand;
        zustand.laden(CalDavZustand::pfad(kalender.datenordner()));
        CalDavAbgleich abgleich(konto);
        CalDavAbgleich::Ergebnis e = abgleich.laufen(CalDavAbgleich::kopie(kalender.termine()), zustand);
        QString fehler;
        CalDavAbgleich::anwenden(kalender, e, &fehler);
        sekunden = uhr.nsecsElapsed() / 1e9;
        if (!e.ok)
            std::fprintf(stderr, "Fehler: %s\n", qPrintable(e.fehler));
        return e;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // bench_caldav [ANZAHL]: fewer entries for a quick look on a busy machine.
    const int kAnzahl = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kVorgabe;
    const QString radicale = QStandardPaths::findExecutable(QStringLiteral("radicale"));
    if (radicale.isEmpty()) {
        std::fprintf(stderr, "radicale fehlt (apt-get install radicale)\n");
        return 1;
    }
    QTemporaryDir arbeit;
    // Radicale writes a line per request; into a file, so it never waits for a full pipe.
    const QString logDatei = arbeit.filePath(QStringLiteral("radicale.log"));
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.setStandardOutputFile(logDatei);
    // Port 0 lets the system choose a free port, which is why the port has to be read from the log
    // afterwards.
    server.start(radicale,
                 {QStringLiteral("--config"), QString(), QStringLiteral("--storage-filesystem-folder"),
                  arbeit.filePath(QStringLiteral("r")), QStringLiteral("--server-hosts"),
                  QStringLiteral("127.0.0.1:0"), QStringLiteral("--auth-type"), QStringLiteral("none"),
                  QStringLiteral("--logging-level"), QStringLiteral("info")});
    QByteArray log;
    static const QRegularExpression kPort(QStringLiteral("Listening on '\\[127\\.0\\.0\\.1\\]:(\\d+)'"));
    QRegularExpressionMatch m;
    // Polls up to 600 times at 100 ms, about a minute. It stops early when the server has exited
    // or the log shows both the port line and "ready". The whole log file is read again each time.
    for (int i = 0;
         i < 600 && server.state() != QProcess::NotRunning && !(m.hasMatch() && log.contains("ready")); ++i) {
        server.waitForFinished(100); // returns early only when it ended
        QFile f(logDatei);
        if (f.open(QIODevice::ReadOnly))
            log = f.readAll();
        m = kPort.match(QString::fromUtf8(log));
    }
    // Reached when the server ended or the minute ran out without a port line.
    if (!m.hasMatch()) {
        std::fprintf(stderr, "radicale startet nicht: %s\n", log.constData());
        return 1;
    }
    const QString wurzel = QStringLiteral("http://127.0.0.1:%1/").arg(m.captured(1));
    const QString unserer =
        peer(wurzel, {QStringLiteral("mkcal"), QStringLiteral("tirsanel"), QStringLiteral("t")});
    const QString ihrer =
        peer(wurzel, {QStringLiteral("mkcal"), QStringLiteral("python"), QStringLiteral("p")});

    // 5000 entries of a lived-in calendar that travel (day colours and deleted ones stay home).
    TerminListe termine;
    // Generates a fifth more than needed because deleted and day-colour entries are skipped. With
    // 5000, 6000 are generated and the first 5000 that qualify are kept.
    for (const TerminPtr& t : bench::beispielTermine(kAnzahl + kAnzahl / 5)) {
        if (t->del != 1 && t->Typ != TerminTyp::Tagesfarbe && termine.size() < kAnzahl)
            termine.append(t);
    }
    QList<Zeile> zeilen;
    // Each figure at once: on a busy machine the whole run takes long.
    auto melden = [](const Zeile& z) {
        ausgabe() << QStringLiteral("Tirsanel: %1: %2 (%3)\n").arg(z.name, zeit(z.tirsanel), z.anmerkung);
        ausgabe().flush();
    };

    Ordner a;
    a.konto.kalender = unserer;
    a.konto.benutzer = QStringLiteral("bench");
    a.kalender.termine() = termine;
    Zeile hoch{QStringLiteral("erster Abgleich hoch (%1 Einträge, Server leer)").arg(termine.size())};
    CalDavAbgleich::Ergebnis e = a.abgleichen(hoch.tirsanel);
    hoch.anmerkung = QStringLiteral("%1 PUT").arg(e.hoch);
    // The number of PUTs of the first upload, used as the object count in the table heading.
    const int objekte = e.hoch;
    melden(hoch);

    Ordner b;
    // Folder b gets the same account but starts with no entries, so its first sync only downloads.
    b.konto = a.konto;
    Zeile runter{QStringLiteral("erster Abgleich runter (neuer Datenordner)")};
    e = b.abgleichen(runter.tirsanel);
    runter.anmerkung = QStringLiteral("%1 übernommen").arg(e.runter);
    melden(runter);

    Zeile nichts{QStringLiteral("erneuter Abgleich ohne Änderung")};
    e = a.abgleichen(nichts.tirsanel);
    nichts.anmerkung = QStringLiteral("%1 PUT, %2 übernommen").arg(e.hoch).arg(e.runter);
    melden(nichts);

    // Ten changes here, then the other folder fetches them.
    int geaendert = 0;
    // Edits the first ten entries, or all of them if there are fewer; changed() marks each one so
    // the next sync uploads it.
    for (const TerminPtr& t : a.kalender.termine()) {
        if (geaendert == 10)
            break;
        t->Text += QStringLiteral(" (geändert)");
        t->changed();
        ++geaendert;
    }
    Zeile zehn{QStringLiteral("zehn Änderungen hoch + runter (sync-collection)")};
    double hier = 0;
    double dort = 0;
    e = a.abgleichen(hier);
    const int zehnHoch = e.hoch;
    e = b.abgleichen(dort);
    // The figure is the upload from a plus the download into b.
    zehn.tirsanel = hier + dort;
    zehn.anmerkung = QStringLiteral("%1 PUT, %2 übernommen").arg(zehnHoch).arg(e.runter);
    melden(zehn);

    // The same objects for the python client.
    QDir().mkpath(arbeit.filePath(QStringLiteral("objekte")));
    int n = 0;
    for (const ICalendar::Objekt& o : ICalendar::objekte(termine)) {
        // Five-digit zero-padded names, for example 00042.ics, keep the files in entry order.
        QFile f(arbeit.filePath(QStringLiteral("objekte/%1.ics").arg(n++, 5, 10, QLatin1Char('0'))));
        f.open(QIODevice::WriteOnly);
        f.write(o.text);
    }
    QProcess py;
    py.start(python(),
             {QStringLiteral(TIRSANEL_BENCH_PYTHON), ihrer, arbeit.filePath(QStringLiteral("objekte"))});
    QStringList pyZeilen;
    QByteArray rest;
    // Keeps reading while the script runs or output remains. The one-second wait lets the state
    // check repeat, and a partial line stays in rest until its newline arrives.
    while (py.state() != QProcess::NotRunning || py.bytesAvailable() > 0) {
        py.waitForReadyRead(1000);
        rest += py.readAllStandardOutput();
        for (qsizetype ende = rest.indexOf('\n'); ende >= 0; ende = rest.indexOf('\n')) {
            const QString z = QString::fromUtf8(rest.left(ende));
            rest.remove(0, ende + 1);
            pyZeilen.append(z);
            ausgabe() << QStringLiteral("python3-caldav: ") << z << '\n';
            ausgabe().flush();
            // Lines of the form "key seconds" fill the python time for the matching step; other
            // lines are only echoed, and "nichts" never gets a python figure.
            const QStringList teile = z.split(u' ');
            if (teile.size() < 2)
                continue;
            if (teile[0] == u"erster-hoch")
                hoch.python = teile[1].toDouble();
            else if (teile[0] == u"erster-runter")
                runter.python = teile[1].toDouble();
            else if (teile[0] == u"zehn-aenderungen")
                zehn.python = teile[1].toDouble();
        }
    }
    // With no stdout line at all, stderr is shown to explain why.
    if (pyZeilen.isEmpty())
        std::fprintf(stderr, "python3-caldav: %s\n", py.readAllStandardError().constData());
    // Built only now, so the rows carry the python times filled in above.
    zeilen = {hoch, runter, nichts, zehn};

    QTextStream& out = ausgabe();
    out << QStringLiteral("CalDAV-Abgleich gegen Radicale auf 127.0.0.1, %1 Objekte\n").arg(objekte);
    // A negative field width left-aligns the step name in 52 columns.
    out << QStringLiteral("%1 %2 %3  %4\n")
               .arg(QStringLiteral("Schritt"), -52)
               .arg(QStringLiteral("Tirsanel"), 10)
               .arg(QStringLiteral("python3-caldav"), 15)
               .arg(QStringLiteral("Anmerkung"));
    for (const Zeile& z : std::as_const(zeilen)) {
        out << QStringLiteral("%1 %2 %3  %4\n")
                   .arg(z.name, -52)
                   .arg(zeit(z.tirsanel), 10)
                   .arg(zeit(z.python), 15)
                   .arg(z.anmerkung);
    }
    // Asks Radicale to stop and waits up to ten seconds for it.
    server.terminate();
    server.waitForFinished(10000);
    return 0;
}
