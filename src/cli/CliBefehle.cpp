/*
 * Implements the command-line front end. run takes out the global options wherever they stand,
 * treats the first argument not starting with '-' as the command, and passes everything else to
 * that command's handler. Sync, CalDAV, wallpaper and subscription commands go to their own
 * classes; the rest are methods here. Most handlers open a CliKalender for the chosen data folder
 * and usually load the entry store. They then print a result and return 0, or write "Fehler: …" to
 * the error stream through fehler and return 1. Status 2 marks a store that could not be read
 * completely.
 */
#include "CliBefehle.h"

#include "CliCalDav.h"
#include "CliSubscriptions.h"
#include "CliSync.h"
#include "CliWallpaper.h"
#include "DemoKalender.h"
#include "calendar/Kalender.h"
#include "calendar/MarkierteTageText.h"
#include "calendar/Migration.h"
#include "calendar/TerminBefunde.h"
#include "exchange/AustauschDatei.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ICalendar.h"
#include "exchange/ImportExportListen.h"
#include "model/JsonText.h"
#include "model/TerminJson.h"
#include "platform/Clock.h"
#include "platform/SystemError.h"
#include "platform/SystemPaths.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "storage/Datenuebernahme.h"
#include "storage/Einstellungen.h"
#include "storage/KeyringBackend.h"
#include "storage/SettingsModel.h"
#include "storage/Sicherung.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <memory>
#include <optional>

namespace tirsanel {

namespace {

// Day, month and four-digit year; used to parse every date option and to write the date field of
// the days output.
const QString kDatumsformat = QStringLiteral("dd.MM.yyyy");

// The general help, printed for a call without a command; each command's own help is in
// befehlsHilfe or in its class.
const char* const kHilfe = R"(Aufruf: tirsanel-cli [globale Optionen] BEFEHL [Optionen]

Befehle:
  agenda   die kommenden Tage als Text
  days     ein JSON-Objekt je Tag und Zeile
  add      einen Termin eintragen
  edit     Datum, Uhrzeit oder Text eines Termins ändern
  delete   einen Termin löschen
  export   Termine als Austauschdatei (.tir6) oder iCalendar-Datei (.ics) schreiben
  import   Termine aus einer .tir6-, .tir- oder .ics-Datei eintragen
  check    die Termindatei prüfen
  demo     einen Beispielkalender anlegen
  backup   alle Daten als ZIP-Archiv sichern
  takeover die Daten einer Sicherung oder eines anderen Datenverzeichnisses übernehmen
  migrate  die Daten von Tirsanel 5 übernehmen
  wallpaper den Kalender in das Desktop-Hintergrundbild zeichnen
  sync     mit dem Synchronisationskonto abgleichen
  sync-setup das Synchronisationskonto eintragen (Passwörter von der Standardeingabe)
  sync-rekey das Datenverschlüsselungspasswort des Kontos ändern (Passwörter von der Standardeingabe)
  subscribe  einen Kalender abonnieren (Adresse oder .ics-Datei)
  subscriptions die Abonnements mit Zustand und letztem Abruf
  unsubscribe ein Abonnement beenden
  refresh    Abonnements jetzt abrufen
  caldav-setup ein CalDAV-Konto eintragen (Passwort von der Standardeingabe)
  caldav-sync mit dem CalDAV-Kalender abgleichen

Globale Optionen:
  --data ORDNER          Datenverzeichnis (Vorgabe: das des Kalenders)
  --program-dir ORDNER   Programmverzeichnis mit den mitgelieferten Dateien
  --country NAME         Feiertagstabelle NAME.hol im Datenverzeichnis, "-" für keine
  --state NAME           Bundesland (Spaltenüberschrift der Feiertagstabelle)
  --additional FLAGS     "1"/"0" je Zeile von additional.hol
  --special FLAGS        "1"/"0" für Frühlings-, Sommer-, Herbst-, Winteranfang, Mondphasen
  --help                 diese Hilfe; "tirsanel-cli BEFEHL --help" erklärt einen Befehl
)";

// The keys double as run's list of commands handled in this file: a command missing here is
// reported as unknown, so a new command of this file needs an entry.
const QHash<QString, QString>& befehlsHilfe()
{
    static const QHash<QString, QString> texte{
        {QStringLiteral("agenda"),
         QStringLiteral("Aufruf: tirsanel-cli agenda [--from TT.MM.JJJJ] [--days N]\n\n"
                        "Gibt die Tage ab --from (Vorgabe: heute) für N Tage (Vorgabe: 7) aus,\n"
                        "mit Kopfzeile je Tag, allen Terminen und Trennlinien.\n")},
        {QStringLiteral("days"),
         QStringLiteral("Aufruf: tirsanel-cli days [--from TT.MM.JJJJ] [--days N]\n\n"
                        "Gibt je Tag eine Zeile JSON aus: date, jahrestag, kalenderwoche, mondphase,\n"
                        "feiertagstext, notiz, termine (TUIDs in Anzeigereihenfolge) und an Tagen mit\n"
                        "Terminen abonnierter Kalender abonniert (diese Termine mit dem Namen des\n"
                        "Abonnements).\n")},
        {QStringLiteral("add"),
         QStringLiteral("Aufruf: tirsanel-cli add TT.MM.JJJJ [HH:MM] TEXT\n\n"
                        "Trägt einen Termin mit der Standardkategorie ein, speichert sofort und\n"
                        "gibt die TUID des neuen Termins aus.\n")},
        {QStringLiteral("edit"),
         QStringLiteral(
             "Aufruf: tirsanel-cli edit TUID [--date TT.MM.JJJJ] [--time HH:MM | --no-time] [--text TEXT]\n\n"
             "Ändert den Termin mit der TUID wie der Bearbeiten-Dialog: neues Datum (die\n"
             "Uhrzeit bleibt; ein mehrtägiger Termin oder eine Tagesfarbe wird als Ganzes\n"
             "verschoben), neue Uhrzeit oder keine (nur Termine), neuer Text. Der Termin gilt\n"
             "danach als geändert und wird bei der nächsten Synchronisation übertragen.\n")},
        {QStringLiteral("delete"),
         QStringLiteral("Aufruf: tirsanel-cli delete TUID\n\n"
                        "Löscht den Termin mit der TUID wie der Kalender: er bleibt als gelöscht\n"
                        "markiert gespeichert, damit die Synchronisation das Löschen an die anderen\n"
                        "Geräte weitergibt. Ein Serientermin wird ganz gelöscht.\n")},
        {QStringLiteral("export"),
         QStringLiteral(
             "Aufruf: tirsanel-cli export (--tir6 DATEI | --ics DATEI) [--from TT.MM.JJJJ --days N]\n\n"
             "Schreibt alle Termine (ohne gelöschte) oder, mit --from/--days, die Termine\n"
             "dieser Tage als Austauschdatei oder als iCalendar-Datei (RFC 5545).\n"
             "Was iCalendar nicht ausdrücken kann, wird auf der Fehlerausgabe genannt.\n")},
        {QStringLiteral("import"),
         QStringLiteral("Aufruf: tirsanel-cli import DATEI [--copy]\n\n"
                        "Trägt alle Termine einer .tir6-, .tir- oder .ics-Datei ein und speichert.\n"
                        "Termine, die der Kalender schon hat (gleiche TUID), werden aktualisiert;\n"
                        "mit --copy werden sie stattdessen als neue Termine angelegt. Was nicht\n"
                        "übernommen werden konnte, wird auf der Fehlerausgabe genannt.\n")},
        {QStringLiteral("check"),
         QStringLiteral("Aufruf: tirsanel-cli check\n\n"
                        "Prüft termine.dat und meldet Fehler. Rückgabewert 0, wenn alles in Ordnung ist.\n")},
        {QStringLiteral("demo"),
         QStringLiteral("Aufruf: tirsanel-cli demo ORDNER\n\n"
                        "Legt in ORDNER ein Datenverzeichnis mit einem Beispielkalender an.\n")},
        {QStringLiteral("backup"),
         QStringLiteral("Aufruf: tirsanel-cli backup DATEI\n\n"
                        "Sichert alle Termine, Notizen und Einstellungen des Datenverzeichnisses\n"
                        "(alle *.txt, *.ini und *.dat, auch in Unterordnern) als ZIP-Archiv in DATEI.\n"
                        "Eine vorhandene DATEI wird erst ersetzt, wenn das neue Archiv vollständig ist.\n")},
        {QStringLiteral("takeover"),
         QStringLiteral("Aufruf: tirsanel-cli takeover ARCHIV|ORDNER [--with-settings] --yes\n\n"
                        "Ersetzt die Termine und die to-do-Liste des Datenverzeichnisses durch die einer\n"
                        "Datensicherung (ZIP) oder eines anderen Datenverzeichnisses, mit --with-settings\n"
                        "auch die Einstellungen. Vorher werden die bisherigen Daten im Sicherungsordner\n"
                        "als Tirsanel_vor_Uebernahme_*.zip gesichert. Ohne --yes wird nur gezeigt, was\n"
                        "übernommen würde. Ein laufender Kalender sollte danach neu gestartet werden.\n")},
        {QStringLiteral("migrate"),
         QStringLiteral("Aufruf: tirsanel-cli migrate ORDNER --yes [--again]\n\n"
                        "Übernimmt ohne Rückfragen die Termine (T3.txt), Serientermine (S.txt),\n"
                        "jährlichen Termine (B.txt), die to-do-Liste, \"Meine Hilfe\" und die\n"
                        "Tagesnotizen von Tirsanel 5 aus ORDNER. Vorher werden die bisherigen Daten im\n"
                        "Sicherungsordner gesichert; alles wird zusammen am Ende gespeichert. Ein schon\n"
                        "übernommener ORDNER wird nur mit --again ein zweites Mal übernommen.\n")},
    };
    return texte;
}

// Absolute path with native separators and a trailing separator, so file names can be appended
// directly, as in ordner + "settings41.ini".
QString mitTrenner(const QString& ordner)
{
    return SystemPaths::withTrailingSeparator(QDir::toNativeSeparators(QDir(ordner).absolutePath()));
}

// Command options: "--name value" pairs and positional arguments.
struct Optionen
{
    // When an option repeats, the last value wins, since insert replaces the earlier one.
    QHash<QString, QString> werte;
    QStringList positionen;
    // Empty unless parsing stopped; then werte and positionen hold only what was read before the
    // bad option.
    QString fehler;

