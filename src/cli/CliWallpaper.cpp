/*
 * Draws the calendar picture for the desktop from the command line. The arguments give the size
 * and whether to set the picture, and the data folder is either the given one or found by
 * DataFolder. Settings, categories, holidays, notes, entries and subscriptions are loaded before a
 * design is chosen and DesktopHintergrund draws. Reports of the shared code go through
 * UserDialogs, while fehler writes its own message to `err` and returns 1. After drawing, changed
 * own background paths are written back to the settings and the picture's path is printed on
 * `out`.
 */
#include "CliWallpaper.h"

#include "CliSubscriptions.h"
#include "calendar/Kalender.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "storage/Einstellungen.h"
#include "storage/SettingsModel.h"
#include "storage/SettingsStore.h"
#include "storage/WindowSections.h"
#include "view/DesignVerwaltung.h"
#include "wallpaper/DesktopHintergrund.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <memory>

namespace tirsanel {

namespace {

QString mitSchraegstrich(const QString& ordner)
{
    // Ensures one trailing slash so file names can be appended directly: "/data" becomes "/data/",
    // and "/data/" stays as it is.
    return ordner.endsWith(u'/') ? ordner : ordner + u'/';
}

} // namespace

const char* CliWallpaper::hilfe()
{
    return "Aufruf: tirsanel-cli wallpaper [--size BxH] [--set]\n"
           "Zeichnet den Kalender mit den Einstellungen von \"Als Desktophintergrund\" in\n"
           "hgdesktop.bmp (Datenverzeichnis + Benutzerordner).\n"
           "  --size BxH   Bildgröße in Pixeln, z.B. 1920x1080 (Vorgabe: der Hauptbildschirm)\n"
           "  --set        das Bild danach als Desktop-Hintergrund setzen\n";
}

CliWallpaper::CliWallpaper(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}

int CliWallpaper::fehler(const QString& text)
{
    m_err << QStringLiteral("Fehler: ") << text << '\n';
    m_err.flush();
    return 1;
}

QSize CliWallpaper::groesseLesen(const QString& text)
{
    // Both numbers need one to five digits and the whole text must match, so " 1920x1080" or
    // "1920x" give an invalid size. "0x1080" matches but is turned into an invalid QSize below
    // because one side is zero. The pattern is static and built once.
    static const QRegularExpression muster(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const QRegularExpressionMatch m = muster.match(text);
    if (!m.hasMatch())
        return {};
    const QSize s(m.captured(1).toInt(), m.captured(2).toInt());
    return s.width() > 0 && s.height() > 0 ? s : QSize();
}

int CliWallpaper::run(const QString& datenordner, const QString& programmordner, const QStringList& args)
{
    QSize groesse;
    bool setzen = false;
    // An unknown argument, or --size as the last argument with no value after it, reaches the else
    // branch and ends with the usage line. A later --size overrides an earlier one.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--set")) {
            setzen = true;
        } else if (args[i] == QLatin1String("--size") && i + 1 < args.size()) {
            groesse = groesseLesen(args[++i]);
            if (!groesse.isValid())
                return fehler(
                    QStringLiteral("--size erwartet BREITExHÖHE in Pixeln, z.B. 1920x1080, nicht \"") +
                    args[i] + QStringLiteral("\"."));
        } else {
            return fehler(QStringLiteral("Aufruf: tirsanel-cli wallpaper [--size BxH] [--set]"));
        }
    }
    if (!groesse.isValid()) {
        QScreen* bildschirm = QGuiApplication::primaryScreen();
        // The offscreen platform, which main selects when no display is found, is refused as a
        // source of the size, just like a missing screen.
        if (!bildschirm || QGuiApplication::platformName() == QLatin1String("offscreen"))
            return fehler(QStringLiteral("Ohne Bildschirm ist die Bildgröße mit --size BxH anzugeben."));
        // Geometry is in device-independent pixels, so it is scaled by the pixel ratio to get the
        // real pixel count: a 1280x720 screen at ratio 1.5 gives 1920x1080.
        groesse = bildschirm->geometry().size() * bildschirm->devicePixelRatio();
    }

