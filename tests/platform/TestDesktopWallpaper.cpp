/*
 * Exercises DesktopWallpaper, which recognises the desktop from XDG_CURRENT_DESKTOP and builds the
 * DesktopAufruf calls that set a picture there. Those calls run through an injected runner or the
 * real programs on PATH, and the current picture is read back from a tool's output. Tests swap
 * PATH for a folder of shell scripts, inject a runner or an X root setter, and block a fake
 * gsettings on a named pipe to show that setzenStarten returns before the tool ends. main doubles
 * as a helper that gnomeEcht reruns inside a private session bus with real GSettings.
 */
#include "platform/DesktopWallpaper.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

using namespace tirsanel;

namespace {

// Command-line switch that makes main run gnomeHelfer instead of the tests; gnomeEcht passes it
// with the picture path as the only further argument.
const char* const kGnomeHelfer = "--gnome-helfer";

// Writes an executable script named `name` into `ordner`.
void skript(const QString& ordner, const QString& name, const QByteArray& inhalt)
{
    QFile f(ordner + QLatin1Char('/') + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
    f.close();
    // Owner read, write and execute, so the script can be started through its #! line.
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// PATH set to a folder of fake tools for the lifetime of the object.
class FalscherPfad
{
public:
    // PATH holds only the temporary folder, so every tool lookup finds a script placed there or
    // nothing at all, never the machine's own gsettings or feh.
    FalscherPfad() : m_alt(qgetenv("PATH")) { qputenv("PATH", dir.path().toLocal8Bit()); }
    // Puts the saved value back so later tests see the original PATH.
    ~FalscherPfad() { qputenv("PATH", m_alt); }
    QTemporaryDir dir;

private:
    QByteArray m_alt;
};

} // namespace

class TestDesktopWallpaper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void erkennen_data()
    {
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<int>("art");
        QTest::newRow("GNOME") << "GNOME" << int(DesktopArt::Gnome);
        // The variable may list several names separated by colons; "ubuntu:GNOME" still counts as
        // GNOME.
        QTest::newRow("Ubuntu") << "ubuntu:GNOME" << int(DesktopArt::Gnome);
        QTest::newRow("Cinnamon") << "X-Cinnamon" << int(DesktopArt::Cinnamon);
        QTest::newRow("MATE") << "MATE" << int(DesktopArt::Mate);
        QTest::newRow("KDE") << "KDE" << int(DesktopArt::Kde);
        QTest::newRow("Xfce") << "XFCE" << int(DesktopArt::Xfce);
        // A bare window manager and an empty variable both fall back to plain X11.
        QTest::newRow("window manager only") << "i3" << int(DesktopArt::X11);
        QTest::newRow("nothing") << "" << int(DesktopArt::X11);
    }
    void erkennen()
    {
        QFETCH(QString, xdg);
        QFETCH(int, art);
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), xdg);
        QCOMPARE(int(DesktopWallpaper::erkennen(env)), art);
    }

    // A quote in the path must stay inside the value the desktop tool reads.
    void aufrufe_data()
    {
        QTest::addColumn<int>("art");
        QTest::addColumn<QStringList>("erwartet");
        // Expected GVariant text for the path used below: a file URI with the space as %20,
        // wrapped in single quotes, with the path's own quote escaped by a backslash.
        const QString uri = QStringLiteral("'file:///home/a/it\\'s%20x.bmp'");
        QTest::newRow("GNOME sets the light and the dark key")
            << int(DesktopArt::Gnome)
            << QStringList{"gsettings set org.gnome.desktop.background picture-uri " + uri,
                           "gsettings set org.gnome.desktop.background picture-uri-dark " + uri};
        QTest::newRow("Cinnamon") << int(DesktopArt::Cinnamon)
                                  << QStringList{
                                         "gsettings set org.cinnamon.desktop.background picture-uri " + uri};
        QTest::newRow("MATE takes a file name")
            << int(DesktopArt::Mate)
            << QStringList{"gsettings set org.mate.background picture-filename '/home/a/it\\'s x.bmp'"};
        // Xfce gets the raw path as one argument; its inner space looks like a separator only
        // because the test joins arguments with spaces.
        QTest::newRow("Xfce")
            << int(DesktopArt::Xfce)
            << QStringList{
                   "xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitor0/workspace0/last-image -n -t "
                   "string -s /home/a/it's x.bmp"};
    }
    void aufrufe()
    {
        QFETCH(int, art);
        QFETCH(QStringList, erwartet);
        QStringList ist;
        // Each call is flattened to program plus space-joined arguments, so the comparison checks
        // order and text but not argument boundaries.
        for (const DesktopAufruf& a :
             DesktopWallpaper::setzenAufrufe(DesktopArt(art), QStringLiteral("/home/a/it's x.bmp")))
            ist << a.programm + QLatin1Char(' ') + a.argumente.join(QLatin1Char(' '));
        QCOMPARE(ist, erwartet);
    }

    void kdeSkriptHaeltDenPfadImText()
    {
        const auto a =
            DesktopWallpaper::setzenAufrufe(DesktopArt::Kde, QStringLiteral("/tmp/a\");evil(\".bmp"));
        QCOMPARE(a.size(), 1);
        QCOMPARE(a[0].dienst, QStringLiteral("org.kde.plasmashell"));
        QCOMPARE(a[0].methode, QStringLiteral("evaluateScript"));
        const QString s = a[0].dbusArgumente.value(0).toString();
        // The double quote in the path is percent-encoded as %22 inside the file URI, so the
        // script's string literal closes where the generator closes it, not inside the path.
        QVERIFY(s.contains(QStringLiteral("writeConfig(\"Image\", \"file:///tmp/a%22);evil(%22.bmp\")")));
    }

    void xfceSetztJedenBildschirm()
    {
        QList<DesktopAufruf> gesehen;
        // The runner stub records every call and answers all alike; only the listing call,
        // recognised by -l, also gets the property list as output.
        DesktopWallpaper d(DesktopArt::Xfce, [&](const DesktopAufruf& a) {
            gesehen << a;
            DesktopAntwort r{true, true, {}, {}};
            if (a.argumente.contains(QStringLiteral("-l")))
                r.ausgabe = QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
                                           "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
                                           "/backdrop/screen0/monitoreDP-1/workspace0/last-image\n");
            return r;
        });
        QString fehler;
        QVERIFY(d.setzen(QStringLiteral("/tmp/b.bmp"), &fehler));
        // One listing call plus one set per last-image property; the image-style line gets no
        // call.
        QCOMPARE(gesehen.size(), 3);
        // Arguments run -c, xfce4-desktop, -p, property, so index 3 is the property each set call
        // targets.
        QCOMPARE(gesehen[1].argumente.value(3),
                 QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/last-image"));
        QCOMPARE(gesehen[2].argumente.value(3),
                 QStringLiteral("/backdrop/screen0/monitoreDP-1/workspace0/last-image"));
    }

    void antwortLesen_data()
    {
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("ausgabe");
        QTest::addColumn<QString>("bild");
        // Quotes and the trailing newline are stripped and the URI is percent-decoded as UTF-8, so
        // %C3%A4 becomes ä.
        QTest::newRow("GNOME uri") << int(DesktopArt::Gnome) << "'file:///home/a/B%C3%A4r.jpg'\n"
                                   << "/home/a/Bär.jpg";
        QTest::newRow("MATE file") << int(DesktopArt::Mate) << "'/home/a/x.png'\n"
                                   << "/home/a/x.png";
        // An empty quoted value yields an empty path.
        QTest::newRow("GNOME empty") << int(DesktopArt::Gnome) << "''\n"
                                     << "";
        QTest::newRow("KDE") << int(DesktopArt::Kde) << "file:///usr/share/w.png\n"
                             << "/usr/share/w.png";
        QTest::newRow("Xfce") << int(DesktopArt::Xfce) << "/usr/share/x.jpg\n"
                              << "/usr/share/x.jpg";
    }
    void antwortLesen()
    {
        QFETCH(int, art);
        QFETCH(QString, ausgabe);
        QFETCH(QString, bild);
        QCOMPARE(DesktopWallpaper::ausAntwort(DesktopArt(art), ausgabe), bild);
    }

    // A refusing gsettings: the user reads which desktop refused and why.
    void ablehnungNenntDenDesktop()
    {
        FalscherPfad pfad;
        // The fake tool writes its reason to stderr and exits with 1; the error text must name
        // Cinnamon and carry that reason.
        skript(pfad.dir.path(), QStringLiteral("gsettings"),
               "#!/bin/sh\necho 'Schlüssel gesperrt' >&2\nexit 1\n");
        DesktopWallpaper d(DesktopArt::Cinnamon);
        QString fehler;
        QVERIFY(!d.setzen(QStringLiteral("/tmp/c.bmp"), &fehler));
        QVERIFY2(
            fehler.startsWith(QStringLiteral("Der Desktop Cinnamon hat das neue Hintergrundbild abgelehnt")),
            qPrintable(fehler));
        QVERIFY(fehler.contains(QStringLiteral("Schlüssel gesperrt")));
    }

    // The window does not wait for the desktop: the call returns while the desktop's tool
    // is still running, and its answer arrives through the event loop afterwards; a
    // receiver that is gone by then gets nothing.
    void setzenWartetNicht_data()
    {
        QTest::addColumn<QByteArray>("antwort");
        QTest::addColumn<bool>("empfaengerWeg");
        QTest::addColumn<bool>("ok");
        QTest::newRow("accepted") << QByteArray("ja") << false << true;
        QTest::newRow("refused") << QByteArray("nein") << false << false;
        QTest::newRow("receiver gone before the answer") << QByteArray("ja") << true << false;
    }
    void setzenWartetNicht()
    {
        QFETCH(QByteArray, antwort);
        QFETCH(bool, empfaengerWeg);
        QFETCH(bool, ok);
        FalscherPfad pfad;
        const QByteArray ordner = QFile::encodeName(pfad.dir.path());
        const QByteArray fifo = ordner + "/antwort";
        // A named pipe: the script's read blocks until the test writes, and the test's open for
        // writing blocks until the script has opened the pipe for reading.
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // The tool answers only when the test hands it its answer through the pipe.
        skript(pfad.dir.path(), QStringLiteral("gsettings"),
               "#!/bin/sh\n: > '" + ordner + "/gestartet'\nread antwort < '" + fifo +
                   "'\n[ \"$antwort\" = ja ] && exit 0\necho 'Schlüssel gesperrt' >&2\nexit 1\n");
        auto empfaenger = std::make_unique<QObject>();
        bool gemeldet = false;
        bool gesetzt = false;
        QString fehler;
        // The DesktopWallpaper is a temporary destroyed at the end of this statement, so the
        // started work has to complete without it.
        DesktopWallpaper(DesktopArt::Cinnamon)
            .setzenStarten(QStringLiteral("/tmp/c.bmp"), empfaenger.get(), [&](bool o, const QString& f) {
                gemeldet = true;
                gesetzt = o;
                fehler = f;
            });
        QVERIFY(!gemeldet);
        // Waits up to 20 s, turning the event loop, for the marker the script writes just before
        // it blocks on the pipe.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pfad.dir.filePath(QStringLiteral("gestartet"))), 20000);
        QVERIFY(!gemeldet); // the event loop turned while the tool waits
        if (empfaengerWeg)
            empfaenger.reset();
        {
            // Closing the file at the end of this scope ends the write, so the script's read gets
            // its complete line.
            QFile f(QFile::decodeName(fifo));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(antwort + '\n');
        }
        if (empfaengerWeg) {
            // Waits until the global thread pool is idle, then delivers queued events; with the
            // receiver destroyed, the callback still must not have run.
            QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
            QCoreApplication::processEvents();
            QVERIFY(!gemeldet);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(gemeldet, 20000);
        QCOMPARE(gesetzt, ok);
        // A refusal reaches the callback with the same wording as the blocking setzen, including
        // the tool's stderr.
        if (!ok)
            QVERIFY2(fehler.startsWith(QStringLiteral("Der Desktop Cinnamon hat das neue Hintergrundbild "
                                                      "abgelehnt")) &&
                         fehler.contains(QStringLiteral("Schlüssel gesperrt")),
                     qPrintable(fehler));
    }

    // Without the desktop's tool the X server is asked directly; where it cannot take the
    // picture, the setter programs are tried in turn; its refusal is final.
    void ohneDesktopWerkzeugX11()
    {
        FalscherPfad pfad;
        // PATH holds only the fake tools, so the script names its folder itself.
        skript(pfad.dir.path(), QStringLiteral("feh"),
               "#!/bin/sh\necho \"$@\" > '" + QFile::encodeName(pfad.dir.path()) + "/feh-aufruf'\n");
        // GNOME is requested, but PATH holds no gsettings, so the X root setter is used; the feh
        // script writes its arguments to feh-aufruf, showing whether and how it ran.
        DesktopWallpaper d(DesktopArt::Gnome);
        QString fehler;
        QStringList wurzel;
        // The root setter stub returns whatever this variable holds, so the three outcomes below
        // run on one DesktopWallpaper.
        X11Wurzel::Ergebnis antwort = X11Wurzel::Ergebnis::Gesetzt;
        d.setWurzelSetzer([&](const QString& datei, QString* grund) {
            wurzel << datei;
            *grund = QStringLiteral("X-Fehler 11 bei Anfrage 53");
            return antwort;
        });
        // Gesetzt: the root window took the picture and feh stays uncalled.
        QVERIFY2(d.setzen(QStringLiteral("/tmp/w.bmp"), &fehler), qPrintable(fehler));
        QCOMPARE(wurzel, QStringList{"/tmp/w.bmp"});
        QVERIFY(!QFile::exists(pfad.dir.filePath(QStringLiteral("feh-aufruf"))));
        // Fehler: setzen fails, the stub's reason appears in parentheses in the message, and feh
        // is still not called.
        antwort = X11Wurzel::Ergebnis::Fehler;
        QVERIFY(!d.setzen(QStringLiteral("/tmp/w.bmp"), &fehler));
        QCOMPARE(fehler,
                 QStringLiteral("Das Hintergrundbild konnte unter X11 nicht gesetzt werden (X-Fehler 11 "
                                "bei Anfrage 53)."));
        QVERIFY(!QFile::exists(pfad.dir.filePath(QStringLiteral("feh-aufruf"))));
        // NichtMoeglich passes on to the setter programs; no xwallpaper script exists here, so feh
        // runs, and its echoed arguments keep the path's space intact.
        antwort = X11Wurzel::Ergebnis::NichtMoeglich;
        QVERIFY2(d.setzen(QStringLiteral("/tmp/d e.bmp"), &fehler), qPrintable(fehler));
        QFile f(pfad.dir.filePath(QStringLiteral("feh-aufruf")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("--no-fehbg --bg-scale /tmp/d e.bmp\n"));
        QFile::remove(pfad.dir.filePath(QStringLiteral("feh")));
        // With no setter program left on PATH, the message names all three.
        QVERIFY(!d.setzen(QStringLiteral("/tmp/d.bmp"), &fehler));
        QVERIFY(fehler.contains(QStringLiteral("xwallpaper, feh oder hsetroot")));
    }

    // An unknown Wayland compositor: no X root window stands for its desktop.
    void unbekannterWaylandDesktop()
    {
        // Set only around this setzen call, so a DesktopArt::X11 setter runs in what looks like a
        // Wayland session.
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        DesktopWallpaper d(DesktopArt::X11, [](const DesktopAufruf&) {
            return DesktopAntwort{true, true, {}, {}};
        });
        bool wurzel = false;
        d.setWurzelSetzer([&](const QString&, QString*) {
            wurzel = true;
            return X11Wurzel::Ergebnis::Gesetzt;
        });
        QString fehler;
        const bool gesetzt = d.setzen(QStringLiteral("/tmp/w.bmp"), &fehler);
        // Unset before any check, because a failing QVERIFY returns at once and would leave the
        // variable set for later tests.
        qunsetenv("WAYLAND_DISPLAY");
        QVERIFY(!gesetzt);
        // The X root setter must not even be tried here.
        QVERIFY(!wurzel);
        QVERIFY2(fehler.contains(QStringLiteral("Wayland-Desktop")), qPrintable(fehler));
    }

    // The real GSettings with the dconf backend on a private session bus, where the
    // dconf service is the only one that can be started.
    void gnomeEcht()
    {
        const QString drs = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        // Skips rather than fails where the tools for a real session are not installed.
        if (drs.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
            QSKIP("dbus-run-session or gsettings missing");
        const QString dconf = QStringLiteral("/usr/libexec/dconf-service");
        if (!QFile::exists(dconf))
            QSKIP("dconf-service missing");
        test::PrivateBus bus;
        QVERIFY(bus.addService(QStringLiteral("ca.desrt.dconf"), dconf));
        QTemporaryDir config;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A temporary XDG_CONFIG_HOME keeps dconf's database out of the user's own configuration.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
        // Removed so the helper only knows the address that dbus-run-session sets for the private
        // bus.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        p.setProcessEnvironment(env);
        // The space and single quotes in the name test quoting through the real gsettings.
        const QString bild = config.filePath(QStringLiteral("neu 'bild'.bmp"));
        // Reruns this test binary inside the private session; main sees kGnomeHelfer and calls
        // gnomeHelfer with the picture path.
        p.start(drs, {QStringLiteral("--config-file=") + bus.configFile(), QStringLiteral("--"),
                      QCoreApplication::applicationFilePath(), QString::fromLatin1(kGnomeHelfer), bild});
        QVERIFY(p.waitForFinished(60000));
        const QString aus = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(p.exitCode() == 0, qPrintable(aus + QString::fromUtf8(p.readAllStandardError())));
        // One line for the light key read through aktuellesBild and one for the dark key, both
        // equal to the picture set.
        QCOMPARE(aus, bild + QLatin1Char('\n') + bild + QLatin1Char('\n'));
    }
};

// Runs inside the private session: sets the picture, then reads both keys back.
static int gnomeHelfer(const QString& bild)
{
    DesktopWallpaper d(DesktopArt::Gnome);
    QString fehler;
    if (!d.setzen(bild, &fehler)) {
        // Failure goes to stderr with exit code 1, which the parent shows together with stdout.
        std::fprintf(stderr, "%s\n", qPrintable(fehler));
        return 1;
    }
    std::printf("%s\n", qPrintable(d.aktuellesBild()));
    // The dark key is read directly with gsettings get, as aktuellesBild yields a single value.
    const DesktopAntwort dunkel =
        DesktopWallpaper::ausfuehren({QStringLiteral("gsettings"),
                                      {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"),
                                       QStringLiteral("picture-uri-dark")}});
    std::printf("%s\n", qPrintable(DesktopWallpaper::ausAntwort(DesktopArt::Gnome, dunkel.ausgabe)));
    return 0;
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Exactly the switch plus one path selects the helper; any other command line runs the test
    // object through QTest::qExec, so main is written out to allow this branch.
    if (argc == 3 && qstrcmp(argv[1], kGnomeHelfer) == 0)
        return gnomeHelfer(QString::fromLocal8Bit(argv[2]));
    TestDesktopWallpaper t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestDesktopWallpaper.moc"