    // `schalter` are options without a value; they read as "1" when given.
    static Optionen lesen(const QStringList& args, const QStringList& mitWert,
                          const QStringList& schalter = {})
    {
        Optionen o;
        // Options and positional arguments may be mixed in any order; the positionals keep their
        // order.
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& a = args.at(i);
            // A bare "--" has only two characters and counts as positional, as does a single-dash
            // argument such as "-x".
            if (a.startsWith(QStringLiteral("--")) && a.size() > 2) {
                const QString name = a.mid(2);
                if (schalter.contains(name)) {
                    o.werte.insert(name, QStringLiteral("1"));
                    continue;
                }
                // Checked after schalter, so a name in both lists is treated as a switch.
                if (!mitWert.contains(name)) {
                    o.fehler = QStringLiteral("Unbekannte Option: ") + a;
                    return o;
                }
                // The value is always the next argument, even one starting with "--": "--text
                // --foo" sets text to "--foo".
                if (i + 1 >= args.size()) {
                    o.fehler = QStringLiteral("Option ") + a + QStringLiteral(" braucht einen Wert.");
                    return o;
                }
                o.werte.insert(name, args.at(++i));
            } else {
                o.positionen.append(a);
            }
        }
        return o;
    }
};

// Returns nullopt for any text QDate::fromString cannot read with kDatumsformat, including
// impossible dates such as 31.02.2025.
std::optional<QDate> datumLesen(const QString& text)
{
    const QDate d = QDate::fromString(text, kDatumsformat);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// A JSON string literal: the text escaped by appendJsonMaskiert between quotes. The days output
// writes every string value through it.
QString jsonText(const QString& text)
{
    QByteArray out;
    out += '"';
    appendJsonMaskiert(out, text);
    out += '"';
    return QString::fromUtf8(out);
}

} // namespace

// The global options from run. The optionals stay empty when not given, so feiertageEinrichten
// keeps the stored holiday setting for each of them. Empty daten and programm mean the default
// folders.
struct CliBefehle::Global
{
    QString daten;
    QString programm;
    std::optional<QString> land;
    std::optional<QString> bundesland;
    std::optional<QString> additional;
    std::optional<QString> spezial;
};

// A calendar opened for one command: data folder, settings and the entry store.
class CliKalender
{
public:
    // Null when the settings file does not exist yet. The Kalender then gets no settings, and
    // einstellungen returns the defaults.
    std::unique_ptr<SettingsStore> settings;
    // mutable so that the const einstellungen can build it on first use.
    mutable std::unique_ptr<SettingsModel> model;
    std::unique_ptr<Kalender> kalender;
    QString settingsDatei;
    // Why oeffnen or feiertageEinrichten failed, for the caller to pass to fehler.
    QString fehler;

    // Must succeed before any other member is used, because it creates kalender. With --data the
    // folder must exist, and settings41.ini is expected directly in it. Otherwise DataFolder
    // determines the folder and the settings file, its message is told through the user dialogs,
    // and a failed determination ends here.
    bool oeffnen(const QString& daten, const QString& programm)
    {
        QString ordner;
        if (!daten.isEmpty()) {
            if (!QFileInfo(daten).isDir()) {
                fehler = QStringLiteral("Datenverzeichnis ") + daten + QStringLiteral(" existiert nicht.");
                return false;
            }
            ordner = mitTrenner(daten);
            settingsDatei = ordner + QStringLiteral("settings41.ini");
        } else {
            DataFolder::Environment env = DataFolder::Environment::system();
            if (!programm.isEmpty())
                env.programFolder = mitTrenner(programm);
            DataFolder folder(env);
            const Result bestimmt = folder.determine();
            UserDialogs::instance().tell(bestimmt);
            if (!bestimmt) {
                fehler = QStringLiteral("Das Datenverzeichnis konnte nicht bestimmt werden.");
                return false;
            }
            ordner = folder.dataFolder();
            settingsDatei = folder.settingsFile();
        }
        // A missing settings file is not created here; syncSetup opens its own store at
        // settingsDatei for that case.
        if (QFileInfo::exists(settingsDatei)) {
            settings = std::make_unique<SettingsStore>(settingsDatei);
            settings->setFailureReport(UserDialogs::teller());
        }
        kalender = std::make_unique<Kalender>(ordner, settings.get());
        kalender->setRueckfragen({}, UserDialogs::teller());
        return true;
    }

    // Read on first use only: most commands need none of the options.
    Einstellungen einstellungen() const
    {
        // Without a settings file the defaults are returned and no model is built.
        if (!settings)
            return Einstellungen();
        if (!model)
            model = std::make_unique<SettingsModel>(*settings);
        return model->werte();
    }