    QString ordner;
    QString settingsDatei;
    // A given folder must already exist and holds settings41.ini directly. Otherwise the folder is
    // determined with the caller's program folder, and the result is told to the user even when it
    // succeeded.
    if (!datenordner.isEmpty()) {
        if (!QFileInfo(datenordner).isDir())
            return fehler(QStringLiteral("Datenverzeichnis ") + datenordner +
                          QStringLiteral(" existiert nicht."));
        ordner = mitSchraegstrich(datenordner);
        settingsDatei = ordner + QStringLiteral("settings41.ini");
    } else {
        DataFolder::Environment env = DataFolder::Environment::system();
        env.programFolder = programmordner;
        DataFolder folder(env);
        const Result bestimmt = folder.determine();
        UserDialogs::instance().tell(bestimmt);
        if (!bestimmt)
            return fehler(QStringLiteral("Das Datenverzeichnis konnte nicht bestimmt werden."));
        ordner = folder.dataFolder();
        settingsDatei = folder.settingsFile();
    }
    // The user folder is the settings file's folder; it is passed to DesktopHintergrund next to
    // the data folder.
    const QString benutzerordner = mitSchraegstrich(QFileInfo(settingsDatei).absolutePath());
    std::unique_ptr<SettingsStore> settings;
    // Without a settings file the defaults of Einstellungen are used and nothing is written back
    // later, since every write below checks `settings`.
    if (QFileInfo::exists(settingsDatei)) {
        settings = std::make_unique<SettingsStore>(settingsDatei);
        settings->setFailureReport(UserDialogs::teller());
    }
    Einstellungen e = settings ? SettingsModel(*settings).werte() : Einstellungen();

    Kalender kalender(ordner, settings.get());
    kalender.setRueckfragen({}, UserDialogs::teller());
    UserDialogs::instance().tell(kalender.KategorienLaden());
    kalender.FeiertageLaden(kalender.gespeicherteFeiertagsEinstellungen());
    kalender.NotizdateienLaden();
    // Only a failed entry load stops the command; the results of the earlier loads are only told.
    if (!kalender.TermineLaden())
        return fehler(QStringLiteral("Die Termindatei konnte nicht vollständig gelesen werden."));
    CliSubscriptions::einblenden(kalender);

    DesignVerwaltung designs(programmordner);
    const QStringList namen = designs.designs();
    if (namen.isEmpty())
        return fehler(QStringLiteral("Keine Design-Datei (*.des) in ") +
                      QDir::toNativeSeparators(programmordner));
    // The design remembered under CBDesign.Hint is used when it is among the available files.
    // Otherwise, or without settings, the first name in the list is used.
    const QString gemerkt =
        settings ? settings->value(WindowSections::Main, QStringLiteral("CBDesign.Hint")) : QString();
    const Result design =
        designs.setDesignFromFile(namen.contains(gemerkt) ? gemerkt : namen.first(), designs.hauptDesign());
    UserDialogs::instance().tell(design);
    // No message of its own: the failure was already told through UserDialogs.
    if (!design)
        return 1;

    DesktopHintergrund hg(kalender, designs, ordner, benutzerordner,
                          DesktopWallpaper(DesktopWallpaper::erkennen()));
    hg.setBildschirm(groesse);
    hg.setDesktopSetzen(setzen);
    ZeichenOptionen o = ZeichenOptionen::aus(e);
    hg.setZeichenOptionen(o);

    // Kept before drawing so that only paths that differ afterwards are stored.
    const QString eigenesVorher = e.EigenesHintergrundbild;
    const QString dunkelVorher = e.EigenesHintergrundbildDunkel;
    // Reading the note creates it when missing; only read it when it is drawn.
    Result gelesen;
    const std::optional<QStringList> notiz =
        e.TodoOnDHG ? kalender.seitendateien().loadTodo(&gelesen) : std::optional<QStringList>();
    UserDialogs::instance().tell(gelesen);
    const Result gemalt = hg.doDesktopHG(e, notiz ? notiz->join(QStringLiteral("\r\n")) : QString());
    UserDialogs::instance().tell(gemalt);
    if (!gemalt)
        return 1;
    if (settings && e.EigenesHintergrundbild != eigenesVorher)
        settings->setValue(Einstellungen::Fenster, QStringLiteral("Panel6.Hint"), e.EigenesHintergrundbild);
    if (settings && e.EigenesHintergrundbildDunkel != dunkelVorher)
        settings->setValue(Einstellungen::Fenster, QStringLiteral("Panel6.HintDunkel"),
                           e.EigenesHintergrundbildDunkel);
    // Printed only on success, with the platform's separators.
    m_out << QDir::toNativeSeparators(hg.desktopPfad()) << '\n';
    return 0;
}

} // namespace tirsanel
