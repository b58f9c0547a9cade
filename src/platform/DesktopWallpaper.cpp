/*
 * Sets and reads the desktop wallpaper by building a list of calls for each desktop kind
 * (gsettings or xfconf-query processes, or a Plasma script over D-Bus) and passing each call to an
 * executor. The builders and parsers take the desktop kind as an argument and touch no member. The
 * instance methods run their calls through m_ausfuehrer, which is the real process and D-Bus
 * runner ausfuehren() when no executor is passed in. When the desktop's own tool does not start,
 * or the kind is plain X11, setting falls back to the X root window and then to xwallpaper, feh
 * and hsetroot in turn. setzenStarten() and lesenStarten() run a copy of the object on a pool
 * thread.
 */
#include "platform/DesktopWallpaper.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>
#include <memory>

namespace tirsanel {

namespace {

// Applies separately to starting a process, to its finishing and to a D-Bus call, so one process
// may take up to 20 s before it is killed.
constexpr int kWarteMs = 10000;

const QString kGsettings = QStringLiteral("gsettings");
const QString kXfconf = QStringLiteral("xfconf-query");

// alsUri: the picture is written as a file URI rather than as a plain path.
struct Schema
{
    QString schema;
    QStringList schluessel; // the first one is read
    bool alsUri;
};

Schema schemaVon(DesktopArt art)
{
    switch (art) {
    case DesktopArt::Cinnamon:
        return {QStringLiteral("org.cinnamon.desktop.background"), {QStringLiteral("picture-uri")}, true};
    case DesktopArt::Mate:
        return {QStringLiteral("org.mate.background"), {QStringLiteral("picture-filename")}, false};
    default:
        // GNOME has a second key for the dark style; setzenAufrufe() marks its call optional, so a
        // system without that key still succeeds.
        return {QStringLiteral("org.gnome.desktop.background"),
                {QStringLiteral("picture-uri"), QStringLiteral("picture-uri-dark")},
                true};
    }
}

// Only these three kinds use schemaVon(); for the others its default case is never used.
bool istGsettings(DesktopArt art)
{
    return art == DesktopArt::Gnome || art == DesktopArt::Cinnamon || art == DesktopArt::Mate;
}

// A JavaScript string literal; JSON's quoting is valid JavaScript and leaves no way out
// of the literal.
QString jsText(const QString& s)
{
    // Wraps the string in a one-element JSON array and cuts off the brackets, e.g. a"b gives
    // ["a\"b"] and then "a\"b" with its quotes.
    const QByteArray j = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(j.mid(1, j.size() - 2));
}

DesktopAufruf plasma(const QString& skript)
{
    DesktopAufruf a;
    a.dienst = QStringLiteral("org.kde.plasmashell");
    a.pfad = QStringLiteral("/PlasmaShell");
    a.schnittstelle = QStringLiteral("org.kde.PlasmaShell");
    a.methode = QStringLiteral("evaluateScript");
    a.dbusArgumente = {skript};
    return a;
}

// optional: a failed call of this kind does not make setzen() fail.
DesktopAufruf programm(const QString& p, const QStringList& args, bool optional = false)
{
    DesktopAufruf a;
    a.programm = p;
    a.argumente = args;
    a.optional = optional;
    return a;
}

const QString kXfceListe = QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image");

// Runs `arbeit` on a pool thread and hands its value to `fertig` on the thread of
// `kontext`; the watcher is the receiver, so a `kontext` that is gone drops the answer.
template <typename T>
void imHintergrund(QObject* kontext, std::function<T()> arbeit, std::function<void(const T&)> fertig)
{
    // The promise is shared because the pool task outlives this function; deleteLater() defers
    // deletion, so reading result() after it is still valid.
    auto versprechen = std::make_shared<QPromise<T>>();
    auto* beobachter = new QFutureWatcher<T>(kontext);
    QObject::connect(beobachter, &QFutureWatcherBase::finished, beobachter,
                     [beobachter, fertig = std::move(fertig)] {
                         beobachter->deleteLater();
                         fertig(beobachter->result());
                     });
    beobachter->setFuture(versprechen->future());
    versprechen->start();
    QThreadPool::globalInstance()->start([versprechen, arbeit = std::move(arbeit)] {
        versprechen->addResult(arbeit());
        versprechen->finish();
    });
}

} // namespace

DesktopWallpaper::DesktopWallpaper(DesktopArt art, Ausfuehrer ausfuehrer)
    : m_art(art), m_echt(!ausfuehrer), m_ausfuehrer(std::move(ausfuehrer))
{
    // A null executor selects real mode; only then is the X root setter assigned here, so an
    // injected executor never reaches the real X server.
    if (m_echt) {
        m_ausfuehrer = &DesktopWallpaper::ausfuehren;
        m_wurzelSetzer = &X11Wurzel::dateiSetzen;
    }
}

DesktopArt DesktopWallpaper::erkennen(const QProcessEnvironment& umgebung)
{
    // XDG_CURRENT_DESKTOP may list several names separated by colons; the names are tested in
    // order and the first match wins, e.g. "ubuntu:GNOME" is already decided by "UBUNTU".
    QStringList namen =
        umgebung.value(QStringLiteral("XDG_CURRENT_DESKTOP")).toUpper().split(QLatin1Char(':'));
    namen << umgebung.value(QStringLiteral("XDG_SESSION_DESKTOP")).toUpper()
          << umgebung.value(QStringLiteral("DESKTOP_SESSION")).toUpper();
    for (const QString& n : namen) {
        if (n.contains(QLatin1String("CINNAMON")))
            return DesktopArt::Cinnamon;
        if (n == QLatin1String("MATE"))
            return DesktopArt::Mate;
        if (n == QLatin1String("KDE") || n.startsWith(QLatin1String("PLASMA")))
            return DesktopArt::Kde;
        if (n.contains(QLatin1String("XFCE")))
            return DesktopArt::Xfce;
        if (n == QLatin1String("GNOME") || n == QLatin1String("UNITY") || n == QLatin1String("BUDGIE") ||
            n == QLatin1String("PANTHEON") || n.startsWith(QLatin1String("GNOME-")) ||
            n == QLatin1String("UBUNTU") || n == QLatin1String("POP"))
            return DesktopArt::Gnome;
    }
    // These session variables are consulted only when no name matched.
    if (umgebung.contains(QStringLiteral("KDE_FULL_SESSION")))
        return DesktopArt::Kde;
    if (umgebung.contains(QStringLiteral("GNOME_DESKTOP_SESSION_ID")))
        return DesktopArt::Gnome;
    return DesktopArt::X11;
}

QString DesktopWallpaper::name(DesktopArt art)
{
    switch (art) {
    case DesktopArt::Gnome:
        return QStringLiteral("GNOME");
    case DesktopArt::Cinnamon:
        return QStringLiteral("Cinnamon");
    case DesktopArt::Mate:
        return QStringLiteral("MATE");
    case DesktopArt::Kde:
        return QStringLiteral("KDE Plasma");
    case DesktopArt::Xfce:
        return QStringLiteral("Xfce");
    case DesktopArt::X11:
        break;
    }
    return QStringLiteral("X11");
}

QString DesktopWallpaper::gvariantText(const QString& s)
{
    QString t = s;
    // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are
    // not doubled again; e.g. it's becomes 'it\'s'.
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString DesktopWallpaper::ausGvariantText(QString s)
{
    s = s.trimmed();
    // Strips matching outer quotes and drops each escaping backslash, keeping the character after
    // it; e.g. 'a\'b' gives a'b. A lone trailing backslash is kept, and text without quotes comes
    // back trimmed.
    if (s.size() >= 2 && (s.front() == QLatin1Char('\'') || s.front() == QLatin1Char('"')) &&
        s.back() == s.front()) {
        const QString innen = s.mid(1, s.size() - 2);
        QString t;
        for (qsizetype i = 0; i < innen.size(); ++i) {
            if (innen[i] == QLatin1Char('\\') && i + 1 < innen.size())
                ++i;
            t += innen[i];
        }
        return t;
    }
    return s;
}

QList<DesktopAufruf> DesktopWallpaper::setzenAufrufe(DesktopArt art, const QString& datei,
                                                     const QStringList& xfceEigenschaften,
                                                     const QString& dunkel)
{
    QList<DesktopAufruf> aufrufe;
    // The URI is used only by the Plasma script.
    const QString uri = QUrl::fromLocalFile(datei).toString(QUrl::FullyEncoded);
    if (istGsettings(art)) {
        const Schema s = schemaVon(art);
        for (int i = 0; i < s.schluessel.size(); ++i) {
            // The second key gets the dark picture when one is given, otherwise the same picture
            // as the first.
            const QString bild = i > 0 && !dunkel.isEmpty() ? dunkel : datei;
            const QString wert = s.alsUri ? QUrl::fromLocalFile(bild).toString(QUrl::FullyEncoded) : bild;
            aufrufe << programm(
                kGsettings, {QStringLiteral("set"), s.schema, s.schluessel[i], gvariantText(wert)}, i > 0);
        }
    } else if (art == DesktopArt::Kde) {
        aufrufe << plasma(
            QStringLiteral("var ds = desktops();\n"
                           "for (var i = 0; i < ds.length; i++) {\n"
                           "    ds[i].wallpaperPlugin = \"org.kde.image\";\n"
                           "    ds[i].currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                           "    ds[i].writeConfig(\"Image\", ") +
            jsText(uri) + QStringLiteral(");\n}\n"));
    } else if (art == DesktopArt::Xfce) {
        // With no listed last-image properties, the monitor0/workspace0 property is set; -n
        // creates a property that does not exist yet.
        const QStringList eigenschaften =
            xfceEigenschaften.isEmpty() ? QStringList{kXfceListe} : xfceEigenschaften;
        for (const QString& e : eigenschaften)
            aufrufe << programm(kXfconf, {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
                                          QStringLiteral("-p"), e, QStringLiteral("-n"), QStringLiteral("-t"),
                                          QStringLiteral("string"), QStringLiteral("-s"), datei});
    }
    return aufrufe;
}

DesktopAufruf DesktopWallpaper::lesenAufruf(DesktopArt art, bool dunkel)
{
    if (istGsettings(art)) {
        const Schema s = schemaVon(art);
        // Only schemas with two keys have a dark picture; an empty call means "nothing to read".
        if (dunkel && s.schluessel.size() < 2)
            return {};
        return programm(kGsettings, {QStringLiteral("get"), s.schema, s.schluessel.value(dunkel ? 1 : 0)});
    }
    // Apart from gsettings desktops, no kind has a dark key.
    if (dunkel)
        return {};
    if (art == DesktopArt::Kde)
        return plasma(
            QStringLiteral("var d = desktops()[0];\n"
                           "d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                           "print(d.readConfig(\"Image\"));\n"));
    if (art == DesktopArt::Xfce)
        return programm(kXfconf, {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"),
                                  kXfceListe});
    return {};
}

QString DesktopWallpaper::ausAntwort(DesktopArt art, const QString& ausgabe)
{
    QString wert = ausgabe.trimmed();
    if (istGsettings(art))
        wert = ausGvariantText(wert);
    if (wert.startsWith(QLatin1String("file:")))
        return QUrl(wert).toLocalFile();
    return QFileInfo(wert).isAbsolute() ? wert : QString();
}

QList<DesktopAufruf> DesktopWallpaper::x11Aufrufe(const QString& datei)
{
    return {
        programm(QStringLiteral("xwallpaper"), {QStringLiteral("--stretch"), datei}),
        programm(QStringLiteral("feh"), {QStringLiteral("--no-fehbg"), QStringLiteral("--bg-scale"), datei}),
        programm(QStringLiteral("hsetroot"), {QStringLiteral("-fill"), datei})};
}

QString DesktopWallpaper::aktuellesDunklesBild()
{
    const DesktopAufruf a = lesenAufruf(m_art, true);
    // A dark read call is a gsettings process or empty, so checking the program name is enough.
    if (a.programm.isEmpty())
        return {};
    const DesktopAntwort r = m_ausfuehrer(a);
    return r.ok ? ausAntwort(m_art, r.ausgabe) : QString();
}

QString DesktopWallpaper::aktuellesBild()
{
    const DesktopAufruf a = lesenAufruf(m_art);
    // The Plasma read has no program but a D-Bus method, so both fields are checked.
    if (a.programm.isEmpty() && a.methode.isEmpty())
        return {};
    const DesktopAntwort r = m_ausfuehrer(a);
    return r.ok ? ausAntwort(m_art, r.ausgabe) : QString();
}

QStringList DesktopWallpaper::xfceBildEigenschaften()
{
    const DesktopAntwort r = m_ausfuehrer(
        programm(kXfconf, {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-l")}));
    QStringList eigenschaften;
    if (!r.ok)
        return eigenschaften;
    // Keeps every /backdrop/…/last-image property, so each listed monitor and workspace gets the
    // picture.
    for (const QString& zeile : r.ausgabe.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString e = zeile.trimmed();
        if (e.startsWith(QLatin1String("/backdrop/")) && e.endsWith(QLatin1String("/last-image")))
            eigenschaften << e;
    }
    return eigenschaften;
}

bool DesktopWallpaper::x11Setzen(const QString& datei, QString* fehler)
{
    // Under a Wayland compositor the X root window (of Xwayland) is nobody's desktop:
    // setting it would report success while nothing changes.
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        if (fehler)
            *fehler =
                QStringLiteral("Das Hintergrundbild kann unter diesem Wayland-Desktop nicht gesetzt "
                               "werden. Tirsanel setzt es unter GNOME, KDE Plasma, Xfce, Cinnamon, MATE "
                               "und X11; die Datei hgdesktop.bmp im Datenordner lässt sich aber in den "
                               "Einstellungen des Desktops selbst als Hintergrundbild wählen.");
        return false;
    }
    // The root window setter is tried first; NichtMoeglich falls through to the programs.
    if (m_wurzelSetzer) {
        QString grund;
        switch (m_wurzelSetzer(datei, &grund)) {
        case X11Wurzel::Ergebnis::Gesetzt:
            return true;
        case X11Wurzel::Ergebnis::Fehler:
            if (fehler)
                *fehler = QStringLiteral("Das Hintergrundbild konnte unter X11 nicht gesetzt werden (") +
                          grund + QStringLiteral(").");
            return false;
        case X11Wurzel::Ergebnis::NichtMoeglich:
            break;
        }
    }
    for (const DesktopAufruf& a : x11Aufrufe(datei)) {
        const DesktopAntwort r = m_ausfuehrer(a);
        // A program that does not start is skipped; the first one that starts decides, whether it
        // succeeds or fails.
        if (!r.gestartet)
            continue;
        if (r.ok)
            return true;
        if (fehler)
            *fehler = QStringLiteral("Das Hintergrundbild konnte unter X11 nicht gesetzt werden (") +
                      a.programm + QStringLiteral(": ") + r.meldung.trimmed() + QStringLiteral(").");
        return false;
    }
    // Reached only when none of the three programs started.
    if (fehler)
        *fehler = QStringLiteral(
            "Das Hintergrundbild konnte nicht gesetzt werden: Weder ein unterstützter Desktop noch "
            "ein X-Server antwortet, und keines der Programme xwallpaper, feh oder hsetroot ist "
            "installiert.");
    return false;
}

bool DesktopWallpaper::setzen(const QString& datei, QString* fehler, const QString& dunkel)
{
    if (m_art == DesktopArt::X11)
        return x11Setzen(datei, fehler);
    // Xfce's property list is read first, so setzenAufrufe() sets each listed monitor and
    // workspace.
    const QStringList xfce = m_art == DesktopArt::Xfce ? xfceBildEigenschaften() : QStringList();
    bool erster = true;
    for (const DesktopAufruf& a : setzenAufrufe(m_art, datei, xfce, dunkel)) {
        const DesktopAntwort r = m_ausfuehrer(a);
        // The desktop's own tool is missing or its bus name is not there: it does not run.
        if (erster && !r.gestartet)
            return x11Setzen(datei, fehler);
        erster = false;
        if (r.ok || a.optional)
            continue;
        if (fehler) {
            const QString grund = r.meldung.trimmed().isEmpty()
                                      ? QStringLiteral("ohne Begründung")
                                      : QStringLiteral("Meldung: ") + r.meldung.trimmed();
            *fehler = QStringLiteral("Der Desktop ") + name(m_art) +
                      QStringLiteral(" hat das neue Hintergrundbild abgelehnt (") + grund +
                      QStringLiteral(").");
        }
        return false;
    }
    return true;
}

void DesktopWallpaper::setzenStarten(const QString& datei, QObject* kontext, Gesetzt fertig,
                                     const QString& dunkel) const
{
    using Antwort = std::pair<bool, QString>;
    // The worker has a copy of its own: nothing of this object is shared with it.
    std::function<Antwort()> arbeit = [kopie = *this, datei, dunkel]() mutable {
        QString fehler;
        const bool ok = kopie.setzen(datei, &fehler, dunkel);
        return Antwort{ok, fehler};
    };
    // With an injected executor the work runs synchronously, and fertig is called before this
    // returns.
    if (!m_echt) {
        const Antwort a = arbeit();
        fertig(a.first, a.second);
        return;
    }
    imHintergrund<Antwort>(kontext, std::move(arbeit),
                           [fertig = std::move(fertig)](const Antwort& a) { fertig(a.first, a.second); });
}

void DesktopWallpaper::lesenStarten(QObject* kontext, Gelesen fertig) const
{
    using Bilder = std::pair<QString, QString>;
    std::function<Bilder()> arbeit = [kopie = *this]() mutable {
        const QString bild = kopie.aktuellesBild();
        // The dark picture is read only when a light one was found.
        return Bilder{bild, bild.isEmpty() ? QString() : kopie.aktuellesDunklesBild()};
    };
    if (!m_echt) {
        const Bilder b = arbeit();
        fertig(b.first, b.second);
        return;
    }
    imHintergrund<Bilder>(kontext, std::move(arbeit),
                          [fertig = std::move(fertig)](const Bilder& b) { fertig(b.first, b.second); });
}

DesktopAntwort DesktopWallpaper::ausfuehren(const DesktopAufruf& aufruf)
{
    DesktopAntwort r;
    // An empty program name means a D-Bus call.
    if (aufruf.programm.isEmpty()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Without a session bus the answer is "not started", which makes setzen() fall back to
        // X11.
        if (!bus.isConnected())
            return r;
        QDBusMessage m =
            QDBusMessage::createMethodCall(aufruf.dienst, aufruf.pfad, aufruf.schnittstelle, aufruf.methode);
        m.setArguments(aufruf.dbusArgumente);
        const QDBusMessage antwort = bus.call(m, QDBus::Block, kWarteMs);
        if (antwort.type() == QDBusMessage::ErrorMessage) {
            // An unknown service means plasmashell is not running and counts as "not started"; any
            // other error counts as started but failed.
            r.gestartet = antwort.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown");
            r.meldung = antwort.errorMessage();
            return r;
        }
        r.gestartet = true;
        r.ok = true;
        if (!antwort.arguments().isEmpty())
            r.ausgabe = antwort.arguments().first().toString();
        return r;
    }
    QProcess p;
    p.start(aufruf.programm, aufruf.argumente);
    // A program that cannot be started leaves gestartet false.
    if (!p.waitForStarted(kWarteMs))
        return r;
    r.gestartet = true;
    // A hanging process is killed after the wait and reported as started but failed.
    if (!p.waitForFinished(kWarteMs)) {
        p.kill();
        p.waitForFinished();
        r.meldung = QStringLiteral("keine Antwort");
        return r;
    }
    // Success needs a normal exit with code 0; a crash counts as failure.
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    r.ausgabe = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.meldung = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace tirsanel