    // Starts from the stored holiday settings and overrides only the options given. --country "-"
    // means no table; any --country resets the state index to -1, and a named table must exist as
    // NAME.hol in the data folder. --state is looked up among that table's column headings: with
    // --country Deutschland --state Sachsen it becomes the index of "Sachsen" in Deutschland.hol.
    // The flag strings are taken as given.
    bool feiertageEinrichten(const CliBefehle::Global& g)
    {
        FeiertagsEinstellungen e = kalender->gespeicherteFeiertagsEinstellungen();
        const QString ordner = kalender->datenordner();
        if (g.land) {
            e.land = *g.land == QStringLiteral("-") ? QString() : *g.land;
            e.bundesland = -1;
            if (!e.land.isEmpty() && !QFileInfo::exists(ordner + e.land + QStringLiteral(".hol"))) {
                fehler = QStringLiteral("Feiertagstabelle ") + e.land +
                         QStringLiteral(".hol nicht gefunden in ") + ordner;
                return false;
            }
        }
        if (g.bundesland) {
            // Without a country there are no headings, so --state then fails with the bare message
            // and no list of choices.
            const QStringList laender =
                e.land.isEmpty() ? QStringList()
                                 : Feiertage::bundeslaender(ordner + e.land + QStringLiteral(".hol"));
            e.bundesland = laender.indexOf(*g.bundesland);
            if (e.bundesland < 0) {
                fehler =
                    QStringLiteral("Bundesland \"") + *g.bundesland + QStringLiteral("\" nicht gefunden.");
                if (!laender.isEmpty())
                    fehler += QStringLiteral(" Möglich sind: ") + laender.join(QStringLiteral(", "));
                return false;
            }
        }
        if (g.additional)
            e.additionalFlags = *g.additional;
        if (g.spezial)
            e.spezialFlags = *g.spezial;
        kalender->FeiertageLaden(e);
        return true;
    }
};

CliBefehle::CliBefehle(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}

// Always returns 1 so callers can write return fehler(...). Where a damaged store should give 2,
// the caller calls it and returns 2 itself.
int CliBefehle::fehler(const QString& text)
{
    m_err << QStringLiteral("Fehler: ") << text << '\n';
    m_err.flush();
    return 1;
}

void CliBefehle::hilfe()
{
    m_out << QString::fromUtf8(kHilfe);
}

// Global options are taken wherever they stand, before or after the command. In "add --data D
// 01.03.2025 Text" the folder is D, the command is add and rest is [01.03.2025, Text].
int CliBefehle::run(const QStringList& args)
{
    static const QStringList globaleMitWert{QStringLiteral("data"),       QStringLiteral("program-dir"),
                                            QStringLiteral("country"),    QStringLiteral("state"),
                                            QStringLiteral("additional"), QStringLiteral("special")};
    Global g;
    QString befehl;
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Single-dash arguments give an empty name, which matches no global option.
        const QString name = a.startsWith(QStringLiteral("--")) ? a.mid(2) : QString();
        // A value starting with "--" is still taken: "--data --help" sets the data folder to
        // "--help".
        if (globaleMitWert.contains(name)) {
            if (i + 1 >= args.size())
                return fehler(QStringLiteral("Option ") + a + QStringLiteral(" braucht einen Wert."));
            const QString wert = args.at(++i);
            if (name == QStringLiteral("data"))
                g.daten = wert;
            else if (name == QStringLiteral("program-dir"))
                g.programm = wert;
            else if (name == QStringLiteral("country"))
                g.land = wert;
            else if (name == QStringLiteral("state"))
                g.bundesland = wert;
            else if (name == QStringLiteral("additional"))
                g.additional = wert;
            else
                g.spezial = wert;
        } else if (befehl.isEmpty() && !a.startsWith(u'-')) {
            befehl = a;
        } else {
            rest.append(a);
        }
    }

    // No command: the general help, with status 0 only when help was asked for.
    if (befehl.isEmpty()) {
        hilfe();
        return rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h")) ? 0 : 1;
    }
    // These three commands take their help from CliSync and are dispatched before befehlsHilfe is
    // consulted, so they need no entry there.
    if (befehl == CliSync::Befehl || befehl == CliSync::EinrichtenBefehl ||
        befehl == CliSync::NeuVerschluesselnBefehl) {
        if (rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h"))) {
            m_out << (befehl == CliSync::Befehl             ? CliSync::hilfe()
                      : befehl == CliSync::EinrichtenBefehl ? CliSync::einrichtenHilfe()
                                                            : CliSync::neuVerschluesselnHilfe());
            return 0;
        }
        if (befehl == CliSync::NeuVerschluesselnBefehl)
            return syncRekey(g, rest);
        return befehl == CliSync::Befehl ? sync(g, rest) : syncSetup(g, rest);
    }
    if (CliCalDav::istBefehl(befehl)) {
        if (rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h"))) {
            m_out << CliCalDav::hilfe(befehl);
            return 0;
        }
        CliKalender k;
        if (!k.oeffnen(g.daten, g.programm))
            return fehler(k.fehler);
        // m_eingabe, when set, replaces standard input as the source of the password.
        QTextStream standardEingabe(stdin);
        return CliCalDav(m_out, m_err, keyring())
            .run(befehl, *k.kalender, k.settingsDatei, m_eingabe ? *m_eingabe : standardEingabe, rest);
    }
    if (befehl == CliWallpaper::Befehl) {
        if (rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h"))) {
            m_out << CliWallpaper::hilfe();
            return 0;
        }
        // The wallpaper command gets the raw data folder option and opens the calendar itself.
        return CliWallpaper(m_out, m_err).run(g.daten, programmordner(g), rest);
    }
    // Subscription commands answer --help inside abonnements.
    if (CliSubscriptions::befehle().contains(befehl))
        return abonnements(g, befehl, rest);
    if (!befehlsHilfe().contains(befehl))
        return fehler(QStringLiteral("Unbekannter Befehl: ") + befehl + QStringLiteral(" (siehe --help)"));
    // Help is answered before any calendar is opened, so "BEFEHL --help" works even without a
    // usable data folder.
    if (rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h"))) {
        m_out << befehlsHilfe().value(befehl);
        return 0;
    }

    if (befehl == QStringLiteral("agenda"))
        return agenda(g, rest);
    if (befehl == QStringLiteral("days"))
        return days(g, rest);
    if (befehl == QStringLiteral("add"))
        return add(g, rest);
    if (befehl == QStringLiteral("edit"))
        return edit(g, rest);
    if (befehl == QStringLiteral("delete"))
        return loeschen(g, rest);
    if (befehl == QStringLiteral("check"))
        return check(g, rest);
    if (befehl == QStringLiteral("export"))
        return exportieren(g, rest);
    if (befehl == QStringLiteral("import"))
        return importieren(g, rest);
    if (befehl == QStringLiteral("backup"))
        return backup(g, rest);
    if (befehl == QStringLiteral("takeover"))
        return takeover(g, rest);
    if (befehl == QStringLiteral("migrate"))
        return migrate(g, rest);
    // demo is the only key of befehlsHilfe not matched above, so it is the only command that
    // reaches this line.
    return demo(g, rest);
}

