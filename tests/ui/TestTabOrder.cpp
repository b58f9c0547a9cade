// Keyboard users in every window of the calendar: the window opens with the focus on the
// control one works in, Tab visits the controls in the order they are seen, each once, with a
// name a screen reader can say, and comes back to where it started; Shift+Tab goes the same
// way back. No control keeps the keyboard inside it.
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "support/ProgrammFixture.h"
#include "support/TestSupport.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/main/CalendarProgram.h"
#include "ui/main/DayList.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/SettingsWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;
using namespace Qt::StringLiterals;

namespace {

const QDate kHeute(2026, 12, 13);

// What a screen reader says for the focused control: its accessible name, or the class in
// angle brackets when it has none.
QString ansage(QWidget* w)
{
    if (!w)
        return QStringLiteral("<kein Fokus>");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    const QString name = iface ? iface->text(QAccessible::Name).trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("<%1>").arg(QString::fromLatin1(w->metaObject()->className()))
                          : name;
}

// The focus stops from `start` on, pressing Tab (or Shift+Tab) until the focus is back at
// `start`, at most `grenze` times. The last stop is `start` itself when the round closes.
// A date or time field takes Tab for its parts first (day, month, year): a few presses in
// the same field are one stop; more would hold the keyboard there.
QList<QWidget*> runde(QWidget* start, bool rueckwaerts, int grenze = 120)
{
    QList<QWidget*> stopps;
    QWidget* w = start;
    int imFeld = 0;
    for (int i = 0; i < grenze; ++i) {
        if (rueckwaerts)
            QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(w, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* naechster = QApplication::focusWidget();
        if (naechster && naechster == w && ++imFeld < 4)
            continue;
        imFeld = 0;
        stopps.append(naechster);
        if (!naechster || naechster == w || naechster == start || naechster->window() != start->window())
            break;
        w = naechster;
    }
    return stopps;
}

// The controls of `fenster` a keyboard user must be able to reach with Tab: shown, enabled,
// taking the focus by Tab, and not only standing in for another control.
QList<QWidget*> erreichbar(QWidget* fenster)
{
    QList<QWidget*> liste;
    for (QWidget* w : fenster->findChildren<QWidget*>()) {
        if (w->isVisibleTo(fenster) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy() && w->window() == fenster)
            liste.append(w);
    }
    return liste;
}

QStringList ansagen(const QList<QWidget*>& widgets)
{
    QStringList namen;
    for (QWidget* w : widgets)
        namen.append(ansage(w));
    return namen;
}

} // namespace

class TestTabOrder : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ProgrammFixture> m_fixture;
    CalendarProgram* m_programm = nullptr;

    QWidget* zeigen(WindowId id, int seite)
    {
        QWidget* fenster = m_programm->windows().window(id);
        if (!fenster)
            return nullptr;
        if (seite >= 0) {
            auto* einstellungen = qobject_cast<SettingsWindow*>(fenster);
            if (!einstellungen)
                return nullptr;
            einstellungen->seiten()->setCurrentIndex(seite);
        }
        fenster->show();
        fenster->raise();
        fenster->activateWindow();
        QApplication::setActiveWindow(fenster);
        if (!QTest::qWaitForWindowActive(fenster))
            return nullptr;
        return fenster;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Accessibility::install();
        m_fixture = std::make_unique<test::ProgrammFixture>(QDateTime(kHeute, QTime(10, 0)));
        m_programm = &m_fixture->programm();
        QVERIFY(m_fixture->starten());
    }

    void cleanupTestCase()
    {
        m_programm = nullptr;
        m_fixture.reset();
    }

