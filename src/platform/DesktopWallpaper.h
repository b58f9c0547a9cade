#pragma once

#include "platform/X11Wurzel.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QObject;

namespace tirsanel {

// The desktops whose wallpaper the program knows how to read and set.
enum class DesktopArt
{
    Gnome,    // and its relatives (Unity, Budgie, Pantheon): org.gnome.desktop.background
    Cinnamon, // org.cinnamon.desktop.background
    Mate,     // org.mate.background
    Kde,      // Plasma shell scripting over D-Bus
    Xfce,     // xfconf, channel xfce4-desktop
    X11       // the root window, set on the X server directly or by a setter program
};

// One step towards the desktop: a program started with an argument list (no shell) or
// a D-Bus method call on the session bus.
struct DesktopAufruf
{
    QString programm; // empty for a D-Bus call
    QStringList argumente;
    QString dienst, pfad, schnittstelle, methode;
    QVariantList dbusArgumente;
    bool optional = false; // a failure does not count (a key older desktops lack)

    bool operator==(const DesktopAufruf&) const = default;
};

struct DesktopAntwort
{
    bool gestartet = false; // the program could be started, the bus reached
    bool ok = false;
    QString ausgabe; // standard output or the D-Bus reply as text
    QString meldung; // standard error or the D-Bus error
};

// Reads and sets the desktop wallpaper with the running desktop's own means.
class DesktopWallpaper
{
public:
    using Ausfuehrer = std::function<DesktopAntwort(const DesktopAufruf&)>;
    using WurzelSetzer = std::function<X11Wurzel::Ergebnis(const QString& datei, QString* fehler)>;

    // Without an executor the calls really run (QProcess, QtDBus, the X server); with
    // one, the X server is left alone unless a root setter is given as well.
    explicit DesktopWallpaper(DesktopArt art, Ausfuehrer ausfuehrer = {});
    // What sets the root window of a plain X11 session before the setter programs are
    // tried; empty: only the programs.
    void setWurzelSetzer(WurzelSetzer setzer) { m_wurzelSetzer = std::move(setzer); }
    // The desktop that runs, from XDG_CURRENT_DESKTOP and its older relatives.
    static DesktopArt
    erkennen(const QProcessEnvironment& umgebung = QProcessEnvironment::systemEnvironment());
    static QString name(DesktopArt art);

    DesktopArt art() const { return m_art; }

    // The picture the desktop shows now; empty when it has none or cannot tell.
    QString aktuellesBild();
    // GNOME's picture for its dark style (picture-uri-dark); empty on other desktops.
    QString aktuellesDunklesBild();
    // Makes `datei` (an absolute path, already complete on disk) the wallpaper; GNOME's
    // dark style gets `dunkel` when given, else the same picture. When the desktop
    // refuses, `fehler` gets a German sentence naming the desktop.
    bool setzen(const QString& datei, QString* fehler, const QString& dunkel = {});

    // setzen() and the two readers without waiting for the desktop, which may take
    // seconds to answer (or not at all): the running desktop is asked on a worker
    // thread and `fertig` runs on the thread of `kontext` once it answered, never when
    // `kontext` is gone by then. An injected executor answers at once, so `fertig` has
    // run when these return.
    using Gesetzt = std::function<void(bool ok, const QString& fehler)>;
    void setzenStarten(const QString& datei, QObject* kontext, Gesetzt fertig,
                       const QString& dunkel = {}) const;
    // `dunkel` is only asked for when the desktop shows a picture at all.
    using Gelesen = std::function<void(const QString& bild, const QString& dunkel)>;
    void lesenStarten(QObject* kontext, Gelesen fertig) const;

    // The calls that set `datei` (for Xfce: on the listed properties).
    static QList<DesktopAufruf> setzenAufrufe(DesktopArt art, const QString& datei,
                                              const QStringList& xfceEigenschaften = {},
                                              const QString& dunkel = {});
    // `dunkel`: the key of GNOME's dark style.
    static DesktopAufruf lesenAufruf(DesktopArt art, bool dunkel = false);
    // The picture named in the answer to lesenAufruf().
    static QString ausAntwort(DesktopArt art, const QString& ausgabe);
    // GVariant text of a string, as gsettings takes it.
    static QString gvariantText(const QString& s);
    static QString ausGvariantText(QString s);
    // Setter programs tried in turn on a plain X11 root window.
    static QList<DesktopAufruf> x11Aufrufe(const QString& datei);

    static DesktopAntwort ausfuehren(const DesktopAufruf& aufruf);

private:
    QStringList xfceBildEigenschaften();
    bool x11Setzen(const QString& datei, QString* fehler);

    DesktopArt m_art;
    bool m_echt = false; // the desktop itself answers, not an injected executor
    Ausfuehrer m_ausfuehrer;
    WurzelSetzer m_wurzelSetzer;
};

} // namespace tirsanel