namespace {

// A run of days from --from and --days: by default from today, for 7 days.
struct Zeitraum
{
    QDate von;
    int tage = 7;
    QString fehler;
};

// Accepts only --from and --days and no positional argument; --days must lie between 1 and 100000.
// The first problem ends parsing and lands in fehler, with von and tage left as far as they were
// read.
Zeitraum zeitraumLesen(const QStringList& args)
{
    Zeitraum z;
    z.von = Clock::instance().currentDate();
    const Optionen o = Optionen::lesen(args, {QStringLiteral("from"), QStringLiteral("days")});
    if (!o.fehler.isEmpty()) {
        z.fehler = o.fehler;
        return z;
    }
    if (!o.positionen.isEmpty()) {
        z.fehler = QStringLiteral("Unerwartetes Argument: ") + o.positionen.first();
        return z;
    }
    if (o.werte.contains(QStringLiteral("from"))) {
        const auto d = datumLesen(o.werte.value(QStringLiteral("from")));
        if (!d) {
            z.fehler = QStringLiteral("Ungültiges Datum: ") + o.werte.value(QStringLiteral("from")) +
                       QStringLiteral(" (erwartet TT.MM.JJJJ)");
            return z;
        }
        z.von = *d;
    }
    if (o.werte.contains(QStringLiteral("days"))) {
        bool ok = false;
        z.tage = o.werte.value(QStringLiteral("days")).toInt(&ok);
        if (!ok || z.tage < 1 || z.tage > 100000) {
            z.fehler = QStringLiteral("Ungültige Anzahl Tage: ") + o.werte.value(QStringLiteral("days")) +
                       QStringLiteral(" (erwartet 1 bis 100000)");
            return z;
        }
    }
    return z;
}

} // namespace

// Collects the day records for von to von + anzahl - 1 and prints the lines MarkierteTageText
// makes from the whole list.
int CliBefehle::agenda(const Global& g, const QStringList& args)
{
    return tageAusgeben(g, args, [this](Kalender& kalender, const QDate& von, int anzahl) {
        QList<TagPtr> tage;
        tage.reserve(anzahl);
        for (int i = 0; i < anzahl; ++i)
            tage.append(kalender.GetTag(von.addDays(i)));
        for (const QString& zeile : MarkierteTageText::zeilen(tage))
            m_out << zeile << '\n';
    });
}

int CliBefehle::days(const Global& g, const QStringList& args)
{
    // Note files are loaded before the days are fetched; the notiz field reports each day's
    // notizfileavailable.
    return tageAusgeben(g, args, [this](Kalender& kalender, const QDate& von, int anzahl) {
        kalender.NotizdateienLaden();
        for (int i = 0; i < anzahl; ++i) {
            const QDate datum = von.addDays(i);
            const TagPtr tag = kalender.GetTag(datum);
            QStringList uids;
            QStringList abonniert;
            // The TUIDs follow the order of tag->termine. An entry of a subscribed calendar also
            // gets an object naming its subscription.
            for (const TerminPtr& t : tag->termine) {
                uids.append(jsonText(t->TUID));
                if (t->abo)
                    abonniert.append(QStringLiteral("{\"termin\":") + jsonText(t->TUID) +
                                     QStringLiteral(",\"abo\":") + jsonText(t->abo->name) + u'}');
            }
            // One object per line: numbers are written bare and strings through jsonText, for
            // example {"date":"03.03.2025",…,"termine":["a","b"]}.
            m_out << QStringLiteral("{\"date\":") << jsonText(datum.toString(kDatumsformat))
                  << QStringLiteral(",\"jahrestag\":") << tag->jahrestag
                  << QStringLiteral(",\"kalenderwoche\":") << tag->kalenderwoche
                  << QStringLiteral(",\"mondphase\":") << tag->mondphase
                  << QStringLiteral(",\"feiertagstext\":") << jsonText(tag->feiertagstext)
                  << QStringLiteral(",\"notiz\":") << (tag->notizfileavailable ? "true" : "false")
                  << QStringLiteral(",\"termine\":[") << uids.join(u',') << u']';
            // Only where there are any, so the lines of a calendar without subscriptions stay as they were.
            if (!abonniert.isEmpty())
                m_out << QStringLiteral(",\"abonniert\":[") << abonniert.join(u',') << u']';
            m_out << QStringLiteral("}\n");
        }
    });
}

// Shared by agenda and days. It parses the period, opens the calendar with the holiday options and
// reads only those days' entries. It then adds the subscriptions and lets ausgabe print. Returns 2
// instead of 0 when the store was read only in part; the output is written all the same.
int CliBefehle::tageAusgeben(const Global& g, const QStringList& args, const TagAusgabe& ausgabe)
{
    const Zeitraum z = zeitraumLesen(args);
    if (!z.fehler.isEmpty())
        return fehler(z.fehler);
    // Held by shared_ptr so that it can be parked in m_behalten after printing instead of being
    // freed here.
    auto k = std::make_shared<CliKalender>();
    if (!k->oeffnen(g.daten, g.programm) || !k->feiertageEinrichten(g))
        return fehler(k->fehler);
    // A damaged store is shown as far as it could be read; the store has told why on
    // standard error, and the status tells a script that the output is incomplete.
    // Only the entries of the days asked for are read: the texts of all others are
    // most of what reading a large store costs.
    const bool vollstaendig = k->kalender->TermineFuerTageLaden(z.von, z.tage);
    // Subscriptions are added after the store entries are read and before ausgabe fetches any day.
    CliSubscriptions::einblenden(*k->kalender);
    ausgabe(*k->kalender, z.von, z.tage);
    // Flushed before the calendar is parked, so the output is complete even when the program ends
    // without freeing it.
    m_out.flush();
    // Freeing a large calendar entry by entry costs more than printing its days; the
    // program ends without it (see main), other users free it with this object.
    m_behalten = std::move(k);
    return vollstaendig ? 0 : 2;
}

// Exactly one of --tir6 and --ics is required, and every other argument goes to zeitraumLesen. Any
// such argument limits the export to the entries of those days; without one, all entries are
// exported. The whole store must load, or nothing is written.
int CliBefehle::exportieren(const Global& g, const QStringList& args)
{
    QStringList zeitraumArgs;
    QString tir6;
    QString ics;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // A --tir6 or --ics given last has no file and falls through to the period arguments. If
        // the other option was given, zeitraumLesen then reports it as unknown.
        if ((a == QStringLiteral("--tir6") || a == QStringLiteral("--ics")) && i + 1 < args.size())
            (a == QStringLiteral("--tir6") ? tir6 : ics) = args.at(++i);
        else
            zeitraumArgs.append(a);
    }
    // Equal emptiness means neither or both were given; both cases are refused.
    if (tir6.isEmpty() == ics.isEmpty())
        return fehler(
            QStringLiteral("Aufruf: tirsanel-cli export (--tir6 DATEI | --ics DATEI) [--from TT.MM.JJJJ "
                           "--days N]"));
    // Any leftover argument switches to a period, even one zeitraumLesen then rejects; --days
    // alone starts today.
    const bool mitZeitraum = !zeitraumArgs.isEmpty();
    const Zeitraum z = zeitraumLesen(zeitraumArgs);
    if (!z.fehler.isEmpty())
        return fehler(z.fehler);
    CliKalender k;
    if (!k.oeffnen(g.daten, g.programm))
        return fehler(k.fehler);
    if (!k.kalender->TermineLaden())
        return fehler(QStringLiteral("Die Termindatei ist beschädigt; es wurde nichts exportiert."));
    ExportListe liste;
    if (mitZeitraum) {
        QList<TagPtr> tage;
        for (int i = 0; i < z.tage; ++i)
            tage.append(k.kalender->GetTag(z.von.addDays(i)));
        liste.markierteTage(tage);
    } else {
        liste.alle(k.kalender->termine());
    }
    QString grund;
    QStringList hinweise;
    // The iCalendar writer also returns notes on what it could not express; they go to standard
    // error before any failure is reported.
    const bool ok = ics.isEmpty() ? AustauschDatei::tir6Schreiben(tir6, liste.termine(), &grund)
                                  : ICalendar::schreiben(ics, liste.termine(), &grund, &hinweise);
    for (const QString& h : std::as_const(hinweise))
        m_err << h << '\n';
    m_err.flush();
    if (!ok)
        return fehler(grund);
    m_out << liste.anzahl() << QStringLiteral(" Termine wurden exportiert.\n");
    m_out.flush();
    return 0;
}