    // Started, the calendar has the keyboard in the day list, not on a tab or a button.
    void startsInTheDayList()
    {
        MainWindow& haupt = m_programm->mainWindow();
        haupt.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&haupt));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<DayList*>(QApplication::focusWidget()), 5000);
    }

    // Each window's round from the control it opens with, in the order the controls are seen:
    // top to bottom, left to right, the buttons at the foot last; a window with tabs starts
    // its round at the tabs. The last stop is the start again.
    void roundTrip_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("seite");
        QTest::addColumn<QStringList>("erwartet");
        struct Runde
        {
            const char* zeile;
            WindowId id;
            int seite;
            QString stopps;
        };
        const Runde runden[] =
            {
                {"Hauptfenster", WindowId::Main, -1,
                 u"-Alle- | Erledigte Aufgaben | Legt eine neue Aufgabe an | Offene Aufgaben | Drucken | To-do-Liste | Normale Termine | Kategorie 1: Rot | Kategorie 2: Grün | Kategorie 3: Blau | Kategorie 4: Gelb | Weitere Kategorien | Serie | Jährl. | Mehrt. | Wecker | Eieruhr | Im-/Export | Synchronisieren | Jahr | Heute | Gehe zu... | Einstellungen | Hilfe | Info | Kalender | Monatsleiste | Kalender"_s},
                {"Info", WindowId::Info, -1,
                 u"Tirsanel-Startseite im Browser | Bezahlen (Startseite im Browser) | OK"_s},
                {"Gehe zu", WindowId::GoTo, -1, u"Ok | Abbrechen | Datum"_s},
                {"Im-/Export", WindowId::ImportExport, -1,
                 u"Termine zum Exportieren | *.tir6 speichern | *.tir6 laden | Importieren | Mehr... | Export"_s},
                {"Hilfe", WindowId::Help, -1, u"Hilfetext | Hilfe"_s},
                {"Tagesnotiz", WindowId::DayNote, -1,
                 u"Löschen | Drucken | Abbrechen | Ok | Notizen zum Tag"_s},
                {"Drucken", WindowId::Print, -1,
                 u"Montag - Freitag ohne Hintergrundfarben | Samstag und Sonntag ohne Hintergrundfarben | Graustufen | Weiter | Abbrechen | Monate nebeneinander"_s},
                {"Eieruhr", WindowId::EggTimer, -1,
                 u"um | Startet den Timer gemäß der Minutenanzahl oder Uhrzeit - je nachdem, was zuletzt den Eingabefokus hatte. | Ok | in"_s},
                {"Datenübernahme", WindowId::BackupContent, -1,
                 u"Daten in einem Tirsanel-Verzeichnis suchen*... | Gefundene Daten | Schließen | Inhalt der gewählten Daten | Eine Tirsanel-Datensicherung (ZIP) öffnen..."_s},
                {"Suchen", WindowId::Search, -1,
                 u"Groß/Kleinschreibung beachten | Termine | Mehrtägige Termine | Jährliche Termine | Serientermine | Feiertage | Tagesnotizen | OK | Abbrechen | Suchergebnisse | Suchen nach..."_s},
                {"Termineditor", WindowId::EntryEditor, -1,
                 u"Termin | mit Checkbox 'erledigt' [Strg.+Leertaste] | erledigt | Keine Kategorie | Datei / Internetlink | Laden... | OK | Abbrechen | Datum | Uhrzeit"_s},
                {"Jahresübersicht", WindowId::YearOverview, -1,
                 u"Tirsanel Jahresübersicht (mit dem Mausrad oder mit den Pfeiltasten links/rechts scrollen)"_s},
                {"Einstellungen: Darstellung", WindowId::Settings, 0,
                 u"wenig und schnell | Erledigte Termine in grau | Erledigte Termine durchstreichen | ggf. Schriftfarbe anpassen | Tagesnummer anzeigen | Kalenderwochen anzeigen | Jahreszahlen anzeigen | Monatsnamen anzeigen | Heute als | Ok | Darstellung"_s},
                {"Einstellungen: Start & Ende", WindowId::Settings, 1,
                 u"Autostart aktivieren | minimiert starten | minimieren falls keine Termine vorliegen | beenden falls keine Termine vorliegen | bei Maus am | linken | beim Beenden nur minimieren | Sound falls Termin | Meldung falls Termin | Sprechblase falls Termin | nur einmal pro Tag die Termine anzeigen. | Termine | Ok | Start & Ende"_s},
                {"Einstellungen: Desktophintergrund", WindowId::Settings, 2,
                 u"Vorlage ändern... | Vorschau | Aktivieren | x | y | B | Deckungskraft (%) | mit Verlauf in x-Richtung | mit V. in y-Richtung | Anzahl der anzuzeigenden Tage | Heute als | Notizen | x | y | B | Aufgaben | x | y | B | Listen | Aufgabenlisten pro Zeile | y-Abstand der Aufgabenlisten | aktuellen Kalender auf dem HG-Bild belassen | Ok | Als Desktophintergrund"_s},
                {"Einstellungen: Feiertage", WindowId::Settings, 3,
                 u"Deutschland | Baden-Württemberg | Andere spezielle Tage | alle | keine | Zusätzliche Termine | alle | keine | Ok | Feiertage & Co."_s},
                {"Einstellungen: Wecker", WindowId::Settings, 4,
                 u"Der Wecker (im Hauptfenster aktivierbar) kann Sie an heutige Termine mit einer Meldung erinnern. Dazu muss der Termin mit einer Uhrzeit beginnen - z.B. \"09:45 Uni\". | zum genauen Terminzeitpunkt auch erinnern | akustische Erinnerung auch über PC-Speaker | minütlich klingeln bis Meldung weggeklickt wird | \"Später erinnern\" nach | normale Termine | Termine der ersten Kategorie | Termine der zweiten Kategorie | Termine der dritten Kategorie | Termine der vierten Kategorie | Serie | Ok | Wecker"_s},
                {"Einstellungen: Synchronisation", WindowId::Settings, 5,
                 u"Neues Konto anlegen | Server | Zugriffsschlüssel des Kontos | Automatische Internet-Synchronisation für gleichzeitige Benutzung aktivieren | Verschlüsselte Übertragung HTTPS nutzen (empfohlen!) | Benutzername | Benutzerpasswort | setzen | Datenverschlüsselungspasswort | setzen | Passwort ändern und neu verschlüsseln ... | OnlineHilfe | Konto verwalten | Seite \"Neues Konto anlegen\" | Seite \"Konto verwalten\" | Ok | Synchronisation"_s},
                {"Einstellungen: Wartung", WindowId::Settings, 6,
                 u"Ordner der Daten- und Einstellungsdateien (F6) | Öffnet den Ordner, in dem die Daten und Einstellungen von Tirsanel sind. | Programmverzeichnis (Strg.+F6) | Öffnet den Ordner, in dem die Programmdateien von Tirsanel sind. | Als ZIP-Archiv sichern... | Wiederherstellen... | Daten aus Tirsanel 5 übernehmen | Termine, die älter als | Löschen | Löschen | aktivieren: | Alle | Sicherungsordner | Ändern | Öffnet den Sicherungsordner. | Ok | Wartung"_s},
                {"Einstellungen: Kategorien", WindowId::Settings, 7,
                 u"Liste der Kategorien | hinzufügen | löschen | Farbe ändern | Titel ändern | nach oben | nach unten | Als Standard für neue Termine setzen | Standard zurücksetzen | Änderungen übernehmen | Ok | Kategorien"_s},
                {"Einstellungen: Debug", WindowId::Settings, 8,
                 u"LogServer (Kommunikation mit dem Server aufzeichnen (für die Fehlersuche) | Letzte Server-Antwort | Proxy aktivieren | Proxy-Server | Proxy-Port | Proxy-Benutzername | Proxy-Passwort | Synchronisations-Informationen für alle Termine und Aufgaben zurücksetzen. | Ok | Debug"_s},
            };
        for (const Runde& r : runden)
            QTest::newRow(r.zeile) << int(r.id) << r.seite << r.stopps.split(QStringLiteral(" | "));
    }

    void roundTrip()
    {
        QFETCH(int, id);
        QFETCH(int, seite);
        QFETCH(QStringList, erwartet);
        QWidget* fenster = zeigen(WindowId(id), seite);
        QVERIFY(fenster);
        QWidget* start = QApplication::focusWidget();
        QVERIFY2(start && start->window() == fenster, "the window opens without a focused control");

        const QList<QWidget*> vor = runde(start, false);
        const QStringList namen = ansagen(vor);
        qInfo().noquote() << QStringLiteral("%1 ab »%2«: %3")
                                 .arg(fenster->windowTitle(), ansage(start),
                                      namen.join(QStringLiteral(" | ")));
        QVERIFY2(!vor.isEmpty() && vor.last() == start, qPrintable(namen.join(u'\n')));
        for (QWidget* w : vor)
            QVERIFY2(vor.count(w) == 1, qPrintable(ansage(w) + QStringLiteral(" zweimal")));
        for (const QString& n : namen)
            QVERIFY2(!n.startsWith(u'<'), qPrintable(n + QStringLiteral(" ohne Namen")));
        QStringList ausgelassen;
        for (QWidget* w : erreichbar(fenster)) {
            if (!vor.contains(w))
                ausgelassen.append(ansage(w));
        }
        QVERIFY2(ausgelassen.isEmpty(),
                 qPrintable(QStringLiteral("nicht erreicht: ") + ausgelassen.join(u'|')));

        // Shift+Tab: the same stops the other way round.
        QList<QWidget*> zurueck = runde(start, true);
        QList<QWidget*> umgekehrt(vor.crbegin() + 1, vor.crend());
        umgekehrt.append(start);
        QCOMPARE(ansagen(zurueck), ansagen(umgekehrt));

        QCOMPARE(namen, erwartet);
        fenster->hide();
    }
};

QTEST_MAIN(TestTabOrder)
#include "TestTabOrder.moc"