// Reads and checks the exchange file before the calendar is opened, so a bad file leaves the store
// alone. Entries already known by TUID are updated, or with --copy added as new ones. The reader's
// notes go to standard error whether saving worked or not.
int CliBefehle::importieren(const Global& g, const QStringList& args)
{
    const Optionen o = Optionen::lesen(args, {}, {QStringLiteral("copy")});
    if (!o.fehler.isEmpty())
        return fehler(o.fehler);
    if (o.positionen.size() != 1)
        return fehler(QStringLiteral("Aufruf: tirsanel-cli import DATEI [--copy]"));
    const QString datei = o.positionen.first();
    // ExchangeFiles::artVon judges the path before the file is read.
    if (ExchangeFiles::artVon(datei) == ExchangeFiles::Art::Unbekannt)
        return fehler(QStringLiteral("Unbekannte Dateiart: ") + datei +
                      QStringLiteral(" (erwartet .tir6, .tir oder .ics)"));
    const AustauschDatei::Gelesen gelesen = ExchangeFiles::lesen(datei);
    if (!gelesen.ok())
        return fehler(gelesen.fehler);
    CliKalender k;
    if (!k.oeffnen(g.daten, g.programm))
        return fehler(k.fehler);
    if (!k.kalender->TermineLaden())
        return fehler(QStringLiteral("Die Termindatei ist beschädigt; es wurde nichts importiert."));
    ImportListe liste;
    liste.laden(gelesen.termine);
    const ImportListe::Ergebnis e =
        liste.importieren(*k.kalender, {},
                          o.werte.contains(QStringLiteral("copy")) ? ImportListe::Bekannte::AlsKopie
                                                                   : ImportListe::Bekannte::Aktualisieren);
    for (const QString& h : gelesen.hinweise)
        m_err << h << '\n';
    m_err.flush();
    if (!e.gespeichert)
        return fehler(QStringLiteral("Die Termine konnten nicht gespeichert werden."));
    // The CRLF breaks in the message become plain newlines for the terminal.
    m_out << ImportListe::meldung(e).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << '\n';
    m_out.flush();
    return 0;
}

// Takes a date, an optional time and the rest as text. The second argument counts as the time only
// if it parses as H:mm and more words follow, so "add 01.03.2025 9:30" makes an entry with the
// text "9:30" and no time.
int CliBefehle::add(const Global& g, const QStringList& args)
{
    if (args.size() < 2)
        return fehler(QStringLiteral("Aufruf: tirsanel-cli add TT.MM.JJJJ [HH:MM] TEXT"));
    const auto datum = datumLesen(args.at(0));
    if (!datum)
        return fehler(QStringLiteral("Ungültiges Datum: ") + args.at(0) +
                      QStringLiteral(" (erwartet TT.MM.JJJJ)"));
    // Holds at least one word, since two arguments were required.
    QStringList textTeile = args.mid(1);
    QTime zeit;
    const QTime moeglicheZeit = QTime::fromString(textTeile.first(), QStringLiteral("H:mm"));
    if (moeglicheZeit.isValid() && textTeile.size() > 1) {
        zeit = moeglicheZeit;
        textTeile.removeFirst();
    }
    // The words are joined with one space each, so "add 01.03.2025 Zahnarzt Termin" gives the text
    // "Zahnarzt Termin".
    const QString text = textTeile.join(u' ');
    if (text.trimmed().isEmpty())
        return fehler(QStringLiteral("Der Termin braucht einen Text."));

    CliKalender k;
    if (!k.oeffnen(g.daten, g.programm))
        return fehler(k.fehler);
    // The command line does not repair a damaged store on its own: that is decided in
    // the calendar, where the user sees what could be read.
    if (!k.kalender->TermineLaden()) {
        // fehler's status 1 is dropped; 2 tells a script that the store could not be read, not
        // that the call was wrong.
        fehler(QStringLiteral("Die Termindatei ist nicht vollständig lesbar; es wurde nichts eingetragen "
                              "und nichts verändert."));
        return 2;
    }

    auto termin = std::make_shared<TTermin>();
    termin->Typ = TerminTyp::Termin;
    termin->DatumZeit = zeit.isValid() ? toDateValue(*datum, zeit) : toDateValue(*datum);
    termin->Text = text;
    // The category comes from LBKat.Tag in the settings window section, with negative values
    // raised to 0. Without a settings file the entry keeps its default.
    if (k.settings)
        termin->k =
            qMax(0, k.settings->intValue(Kalender::EinstellungenFenster, QStringLiteral("LBKat.Tag"), 0));
    // The TUID is printed only after the entry was stored.
    if (!k.kalender->TerminHinzufuegen(termin))
        return fehler(QStringLiteral("Der Termin konnte nicht gespeichert werden."));
    m_out << termin->TUID << '\n';
    return 0;
}

// The live entry with this identity, or null with the reason in `grund`.
TerminPtr CliBefehle::terminSuchen(Kalender& kalender, const QString& tuid, QString& grund)
{
    // Several entries may share a TUID. The first live one is returned, and a deleted one only
    // changes the message.
    bool geloescht = false;
    for (const TerminPtr& t : kalender.termine()) {
        if (t->TUID != tuid)
            continue;
        if (t->del == 0)
            return t;
        geloescht = true;
    }
    grund = geloescht ? QStringLiteral("Der Termin ") + tuid + QStringLiteral(" ist gelöscht.")
                      : QStringLiteral("Es gibt keinen Termin mit der TUID ") + tuid +
                            QStringLiteral(" (siehe \"tirsanel-cli days\").");
    return nullptr;
}

// Checks every option before the store is opened. It then refuses what the entry's kind does not
// allow: a time only on a plain appointment, and no new date on a series. The changes go to the
// one entry, which is marked changed and written with the whole store.
int CliBefehle::edit(const Global& g, const QStringList& args)
{
    const Optionen o =
        Optionen::lesen(args, {QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("text")},
                        {QStringLiteral("no-time")});
    if (!o.fehler.isEmpty())
        return fehler(o.fehler);
    if (o.positionen.size() != 1)
        return fehler(QStringLiteral("Aufruf: tirsanel-cli edit TUID [--date TT.MM.JJJJ] [--time HH:MM | "
                                     "--no-time] [--text TEXT]"));
    const bool mitZeit = o.werte.contains(QStringLiteral("time"));
    const bool ohneZeit = o.werte.contains(QStringLiteral("no-time"));
    const bool mitText = o.werte.contains(QStringLiteral("text"));
    std::optional<QDate> datum;
    if (o.werte.contains(QStringLiteral("date"))) {
        datum = datumLesen(o.werte.value(QStringLiteral("date")));
        if (!datum)
            return fehler(QStringLiteral("Ungültiges Datum: ") + o.werte.value(QStringLiteral("date")) +
                          QStringLiteral(" (erwartet TT.MM.JJJJ)"));
    }
    QTime zeit;
    if (mitZeit) {
        zeit = QTime::fromString(o.werte.value(QStringLiteral("time")), QStringLiteral("H:mm"));
        if (!zeit.isValid())
            return fehler(QStringLiteral("Ungültige Uhrzeit: ") + o.werte.value(QStringLiteral("time")) +
                          QStringLiteral(" (erwartet HH:MM)"));
    }
    // Both options are parsed before this check, so an invalid --time is reported even together
    // with --no-time.
    if (mitZeit && ohneZeit)
        return fehler(QStringLiteral("--time und --no-time schließen einander aus."));
    const QString text = o.werte.value(QStringLiteral("text"));
    // An empty or all-space --text is refused; without --text the text stays.
    if (mitText && text.trimmed().isEmpty())
        return fehler(QStringLiteral("Der Termin braucht einen Text."));
    if (!datum && !mitZeit && !ohneZeit && !mitText)
        return fehler(QStringLiteral("Nichts zu ändern: --date, --time, --no-time oder --text angeben."));

    CliKalender k;
    if (!k.oeffnen(g.daten, g.programm))
        return fehler(k.fehler);
    if (!k.kalender->TermineLaden()) {
        fehler(QStringLiteral("Die Termindatei ist nicht vollständig lesbar; es wurde nichts geändert."));
        return 2;
    }
    QString grund;
    const TerminPtr termin = terminSuchen(*k.kalender, o.positionen.first(), grund);
    if (!termin)
        return fehler(grund);
    TTermin& t = *termin;
    // Checked on the found entry: "--time 10:00" on a yearly entry is refused and nothing changes.
    if ((mitZeit || ohneZeit) && t.Typ != TerminTyp::Termin)
        return fehler(QStringLiteral("Eine Uhrzeit haben nur einfache Termine; ") + t.TUID +
                      QStringLiteral(" ist keiner."));
    // A series accepts --text only.
    if (datum && t.Typ == TerminTyp::Serie)
        return fehler(QStringLiteral("Das Datum eines Serientermins wird im Kalender mit seiner Regel "
                                     "geändert; hier nur --text."));

    // The day shift is taken before DatumZeit changes, and the start keeps its time. A span from
    // 01.03.2025 to 05.03.2025 moved to 10.03.2025 has tage = 9 and ends on 14.03.2025.
    if (datum) {
        const qint64 tage = dateOf(t.DatumZeit).daysTo(*datum);
        t.DatumZeit = toDateValue(*datum, timeOf(t.DatumZeit));
        // A span moves as a whole, as the editor's two dates would.
        if (t.Typ == TerminTyp::Mehrtaegig || t.Typ == TerminTyp::Tagesfarbe)
            t.DatumZeitEnde = toDateValue(dateOf(t.DatumZeitEnde).addDays(tage));
    }
    // Applied after a date change, so --date with --time sets both; --no-time keeps only the date
    // part.
    if (mitZeit || ohneZeit)
        t.DatumZeit = mitZeit ? toDateValue(dateOf(t.DatumZeit), zeit) : toDateValue(dateOf(t.DatumZeit));
    if (mitText)
        t.Text = text;
    // Marks the entry as changed, so the next sync passes it on.
    t.changed();
    // Only spans reset the day layers; the rows are refilled for every kind before saving.
    if (t.Typ == TerminTyp::Mehrtaegig || t.Typ == TerminTyp::Tagesfarbe)
        k.kalender->tage().EbenenZuruecksetzen();
    k.kalender->CneuFuellen();
    // DataHasChanged is the save step; false means the change exists in memory only.
    if (!k.kalender->DataHasChanged())
        return fehler(QStringLiteral("Die Änderung konnte nicht gespeichert werden."));
    m_out << QStringLiteral("Geändert: ") << t.TUID << '\n';
    return 0;
}

// A series is deleted as a whole, since no day is given to pick one occurrence from.
int CliBefehle::loeschen(const Global& g, const QStringList& args)
{
    // Exactly one argument, and no option; "delete --help" was already answered in run.
    if (args.size() != 1 || args.first().startsWith(QStringLiteral("--")))
        return fehler(QStringLiteral("Aufruf: tirsanel-cli delete TUID"));
    CliKalender k;
    if (!k.oeffnen(g.daten, g.programm))
        return fehler(k.fehler);
    if (!k.kalender->TermineLaden()) {
        fehler(QStringLiteral("Die Termindatei ist nicht vollständig lesbar; es wurde nichts gelöscht."));
        return 2;
    }
    QString grund;
    const TerminPtr termin = terminSuchen(*k.kalender, args.first(), grund);
    if (!termin)
        return fehler(grund);
    // It stays in the list as a tombstone, so the sync passes the deletion on.
    termin->changed();
    termin->del = 1;
    if (termin->Typ == TerminTyp::Mehrtaegig || termin->Typ == TerminTyp::Tagesfarbe)
        k.kalender->tage().EbenenZuruecksetzen();
    k.kalender->CneuFuellen();
    if (!k.kalender->DataHasChanged())
        return fehler(QStringLiteral("Das Löschen konnte nicht gespeichert werden."));
    m_out << QStringLiteral("Gelöscht: ") << termin->TUID << '\n';
    return 0;
}

// Reads termine.dat directly and reports what it finds: unreadable content, skipped elements, each
// entry's terminBefunde, and TUIDs used more than once. Returns 0 when nothing was found or no
// file exists, otherwise 1. Stores that were kept aside are listed in every outcome except an open
// failure.
int CliBefehle::check(const Global& g, const QStringList& args)
{
    if (!args.isEmpty())
        return fehler(QStringLiteral("Unerwartetes Argument: ") + args.first());
    CliKalender k;
    if (!k.oeffnen(g.daten, g.programm))
        return fehler(k.fehler);
    // The path comes from the calendar's store, so --data decides which file is checked.
    const QString pfad = k.kalender->store().filePath();
    QFile datei(pfad);
    if (!datei.exists()) {
        m_out << QStringLiteral("Keine Termindatei vorhanden (") << QDir::toNativeSeparators(pfad)
              << QStringLiteral("): der Kalender ist leer.\n");
        beiseitegelegteNennen(k.kalender->datenordner());
        return 0;
    }
    if (!datei.open(QIODevice::ReadOnly)) {
        // errno is read at once, before another call can change it; ENOENT is passed to fileText
        // as 0.
        const int e = errno;
        return fehler(QStringLiteral("termine.dat kann nicht gelesen werden: ") +
                      SystemError::fileText(datei, e == ENOENT ? 0 : e));
    }
    // The calendar refuses such a store whole: it would start with an empty calendar.
    if (datei.size() > TerminStore::MaxBytes) {
        m_out << QStringLiteral("termine.dat hat Fehler:\n- ")
              << SystemError::tooLarge(datei.size(), TerminStore::MaxBytes)
              << QStringLiteral("; der Kalender liest sie nicht und zeigt keine Termine.\n");
        beiseitegelegteNennen(k.kalender->datenordner());
        return 1;
    }
    QByteArray bytes = datei.readAll();
    // A UTF-8 byte order mark is dropped before parsing.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    QStringList befunde;
    TerminParser::ParseResult r;
    // Fewer than three bytes, such as an empty file or "[]", are not parsed, and r keeps its
    // default values.
    if (bytes.size() >= 3)
        r = TerminParser::parseArray(bytes);
    if (!r.readable)
        befunde << QStringLiteral("nicht lesbar: ") + r.problem;
    if (r.skippedElements > 0)
        befunde << QString::number(r.skippedElements) +
                       QStringLiteral(" Element(e) übersprungen, die keine Termine sind");

    // Counts every parsed entry, deleted ones included, so a TUID that appears twice is reported
    // even when one copy is a tombstone.
    QHash<QString, int> uids;
    for (qsizetype i = 0; i < r.termine.size(); ++i) {
        const TTermin& t = *r.termine.at(i);
        // Entries are numbered from 1 in file order, e.g. "Eintrag 3 (TUID x): Ende vor dem
        // Anfang".
        const QString wer = QStringLiteral("Eintrag ") + QString::number(i + 1) + QStringLiteral(" (TUID ") +
                            t.TUID + QStringLiteral(")");
        for (const QString& b : terminBefunde(t))
            befunde << wer + QStringLiteral(": ") + b;
        ++uids[t.TUID];
    }
    // QHash order is unspecified, so duplicate TUIDs are listed in no fixed order.
    for (auto it = uids.cbegin(); it != uids.cend(); ++it) {
        if (it.value() > 1)
            befunde << QStringLiteral("TUID ") + it.key() + QStringLiteral(" kommt ") +
                           QString::number(it.value()) + QStringLiteral("-mal vor");
    }

    if (befunde.isEmpty()) {
        m_out << QStringLiteral("termine.dat ist in Ordnung: ") << r.termine.size()
              << QStringLiteral(" Einträge.\n");
    } else {
        m_out << QStringLiteral("termine.dat hat Fehler:\n");
        for (const QString& b : befunde)
            m_out << QStringLiteral("- ") << b << '\n';
    }
    beiseitegelegteNennen(k.kalender->datenordner());
    return befunde.isEmpty() ? 0 : 1;
}

// Earlier damaged stores that a save kept aside: the user may want to look into them.
void CliBefehle::beiseitegelegteNennen(const QString& datenordner)
{
    const QStringList dateien = TerminStore::beiseitegelegteDateien(datenordner);
    if (dateien.isEmpty())
        return;
    m_out << QStringLiteral("Aufbewahrte beschädigte Termindateien:\n");
    for (const QString& name : dateien)
        m_out << QStringLiteral("- ") << QDir::toNativeSeparators(datenordner + name) << '\n';
}

// Refuses a folder that already holds termine.dat, then creates the folder and runs the new-user
// setup. It writes the holiday settings, then saves the demo entries built for today and the demo
// notes.
int CliBefehle::demo(const Global& g, const QStringList& args)
{
    if (args.size() != 1)
        return fehler(QStringLiteral("Aufruf: tirsanel-cli demo ORDNER"));
    const QString ordner = mitTrenner(args.first());
    if (QFileInfo::exists(ordner + QStringLiteral("termine.dat")))
        return fehler(
            QStringLiteral("In ") + ordner +
            QStringLiteral(
                " liegen bereits Termine; der Beispielkalender wird nur in einem neuen Ordner angelegt."));
    if (!QDir().mkpath(ordner))
        return fehler(QStringLiteral("Datenverzeichnis ") + ordner +
                      QStringLiteral(" konnte nicht angelegt werden!"));

    // The same program folder rule as programmordner.
    const QString programm = g.programm.isEmpty() ? SystemPaths::programFolder() : mitTrenner(g.programm);
    {
        // The welcome is meant for a person starting the calendar, not for a script.
        auto* headless = dynamic_cast<HeadlessDialogs*>(&UserDialogs::instance());
        // The echo setting is saved and restored around the welcome, so later messages reach
        // standard error as before.
        const bool echo = headless && headless->echoToStderr;
        if (headless)
            headless->echoToStderr = false;
        UserDialogs::instance().tell(DataFolder::setupnewuser(programm, ordner));
        if (headless)
            headless->echoToStderr = echo;
    }

    // The settings file is created in the new folder; write failures are reported through the user
    // dialogs.
    SettingsStore settings(ordner + QStringLiteral("settings41.ini"));
    settings.setFailureReport(UserDialogs::teller());
    const QStringList laender = Kalender::laenderListe(ordner);
    const int land = laender.indexOf(QStringLiteral("Deutschland"));
    if (land > 0) {
        settings.setInt(Kalender::EinstellungenFenster, QStringLiteral("FeiertagLand.Tag"), land);
        const QStringList staaten = Feiertage::bundeslaender(ordner + QStringLiteral("Deutschland.hol"));
        settings.setInt(Kalender::EinstellungenFenster, QStringLiteral("FeiertagBundesland.Tag"),
                        staaten.indexOf(QStringLiteral("Sachsen")));
    }
    settings.setValue(Kalender::EinstellungenFenster, QStringLiteral("AndereSpezielleTageLabel.Hint"),
                      QStringLiteral("11111111"));
    settings.setValue(Kalender::EinstellungenFenster, QStringLiteral("AdditionalFT.Hint"), QString(64, u'1'));

    const QDate heute = Clock::instance().currentDate();
    const DemoKalender demo(heute);
    // Built directly on the demo folder and these settings, not through CliKalender.
    Kalender kalender(ordner, &settings);
    kalender.setRueckfragen({}, UserDialogs::teller());
    // The demo entries replace the list as a whole; the folder was checked to hold no termine.dat.
    kalender.termine() = demo.termine();
    if (!kalender.TermineSpeichern())
        return fehler(QStringLiteral("Die Beispieltermine konnten nicht gespeichert werden."));
    const auto notizen = demo.notizen();
    // Each note is saved on its own; a failure is told but stops neither the other notes nor the
    // success message.
    for (auto it = notizen.cbegin(); it != notizen.cend(); ++it)
        UserDialogs::instance().tell(
            kalender.seitendateien().saveNotiz(SideFiles::notizName(it.key()), it.value()));

    m_out << QStringLiteral("Beispielkalender angelegt in ") << ordner << '\n';
    return 0;
}

} // namespace tirsanel

namespace tirsanel {

// The given folder with a trailing separator, otherwise the program folder of SystemPaths.
QString CliBefehle::programmordner(const Global& g) const
{
    return g.programm.isEmpty() ? SystemPaths::programFolder() : mitTrenner(g.programm);
}

int CliBefehle::backup(const Global& g, const QStringList& args)
{
    if (args.size() != 1 || args.first().startsWith(QStringLiteral("--")))
        return fehler(QStringLiteral("Aufruf: tirsanel-cli backup DATEI"));
    CliKalender k;
    if (!k.oeffnen(g.daten, g.programm))
        return fehler(k.fehler);
    const QString ziel = QFileInfo(args.first()).absoluteFilePath();
    // A relative DATEI is resolved against the current directory; its folder must exist, and
    // Sicherung makes the archive.
    if (!QFileInfo(QFileInfo(ziel).absolutePath()).isDir())
        return fehler(QStringLiteral("Der Ordner ") +
                      QDir::toNativeSeparators(QFileInfo(ziel).absolutePath()) +
                      QStringLiteral(" existiert nicht."));
    const Sicherung::Ergebnis r = Sicherung::CreateBackup(k.kalender->datenordner(), ziel);
    if (!r.ok)
        return fehler(Sicherung::fehlerMeldung(ziel, r.fehler));
    // The size is rounded up to whole KB: 1 byte shows as 1 KB, 1024 as 1, 1025 as 2.
    m_out << QStringLiteral("Gesichert: ") << r.dateien << QStringLiteral(" Dateien in ")
          << QDir::toNativeSeparators(ziel) << QStringLiteral(" (") << (r.bytes + 1023) / 1024
          << QStringLiteral(" KB)\n");
    return 0;
}

// Reads the source first and lists its content, and goes on only with --yes. Before anything is
// replaced, Sicherung must name a folder for the backup of the current data; otherwise the command
// stops. Settings are taken only with --with-settings.
int CliBefehle::takeover(const Global& g, const QStringList& args)
{
    const Optionen o = Optionen::lesen(args, {}, {QStringLiteral("yes"), QStringLiteral("with-settings")});
    if (!o.fehler.isEmpty())
        return fehler(o.fehler);
    if (o.positionen.size() != 1)
        return fehler(QStringLiteral("Aufruf: tirsanel-cli takeover ARCHIV|ORDNER [--with-settings] --yes"));
    const QString quelle = o.positionen.first();
    if (!QFileInfo::exists(quelle))
        return fehler(QDir::toNativeSeparators(quelle) + QStringLiteral(" existiert nicht."));
    CliKalender k;
    if (!k.oeffnen(g.daten, g.programm))
        return fehler(k.fehler);

    Datenuebernahme uebernahme(k.kalender->datenordner());
    // A folder is read as a data folder, anything else as an archive.
    const Result gelesen = QFileInfo(quelle).isDir() ? uebernahme.DatenImVerzeichnisEinlesen(quelle)
                                                     : uebernahme.archivOeffnen(quelle);
    // The reading's message is told in every case, a success notice included.
    UserDialogs::instance().tell(gelesen);
    if (!gelesen)
        return fehler(QStringLiteral("Es wurde nichts übernommen."));
    for (const QString& zeile : uebernahme.inhalt())
        m_out << zeile << '\n';
    m_out.flush();
    // Without --yes, listing the content is all that happens, and the status is 1.
    if (!o.werte.contains(QStringLiteral("yes")))
        return fehler(QStringLiteral("Es wurde nichts übernommen; zum Übernehmen --yes angeben."));

    QString grund;
    // The only command here that reads the settings model, through einstellungen.
    const std::optional<QString> ordner = Sicherung::vorUebernahmeOrdner(
        k.einstellungen(), k.kalender->datenordner(), programmordner(g), &grund);
    if (!ordner)
        return fehler(grund + QStringLiteral("; es wurde nichts übernommen."));
    const Datenuebernahme::Ergebnis r =
        uebernahme.uebernehmen(o.werte.contains(QStringLiteral("with-settings")), *ordner);
    UserDialogs::instance().tell(r.fehler);
    // kopiert tells a partial takeover from none: some files may already have been replaced.
    if (!r.vollstaendig)
        return fehler(r.kopiert ? QStringLiteral("Die Daten wurden nur zum Teil übernommen.")
                                : QStringLiteral("Es wurde nichts übernommen."));
    m_out << QStringLiteral("Übernommen: ") << r.dateien.join(QStringLiteral(", ")) << '\n'
          << QStringLiteral("Die bisherigen Daten wurden vorher gesichert in: ")
          << QDir::toNativeSeparators(r.sicherung) << '\n';
    return 0;
}

// Needs --yes before anything is opened. The store must load completely, and a folder already
// taken over is refused unless --again is given.
int CliBefehle::migrate(const Global& g, const QStringList& args)
{
    const Optionen o = Optionen::lesen(args, {}, {QStringLiteral("yes"), QStringLiteral("again")});
    if (!o.fehler.isEmpty())
        return fehler(o.fehler);
    if (o.positionen.size() != 1)
        return fehler(QStringLiteral("Aufruf: tirsanel-cli migrate ORDNER --yes [--again]"));
    const QString quelle = o.positionen.first();
    if (!QFileInfo(quelle).isDir())
        return fehler(QStringLiteral("Der Ordner ") + QDir::toNativeSeparators(quelle) +
                      QStringLiteral(" existiert nicht."));
    if (!o.werte.contains(QStringLiteral("yes")))
        return fehler(
            QStringLiteral("Es wurde nichts übernommen; zum Übernehmen ohne Rückfragen --yes angeben."));
    CliKalender k;
    if (!k.oeffnen(g.daten, g.programm))
        return fehler(k.fehler);
    if (!k.kalender->TermineLaden()) {
        fehler(QStringLiteral("Die Termindatei ist nicht vollständig lesbar; es wurde nichts übernommen."));
        return 2;
    }
    // Everything after the last full stop of Migration::nochmalFrage is dropped, and the hint for
    // --again is appended.
    if (const auto frueher = Migration::fruehereUebernahme(k.kalender->datenordner(), mitTrenner(quelle));
        frueher && !o.werte.contains(QStringLiteral("again")))
        return fehler(
            Migration::nochmalFrage(*frueher).section(u'.', 0, -2) +
            QStringLiteral(". Es wurde nichts übernommen; für eine zweite Übernahme --again angeben."));
    // Without a question of its own every step is taken; --yes stands for the answers.
    Migration::Umgebung umgebung;
    umgebung.programmordner = programmordner(g);
    umgebung.melden = UserDialogs::teller();
    Migration migration(*k.kalender, umgebung);
    const bool ok = migration.ausfuehren(mitTrenner(quelle));
    // The backup path is printed whenever a backup was made, even when the migration then fails.
    if (!migration.sicherung().isEmpty())
        m_out << QStringLiteral("Die bisherigen Daten wurden vorher gesichert in: ")
              << QDir::toNativeSeparators(migration.sicherung()) << '\n';
    if (!ok)
        return fehler(QStringLiteral("Die Datenübernahme wurde nicht vollständig ausgeführt."));
    // Counts the whole list after the migration, deleted entries included.
    m_out << QStringLiteral("Termine jetzt insgesamt: ") << k.kalender->termine().size() << '\n';
    return 0;
}

// Created on first use and shared by every sync, CalDAV and subscription run of this object.
std::shared_ptr<KeyringBackend> CliBefehle::keyring()
{
    if (!m_keyring)
        m_keyring = std::make_shared<QtKeychainBackend>();
    return m_keyring;
}

int CliBefehle::sync(const Global& g, const QStringList& args)
{
    CliKalender k;
    if (!k.oeffnen(g.daten, g.programm))
        return fehler(k.fehler);
    // k.settings is null when no settings file exists yet.
    return CliSync(m_out, m_err, keyring()).synchronisieren(*k.kalender, k.settings.get(), args);
}

int CliBefehle::abonnements(const Global& g, const QString& befehl, const QStringList& args)
{
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        m_out << CliSubscriptions::befehle().value(befehl);
        return 0;
    }
    CliKalender k;
    if (!k.oeffnen(g.daten, g.programm))
        return fehler(k.fehler);
    return CliSubscriptions(m_out, m_err, keyring()).run(befehl, *k.kalender, k.settings.get(), args);
}

int CliBefehle::syncRekey(const Global& g, const QStringList& args)
{
    CliKalender k;
    if (!k.oeffnen(g.daten, g.programm))
        return fehler(k.fehler);
    QTextStream standardEingabe(stdin);
    return CliSync(m_out, m_err, keyring())
        .neuVerschluesseln(*k.kalender, k.settings.get(), m_eingabe ? *m_eingabe : standardEingabe, args);
}

int CliBefehle::syncSetup(const Global& g, const QStringList& args)
{
    CliKalender k;
    if (!k.oeffnen(g.daten, g.programm))
        return fehler(k.fehler);
    // The set-up may be the first thing stored in a new data folder.
    SettingsStore settings(k.settingsDatei);
    settings.setFailureReport(UserDialogs::teller());
    QTextStream standardEingabe(stdin);
    // The passwords are read from m_eingabe when it is set, otherwise from standard input.
    return CliSync(m_out, m_err, keyring())
        .einrichten(settings, m_eingabe ? *m_eingabe : standardEingabe, args);
}

} // namespace tirsanel
