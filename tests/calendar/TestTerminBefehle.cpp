/*
 * Exercises the command layer that creates, edits, deletes, moves, duplicates, exports and cleans
 * up calendar entries, with a ScriptedEditor standing in for both the entry editor and the message
 * boxes. The scripted editor records each form it shows and every question and message, and it
 * answers from lists the test fills in beforehand. init() builds a fresh fixture, editor and
 * command object for every test, and cleanup() destroys them in reverse order, commands first,
 * since they were built on the calendar and the editor. Most tests end with gespeichert(), which
 * requires the store file to equal the serialised in-memory list byte for byte. Entries built with
 * termin() carry Rev 7, so a test can tell whether a change reset it to 0.
 */
#include "calendar/Kalender.h"
#include "calendar/TerminBefehle.h"
#include "model/TerminStore.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace tirsanel;

namespace {

// Stands in for the editor dialog: keeps its values between uses like the real one,
// and lets each test play the user.
class ScriptedEditor : public TerminEditor
{
public:
    // The form values outlive each ausfuehren(), as the real dialog's do, so a test can plant
    // left-over values and check which ones the command resets.
    TerminFormWerte aktuell;
    // Size of the category selector; a default at or above it is not applied, as the "Standard zu
    // gross" row and the category-9 test show.
    int anzahl = 6; // "Keine Kategorie" + five categories
    // Reported by mitCheckboxGespeichert() and refreshed from t_checkable after every use, so the
    // checkbox state left by the last OK or cancel carries into the next new entry.
    bool checkboxTag = false;
    // Runs after the snapshot and works on the live values; when it is unset, the dialog answers
    // OK with the values unchanged.
    std::function<bool(TerminFormWerte&)> benutzer; // changes the values, answers OK/cancel
    // Copies taken before the user script runs, so they hold exactly what the command filled in.
    QList<TerminFormWerte> gezeigt;                 // the values as each use showed them
    std::optional<qint32> farbAntwort;              // colour the user confirms, none = cancel
    // Each colour the command offered as preset, in call order, recorded even when the user
    // cancels.
    QList<qint32> farbVorgaben;

    TerminFormWerte werte() const override { return aktuell; }
    void setWerte(const TerminFormWerte& w) override { aktuell = w; }
    int kategorieAnzahl() const override { return anzahl; }
    bool mitCheckboxGespeichert() const override { return checkboxTag; }

    // The order matters: the start-time rule runs first, then the snapshot, then the user's edits,
    // and last the checkbox memory, which therefore reflects the values after editing.
    bool ausfuehren() override
    {
        // As the real dialog: a new appointment without text starts at 00:00.
        if (aktuell.seite == EditorSeite::Termin && aktuell.t_text.isEmpty())
            aktuell.t_time = QTime(0, 0);
        gezeigt.append(aktuell);
        const bool ok = benutzer ? benutzer(aktuell) : true;
        checkboxTag = aktuell.t_checkable;
        return ok;
    }

    // On cancel, farbe keeps the caller's value and false comes back; otherwise the scripted
    // colour overwrites it.
    bool farbeWaehlen(qint32& farbe) override
    {
        farbVorgaben.append(farbe);
        if (!farbAntwort)
            return false;
        farbe = *farbAntwort;
        return true;
    }

    // The questions and messages of the commands, recorded and answered from a script
    // as the boxes of the window would be.
    using A = UserDialogs::Answer;
    // Texts of every melden() call, flattened in call order.
    QStringList messages;
    // One shared record of text prompts and of the questions from fragen() and bestaetigen(), in
    // call order, so a test sees the full sequence of dialogs.
    QStringList questions;
    // Titles and offered buttons of each bestaetigen() call; the buttons are translated to
    // UserDialogs::Answer so they compare directly with the scripted answers.
    QStringList confirmTitles;
    QList<QList<A>> confirmButtons;
    QList<A> scriptedAnswers;  // taken from the front; empty means "Ja"
    QStringList scriptedTexts; // answers to textAbfragen; empty means cancel

    // The title argument is ignored and only the prompt is recorded; with no scripted text left,
    // the prompt counts as cancelled.
    bool textAbfragen(const QString&, const QString& prompt, QString& text) override
    {
        questions.append(prompt);
        if (scriptedTexts.isEmpty())
            return false;
        text = scriptedTexts.takeFirst();
        return true;
    }
    // Only a scripted Yes, or an empty script, answers true; No, All and Cancel all give false.
    bool fragen(const QString& frage) override { return antwort(frage) == A::Yes; }
    // The scripted answer is returned even when its button was not offered, which lets
    // loeschenSerie answer No to a box that shows only Yes, Cancel and All.
    Antwort bestaetigen(const QString& titel, const QString& frage, const QList<Antwort>& knoepfe) override
    {
        confirmTitles.append(titel);
        QList<A> buttons;
        for (const Antwort k : knoepfe)
            buttons.append(k == Antwort::Ja     ? A::Yes
                           : k == Antwort::Nein ? A::No
                           : k == Antwort::Alle ? A::All
                                                : A::Cancel);
        confirmButtons.append(buttons);
        // Cancel falls through and ends as Abbrechen.
        switch (antwort(frage)) {
        case A::Yes:
            return Antwort::Ja;
        case A::No:
            return Antwort::Nein;
        case A::All:
            return Antwort::Alle;
        case A::Cancel:
            break;
        }
        return Antwort::Abbrechen;
    }
    // All texts of a Result are appended, so one message may add several lines.
    void melden(const Result& meldung) override { messages.append(meldung.texts()); }

private:
    // Logs the question before taking the next scripted answer from the front, so answered and
    // defaulted questions are recorded alike.
    A antwort(const QString& frage)
    {
        questions.append(frage);
        return scriptedAnswers.isEmpty() ? A::Yes : scriptedAnswers.takeFirst();
    }
};

// Monday 3 March 2025 is the fixture's today and the current day after init(); as a stored date it
// is day 45719.
const QDate kHeute(2025, 3, 3); // Monday

// Builds the entry through the shared test helper; Rev 7 stands for an already synchronised entry,
// so tests can see a change reset it to 0 and a refused change leave it.
TerminPtr termin(quint8 typ, const QDate& tag, const QString& text, const QTime& zeit = QTime(0, 0))
{
    TerminPtr t = test::eintrag(typ, tag, text, zeit);
    t->Rev = 7; // synchronised; a change must set it back to 0
    return t;
}

} // namespace

class TestTerminBefehle : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::KalenderFixture> m_f;
    std::unique_ptr<ScriptedEditor> m_editor;
    std::unique_ptr<TerminBefehle> m_befehle;

    // Path of the entry store inside the fixture folder; some tests replace it with a directory to
    // make saving fail.
    QString datei() const { return m_f->pfad(QStringLiteral("termine.dat")); }
    QByteArray aufPlatte() const { return test::readAll(datei()); }
    ScriptedEditor& dialoge() { return *m_editor; }
    Kalender& kalender() { return m_f->kalender; }
    TerminListe& liste() { return kalender().termine(); }

    // Puts entries into the calendar and onto the disk, as after loading.
    void vorhanden(const QList<TerminPtr>& termine)
    {
        // Mirrors a load: the entries go into the list, the day cache is rebuilt from it, and the
        // list is saved so that the disk holds the same state before the command runs.
        for (const TerminPtr& t : termine)
            liste().append(t);
        kalender().tage().setTermine(liste());
        QVERIFY(kalender().TermineSpeichern());
    }

    // The selection index is a position in the day's own list; it is set on the day object before
    // the day is handed to the commands.
    void tagWaehlen(const QDate& tag, int auswahl)
    {
        TagPtr t = kalender().GetTag(tag);
        t->selectedTermin = auswahl;
        m_befehle->setAktuellerTag(t);
    }

    // Memory and disk agree: the file holds exactly the entry list.
    void gespeichert() { QCOMPARE(aufPlatte(), TerminStore::serialize(liste())); }

private Q_SLOTS:
    // The fixture starts at 10:00 on kHeute, and the commands start with today as their current
    // day.
    void init()
    {
        m_f = std::make_unique<test::KalenderFixture>(QDateTime(kHeute, QTime(10, 0)));
        m_editor = std::make_unique<ScriptedEditor>();
        m_befehle = std::make_unique<TerminBefehle>(kalender(), *m_editor);
        m_befehle->setAktuellerTag(kalender().GetTag(kHeute));
    }

    // Destroyed in reverse order of creation, so the command object never outlives the editor and
    // calendar it was built on.
    void cleanup()
    {
        m_befehle.reset();
        m_editor.reset();
        m_f.reset();
    }

    // --- new appointment ---------------------------------------------------------

    void neuerTerminSchreibtGenauDieseBytes()
    {
        // The scripted user sets 20:00, types "Party" and presses OK.
        m_editor->benutzer = [](TerminFormWerte& w) {
            w.t_time = QTime(20, 0);
            w.t_text = QStringLiteral("Party");
            return true;
        };
        const TerminPtr t = m_befehle->NeuenTermin1Click();
        QVERIFY(t);
        QCOMPARE(m_editor->gezeigt.size(), 1);
        QCOMPARE(m_editor->gezeigt[0].titel, QStringLiteral("Neuen Termin anlegen..."));
        QCOMPARE(m_editor->gezeigt[0].seite, EditorSeite::Termin);
        QCOMPARE(m_editor->gezeigt[0].T_date, kHeute);

        // Exact store bytes: a UTF-8 byte-order mark, a one-element JSON array and CRLF. Datum
        // 45719.8333333333 is day 45719 (3 March) plus 20/24 for 20:00; TS 45719.375 is the same
        // day plus 9 hours; Rev 0 marks the new entry as not yet synchronised. The TUID is taken
        // from the created entry.
        const QByteArray erwartet =
            "\xEF\xBB\xBF[{\"Typ\":0,\"Datum\":45719.8333333333,\"checked\":0,\"checkable\":0,"
            "\"Termin\":\"50006100720074007900\",\"TUID\":\"" +
            t->TUID.toLatin1() + "\",\"TS\":45719.375,\"Rev\":0}]\r\n";
        QCOMPARE(aufPlatte(), erwartet);
        // The new entry appears in the current day's list, and afterwards no entry of that day is
        // selected.
        QCOMPARE(m_befehle->aktuellerTag()->termine.size(), 1);
        QCOMPARE(m_befehle->aktuellerTag()->selectedTermin, -1);
    }

    void neuerTerminVerworfen_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::newRow("abgebrochen") << false << QStringLiteral("Party");
        QTest::newRow("leerer Text") << true << QString();
    }

    // Cancel and an OK with empty text both discard the entry: no list entry, no store file and no
    // message.
    void neuerTerminVerworfen()
    {
        QFETCH(bool, ok);
        QFETCH(QString, text);
        m_editor->benutzer = [&](TerminFormWerte& w) {
            w.t_text = text;
            return ok;
        };
        QVERIFY(!m_befehle->NeuenTermin1Click());
        QVERIFY(liste().isEmpty());
        QVERIFY(!QFileInfo::exists(datei()));
        QVERIFY(dialoge().messages.isEmpty());
    }

    void neuerTerminVorgaben_data()
    {
        QTest::addColumn<int>("standard");
        QTest::addColumn<int>("vorherigeAuswahl");
        QTest::addColumn<bool>("checkboxTag");
        QTest::addColumn<int>("erwarteteKategorie");
        // A default inside the selector wins over the previous selection, and a default of 0 wins
        // too, selecting index 0, the "Keine Kategorie" slot.
        QTest::newRow("Standardkategorie") << 3 << 1 << false << 3;
        QTest::newRow("ohne Standard") << 0 << 4 << true << 0;
        // A default beyond the selector keeps its previous selection, and OK writes that.
        QTest::newRow("Standard zu gross") << 7 << 2 << true << 2;
    }

    void neuerTerminVorgaben()
    {
        QFETCH(int, standard);
        QFETCH(int, vorherigeAuswahl);
        QFETCH(bool, checkboxTag);
        QFETCH(int, erwarteteKategorie);
        m_befehle->setStandardKategorie(standard);
        m_editor->aktuell.kategorie = vorherigeAuswahl;
        // The remembered checkbox state shows up as t_checkable in the new form and as the stored
        // checkable flag.
        m_editor->checkboxTag = checkboxTag;
        m_editor->benutzer = [](TerminFormWerte& w) {
            w.t_text = QStringLiteral("x");
            return true;
        };
        const TerminPtr t = m_befehle->NeuenTermin1Click();
        QVERIFY(t);
        QCOMPARE(m_editor->gezeigt[0].t_checkable, checkboxTag);
        QCOMPARE(t->checkable, checkboxTag);
        QCOMPARE(t->k, erwarteteKategorie);
        gespeichert();
    }

    void neuerTerminMitMehrerenZeilenWirdMehrtaegig()
    {
        // The marked days come unsorted and include 8 March besides the run from 3 to 5 March; the
        // entry still spans 3 to 5 March only.
        m_befehle->setMarkierteTage(
            {QDate(2025, 3, 8), QDate(2025, 3, 4), QDate(2025, 3, 3), QDate(2025, 3, 5)});
        // The colour 255 confirmed in the picker becomes TFcolor of the new entry.
        m_editor->farbAntwort = 255;
        m_editor->benutzer = [](TerminFormWerte& w) {
            w.mt_text = QStringLiteral("Urlaub");
            return true;
        };
        const TerminPtr t = m_befehle->NeuenTermin1Click();
        QVERIFY(t);
        QCOMPARE(t->Typ, TerminTyp::Mehrtaegig);
        QCOMPARE(dateOf(t->DatumZeit), QDate(2025, 3, 3));
        QCOMPARE(dateOf(t->DatumZeitEnde), QDate(2025, 3, 5));
        QCOMPARE(t->TFcolor, 255);
        QCOMPARE(m_editor->gezeigt[0].label19, QStringLiteral("Mehrtägiger Termin"));
        QCOMPARE(m_editor->gezeigt[0].seite, EditorSeite::Mehrtaegig);
        gespeichert();
    }

    void mehrtaegigBrauchtZweiZeilen_data()
    {
        QTest::addColumn<QList<QDate>>("markiert");
        QTest::addColumn<bool>("tagesfarbe");
        QTest::addColumn<bool>("angelegt");
        // A multi-day entry needs at least two marked days, and a single marked day gives a
        // message and no editor; a day colour is created from one marked day or none and then
        // covers only the current day.
        QTest::newRow("mehrtägig, eine Zeile") << QList<QDate>{kHeute} << false << false;
        QTest::newRow("Tagesfarbe, eine Zeile") << QList<QDate>{kHeute} << true << true;
        QTest::newRow("Tagesfarbe, keine Zeile") << QList<QDate>{} << true << true;
    }

    void mehrtaegigBrauchtZweiZeilen()
    {
        QFETCH(QList<QDate>, markiert);
        QFETCH(bool, tagesfarbe);
        QFETCH(bool, angelegt);
        m_befehle->setMarkierteTage(markiert);
        m_editor->benutzer = [](TerminFormWerte& w) {
            w.mt_text = QStringLiteral("Farbe");
            return true;
        };
        const TerminPtr t =
            tagesfarbe ? m_befehle->DayColorClick() : m_befehle->NeuenmehrtgigenTermin1Click();
        QCOMPARE(bool(t), angelegt);
        if (!angelegt) {
            QCOMPARE(dialoge().messages,
                     QStringList{QStringLiteral("Markieren Sie bitte mindestens zwei Tage um einen "
                                                "mehrtägigen Termin anlegen zu können")});
            QVERIFY(m_editor->gezeigt.isEmpty());
            return;
        }
        QCOMPARE(t->Typ, TerminTyp::Tagesfarbe);
        QCOMPARE(t->DatumZeit, toDateValue(kHeute));
        QCOMPARE(t->DatumZeitEnde, toDateValue(kHeute));
        QCOMPARE(m_editor->gezeigt[0].titel, QStringLiteral("Neue Tagesfarbe anlegen..."));
        QCOMPARE(m_editor->gezeigt[0].label19, QStringLiteral("Tagesfarbe"));
        gespeichert();
    }

    void neuerJaehrlicherTermin_data()
    {
        QTest::addColumn<bool>("ausTagesmenue");
        QTest::addColumn<int>("standard");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("vorgabe");
        QTest::addColumn<int>("kategorie");
        // From the day menu the date preset is the current day, 20 March; from the list it is
        // today. With default 0, the category left in the dialog (4) is kept. An empty text
        // creates nothing, which the row marks with -1.
        QTest::newRow("aus dem Tagesmenü")
            << true << 2 << QStringLiteral("Geburtstag") << QDate(2025, 3, 20) << 2;
        QTest::newRow("aus der Liste: heute") << false << 0 << QStringLiteral("Jahrestag") << kHeute << 4;
        QTest::newRow("leerer Text") << true << 0 << QString() << QDate(2025, 3, 20) << -1;
    }

    void neuerJaehrlicherTermin()
    {
        QFETCH(bool, ausTagesmenue);
        QFETCH(int, standard);
        QFETCH(QString, text);
        QFETCH(QDate, vorgabe);
        QFETCH(int, kategorie);
        // Makes 20 March the current day without selecting an entry.
        tagWaehlen(QDate(2025, 3, 20), -1);
        m_befehle->setStandardKategorie(standard);
        m_editor->aktuell.kategorie = 4; // left from the previous use
        // The old text must be cleared before the dialog shows, as the check on
        // gezeigt[0].textinput requires.
        m_editor->aktuell.textinput = QStringLiteral("alt");
        m_editor->benutzer = [&](TerminFormWerte& w) {
            w.textinput = text;
            // Only the year changes, so the expected date can be built from the preset's month and
            // day.
            w.dateinput = QDate(1980, w.dateinput.month(), w.dateinput.day());
            return true;
        };
        // The flag tells the command whether it was called from the day menu.
        const TerminPtr t = m_befehle->dxButton9Click(ausTagesmenue);
        QCOMPARE(m_editor->gezeigt[0].dateinput, vorgabe);
        QCOMPARE(m_editor->gezeigt[0].textinput, QString());
        QCOMPARE(m_editor->gezeigt[0].titel, QStringLiteral("Neuen jährlichen Termin anlegen..."));
        QCOMPARE(m_editor->gezeigt[0].seite, EditorSeite::Jaehrlich);
        if (kategorie < 0) {
            QVERIFY(!t);
            QVERIFY(liste().isEmpty());
            return;
        }
        QVERIFY(t);
        QCOMPARE(t->Typ, TerminTyp::Jaehrlich);
        // The picker shows day and month only; the year stays part of the date.
        QCOMPARE(t->DatumZeit, toDateValue(QDate(1980, vorgabe.month(), vorgabe.day())));
        QCOMPARE(t->k, kategorie);
        gespeichert();
    }

    void neuerSerienterminAuchOhneText()
    {
        tagWaehlen(QDate(2025, 3, 12), -1);
        m_befehle->setStandardKategorie(2);
        // Link, end flag and text left from an earlier use are all cleared when the dialog opens,
        // while the default category 2 is filled in.
        m_editor->aktuell.link = QStringLiteral("/alt");
        m_editor->aktuell.serie.mitEnde = true;
        m_editor->aktuell.serie.text = QStringLiteral("alt");
        m_editor->aktuell.serie.everyWochentag = 7; // kept from an earlier use
        m_editor->benutzer = [](TerminFormWerte& w) {
            w.serie.art = SerienArt::JedenWochentag;
            w.serie.zeit = QTime(7, 15);
            return true;
        };
        // A series is created without any text, unlike a plain appointment.
        const TerminPtr t = m_befehle->NeuerSerientermin1Click();
        const TerminFormWerte& gezeigt = m_editor->gezeigt[0];
        QCOMPARE(gezeigt.titel, QStringLiteral("Neuen Serientermin Termin anlegen..."));
        QCOMPARE(gezeigt.seite, EditorSeite::Serie);
        QCOMPARE(gezeigt.serie.startdatum, QDate(2025, 3, 12));
        QCOMPARE(gezeigt.serie.enddatum, kHeute);
        QCOMPARE(gezeigt.serie.mitEnde, false);
        QCOMPARE(gezeigt.serie.text, QString());
        QCOMPARE(gezeigt.link, QString());
        QCOMPARE(gezeigt.kategorie, 2);
        QVERIFY(t);
        QCOMPARE(t->Typ, TerminTyp::Serie);
        QCOMPARE(t->STconfi, 3007);
        QCOMPARE(t->DatumZeit, toDateValue(QDate(2025, 3, 12), QTime(7, 15)));
        QCOMPARE(t->k, 2);
        // The series made with JedenWochentag at 07:15 covers Friday 14 March.
        QVERIFY(IstSerienTag(*t, toDateValue(QDate(2025, 3, 14))));
        gespeichert();
    }

    void neuerFeiertag_data()
    {
        QTest::addColumn<QStringList>("antworten");
        QTest::addColumn<bool>("angelegt");
        // The name is asked once with the prompt "Bezeichnung"; no scripted text counts as cancel
        // and creates nothing.
        QTest::newRow("mit Namen") << QStringList{QStringLiteral("Betriebsausflug")} << true;
        QTest::newRow("abgebrochen") << QStringList{} << false;
    }

    void neuerFeiertag()
    {
        QFETCH(QStringList, antworten);
        QFETCH(bool, angelegt);
        m_befehle->setStandardKategorie(1);
        dialoge().scriptedTexts = antworten;
        const TerminPtr t = m_befehle->NeuerFeiertag1Click();
        QCOMPARE(dialoge().questions, QStringList{QStringLiteral("Bezeichnung")});
        QCOMPARE(bool(t), angelegt);
        if (!angelegt) {
            QVERIFY(liste().isEmpty());
            return;
        }
        QCOMPARE(t->Typ, TerminTyp::Feiertag);
        // The holiday goes on the current day, today after init(), with the default category 1,
        // and appears in that day's list.
        QCOMPARE(t->DatumZeit, toDateValue(kHeute));
        QCOMPARE(t->Text, QStringLiteral("Betriebsausflug"));
        QCOMPARE(t->k, 1);
        QVERIFY(kalender().GetTag(kHeute)->termine.contains(t));
        gespeichert();
    }

    // --- TerminAendern ---------------------------------------------------------------

    void aendernJeTyp_data()
    {
        QTest::addColumn<int>("typ");
        QTest::addColumn<int>("seite");
        // Day colours share the multi-day page; each other kind has a page of its own.
        QTest::newRow("Termin") << int(TerminTyp::Termin) << EditorSeite::Termin;
        QTest::newRow("jährlich") << int(TerminTyp::Jaehrlich) << EditorSeite::Jaehrlich;
        QTest::newRow("mehrtägig") << int(TerminTyp::Mehrtaegig) << EditorSeite::Mehrtaegig;
        QTest::newRow("Tagesfarbe") << int(TerminTyp::Tagesfarbe) << EditorSeite::Mehrtaegig;
        QTest::newRow("Serie") << int(TerminTyp::Serie) << EditorSeite::Serie;
        QTest::newRow("Aufgabe") << int(TerminTyp::Aufgabe) << EditorSeite::Aufgabe;
    }

    // Each kind shows its fields on its page and takes the edited ones back; the link
    // and the category go through the controls outside the pages.
    void aendernJeTyp()
    {
        QFETCH(int, typ);
        QFETCH(int, seite);
        // One entry carries values for every kind, so each row checks the fields of its own page
        // and ignores the rest.
        const TerminPtr t = termin(quint8(typ), QDate(2025, 3, 5), QStringLiteral("vorher"), QTime(14, 30));
        t->DatumZeitEnde = toDateValue(QDate(2025, 3, 9));
        t->Links = QStringLiteral("https://example.org/a");
        t->k = 3;
        t->checkable = true;
        t->Liste = QStringLiteral("Einkauf");
        t->STconfi = 1102;
        t->STconfiNumber = 2;
        t->STException = QStringLiteral("-2025.03.10");
        // aufgabe1 stands before t in the list, which decides the order of the offered list names;
        // the deleted task's list name must not appear.
        const TerminPtr aufgabe1 = termin(TerminTyp::Aufgabe, kHeute, QStringLiteral("a"));
        aufgabe1->Liste = QStringLiteral("Filme");
        const TerminPtr geloescht = termin(TerminTyp::Aufgabe, kHeute, QStringLiteral("b"));
        geloescht->Liste = QStringLiteral("Alt");
        geloescht->del = 1;
        vorhanden({aufgabe1, t, geloescht});
        // The colour picker confirms 0x00FF00 for the kinds that ask for a colour.
        m_editor->farbAntwort = 0x00FF00;

        const QDate neu(2025, 4, 1);
        // The user fills the fields of every page, so whichever page is used hands back "nachher",
        // 1 April and category 4.
        m_editor->benutzer = [&](TerminFormWerte& w) {
            w.kategorie = 4;
            w.link = QStringLiteral("/home/a.pdf");
            w.T_date = neu;
            w.t_time = QTime(9, 45);
            w.t_text = w.textinput = w.mt_text = w.a_text = w.serie.text = QStringLiteral("nachher");
            w.t_checked = w.a_checked = true;
            w.t_checkable = false;
            w.dateinput = w.mt_startdate = w.a_date = w.serie.startdatum = neu;
            w.mt_enddate = neu.addDays(2);
            w.a_due = false;
            w.liste = QStringLiteral("Filme");
            w.serie.ausnahmen = QStringLiteral("+2025.04.30");
            return true;
        };
        QVERIFY(m_befehle->TerminAendern(t, QStringLiteral("Termin ändern...")));

        const TerminFormWerte& g = m_editor->gezeigt.at(0);
        QCOMPARE(g.titel, QStringLiteral("Termin ändern..."));
        QCOMPARE(g.seite, seite);
        // The dialog shows the entry's own category 3 and link, not left-over values.
        QCOMPARE(g.kategorie, 3);
        QCOMPARE(g.link, QStringLiteral("https://example.org/a"));
        switch (typ) {
        case TerminTyp::Termin:
            QCOMPARE(g.T_date, QDate(2025, 3, 5));
            QCOMPARE(g.t_time, QTime(14, 30));
            QCOMPARE(g.t_text, QStringLiteral("vorher"));
            QCOMPARE(g.t_checkable, true);
            QCOMPARE(t->DatumZeit, toDateValue(neu, QTime(9, 45)));
            QCOMPARE(t->checkable, false);
            QCOMPARE(t->checked, true);
            QCOMPARE(t->Links, QStringLiteral("/home/a.pdf"));
            break;
        case TerminTyp::Jaehrlich:
            QCOMPARE(g.dateinput, QDate(2025, 3, 5));
            QCOMPARE(g.textinput, QStringLiteral("vorher"));
            QCOMPARE(t->DatumZeit, toDateValue(neu));
            // The yearly page has no use for the link field.
            QCOMPARE(t->Links, QStringLiteral("https://example.org/a"));
            break;
        case TerminTyp::Mehrtaegig:
        case TerminTyp::Tagesfarbe:
            // The colour picker was offered once with 0 as preset, and the colour it confirmed is
            // stored.
            QCOMPARE(m_editor->farbVorgaben, QList<qint32>{0});
            QCOMPARE(t->TFcolor, 0x00FF00);
            QCOMPARE(g.label19, typ == TerminTyp::Tagesfarbe ? QStringLiteral("Tagesfarbe")
                                                             : QStringLiteral("Mehrtägiger Termin"));
            QCOMPARE(g.mt_startdate, QDate(2025, 3, 5));
            QCOMPARE(g.mt_enddate, QDate(2025, 3, 9));
            QCOMPARE(t->DatumZeit, toDateValue(neu));
            QCOMPARE(t->DatumZeitEnde, toDateValue(neu.addDays(2)));
            QCOMPARE(t->Links, QStringLiteral("/home/a.pdf"));
            break;
        case TerminTyp::Serie:
            // STconfi 1102 with STconfiNumber 2 comes up as AmNten with the counts 2, 1 and 2, and
            // it is written back unchanged because the user left those fields alone.
            QCOMPARE(g.serie.art, SerienArt::AmNten);
            QCOMPARE(g.serie.jederAnz, 2);
            QCOMPARE(g.serie.jederWochentag, 1);
            QCOMPARE(g.serie.imMonate, 2);
            QCOMPARE(g.serie.zeit, QTime(14, 30));
            QCOMPARE(g.serie.mitEnde, true);
            QCOMPARE(g.serie.ausnahmen, QStringLiteral("-2025.03.10"));
            QCOMPARE(t->STconfi, 1102);
            // The series keeps its 14:30 start, since only t_time and not serie.zeit was changed;
            // its exceptions take the edited string.
            QCOMPARE(t->DatumZeit, toDateValue(neu, QTime(14, 30)));
            QCOMPARE(t->STException, QStringLiteral("+2025.04.30"));
            QCOMPARE(t->Links, QStringLiteral("/home/a.pdf"));
            break;
        case TerminTyp::Aufgabe:
            QCOMPARE(g.a_date, QDate(2025, 3, 5));
            // a_due is shown set because the task is checkable; clearing it stores checkable
            // false.
            QCOMPARE(g.a_due, true);
            // Live task lists only, each once, in list order.
            QCOMPARE(g.listen, (QStringList{QStringLiteral("Filme"), QStringLiteral("Einkauf")}));
            QCOMPARE(g.liste, QStringLiteral("Einkauf"));
            QCOMPARE(t->DatumZeit, toDateValue(neu));
            QCOMPARE(t->checkable, false);
            QCOMPARE(t->checked, true);
            QCOMPARE(t->Liste, QStringLiteral("Filme"));
            break;
        }
        // Text, category, a Rev reset to 0 and a timestamp equal to JetztUTC() hold for every
        // kind.
        QCOMPARE(t->Text, QStringLiteral("nachher"));
        QCOMPARE(t->k, 4);
        QCOMPARE(t->Rev, 0);
        QCOMPARE(t->Timestamp, JetztUTC());
        gespeichert();
    }

    void aendernKategorieAusserhalbDerAuswahl()
    {
        const TerminPtr t = termin(TerminTyp::Termin, kHeute, QStringLiteral("x"));
        t->k = 9; // a category that no longer exists
        vorhanden({t});
        // With k out of range, the dialog keeps its previous selection 2, and OK stores that
        // value.
        m_editor->aktuell.kategorie = 2;
        QVERIFY(m_befehle->TerminAendern(t, QStringLiteral("Termin ändern...")));
        QCOMPARE(m_editor->gezeigt[0].kategorie, 2);
        QCOMPARE(t->k, 2);
    }

    void aendernAbgebrochen_data()
    {
        QTest::addColumn<int>("typ");
        QTest::addColumn<bool>("farbeBestaetigt");
        QTest::newRow("Termin") << int(TerminTyp::Termin) << false;
        QTest::newRow("mehrtägig, Farbe bestätigt") << int(TerminTyp::Mehrtaegig) << true;
        QTest::newRow("Tagesfarbe, Farbe abgebrochen") << int(TerminTyp::Tagesfarbe) << false;
    }

    // A cancelled editor changes nothing on disk; only a colour the user confirmed
    // before stays in memory for the next save.
    void aendernAbgebrochen()
    {
        QFETCH(int, typ);
        QFETCH(bool, farbeBestaetigt);
        // TFcolor 17 is the start value; the cancelled editor must leave it unless the user
        // confirmed 4242 in the picker before cancelling.
        const TerminPtr t = termin(quint8(typ), kHeute, QStringLiteral("x"));
        t->TFcolor = 17;
        vorhanden({t});
        const QByteArray vorher = aufPlatte();
        if (farbeBestaetigt)
            m_editor->farbAntwort = 4242;
        m_editor->benutzer = [](TerminFormWerte& w) {
            w.t_text = w.mt_text = QStringLiteral("geändert");
            return false;
        };
        // Rev stays 7 and the file keeps its bytes, so nothing was saved.
        QVERIFY(!m_befehle->TerminAendern(t, QStringLiteral("Termin ändern...")));
        QCOMPARE(t->Text, QStringLiteral("x"));
        QCOMPARE(t->Rev, 7);
        QCOMPARE(t->TFcolor, farbeBestaetigt ? 4242 : 17);
        QCOMPARE(aufPlatte(), vorher);
    }

    void aendernOhneSeiteFragtText_data()
    {
        QTest::addColumn<QStringList>("antworten");
        QTest::addColumn<QString>("ergebnis");
        // Holidays have no editor page: the text is asked with the prompt "Termin:", and a cancel
        // keeps "Feiertag" and returns false.
        QTest::newRow("OK") << QStringList{QStringLiteral("Brückentag")} << QStringLiteral("Brückentag");
        QTest::newRow("abgebrochen") << QStringList{} << QStringLiteral("Feiertag");
    }

    void aendernOhneSeiteFragtText()
    {
        QFETCH(QStringList, antworten);
        QFETCH(QString, ergebnis);
        const TerminPtr t = termin(TerminTyp::Feiertag, kHeute, QStringLiteral("Feiertag"));
        vorhanden({t});
        dialoge().scriptedTexts = antworten;
        QCOMPARE(m_befehle->TerminAendern(t, QStringLiteral("Termin ändern...")), !antworten.isEmpty());
        QCOMPARE(dialoge().questions, QStringList{QStringLiteral("Termin:")});
        QVERIFY(m_editor->gezeigt.isEmpty());
        QCOMPARE(t->Text, ergebnis);
        // gespeichert holds in both rows: the cancelled row never saved, and the other row saved
        // its change.
        gespeichert();
    }

    // --- deleting ----------------------------------------------------------------------

    void loeschenSerie_data()
    {
        QTest::addColumn<QList<UserDialogs::Answer>>("antworten");
        QTest::addColumn<int>("fragen");
        QTest::addColumn<QString>("ausnahmen");
        QTest::addColumn<int>("del");
        using A = UserDialogs::Answer;
        // Yes adds "-2025.03.03" to the exceptions and keeps the series; All deletes it; No leads
        // to a second, plain question whose Yes deletes the whole series; Cancel or a second No
        // changes nothing.
        QTest::newRow("Ja: nur dieser Tag") << QList<A>{A::Yes} << 1 << QStringLiteral("-2025.03.03") << 0;
        QTest::newRow("Alle") << QList<A>{A::All} << 1 << QString() << 1;
        QTest::newRow("Abbrechen") << QList<A>{A::Cancel} << 1 << QString() << 0;
        QTest::newRow("Nein, dann Ja") << QList<A>{A::No, A::Yes} << 2 << QString() << 1;
        QTest::newRow("Nein, dann Nein") << QList<A>{A::No, A::No} << 2 << QString() << 0;
    }

    void loeschenSerie()
    {
        QFETCH(QList<UserDialogs::Answer>, antworten);
        QFETCH(int, fragen);
        QFETCH(QString, ausnahmen);
        QFETCH(int, del);
        TerminPtr s = termin(TerminTyp::Serie, QDate(2025, 3, 1), QStringLiteral("Sport"));
        // STconfi 0 with STconfiNumber 1 is daily, so the series also covers 4 March for the check
        // at the end.
        s->STconfi = 0;
        s->STconfiNumber = 1; // daily
        vorhanden({s});
        const QByteArray vorher = aufPlatte();
        dialoge().scriptedAnswers = antworten;

        const bool geloescht = m_befehle->TerminLoeschen(s, kHeute);
        QCOMPARE(dialoge().questions.size(), fragen);
        QCOMPARE(
            dialoge().questions.at(0),
            QStringLiteral("Wollen Sie den Serientermin \"Sport\" an diesem einen Tag wirklich löschen (Ja)? "
                           "Oder gleich den gesamten Serientermin (Alle)?"));
        // The one confirmation with a title of its own, and its buttons in this order.
        using A = UserDialogs::Answer;
        QCOMPARE(dialoge().confirmTitles, QStringList{QStringLiteral("Bestätigen")});
        QCOMPARE(dialoge().confirmButtons, (QList<QList<A>>{{A::Yes, A::Cancel, A::All}}));
        if (fragen > 1)
            QCOMPARE(dialoge().questions.at(1),
                     QStringLiteral("Wollen Sie den Termin \"Sport\" wirklich löschen?"));
        QCOMPARE(s->STException, ausnahmen);
        QCOMPARE(s->del, del);
        // The command reports success when the series was deleted or when an exception was added.
        QCOMPARE(geloescht, del == 1 || !ausnahmen.isEmpty());
        if (!geloescht) {
            QCOMPARE(aufPlatte(), vorher);
            return;
        }
        QCOMPARE(s->Rev, 0);
        gespeichert();
        // One day gone: the series still shows on the others.
        QCOMPARE(kalender().GetTag(kHeute)->termine.isEmpty(), true);
        QCOMPARE(kalender().GetTag(kHeute.addDays(1))->termine.size(), del == 1 ? 0 : 1);
    }

    void loeschenSerieOhneTagFragtNurEinmal()
    {
        TerminPtr s = termin(TerminTyp::Serie, QDate(2025, 3, 1), QStringLiteral("Sport"));
        vorhanden({s});
        // Without a day, the one-day choice is skipped and only the plain question comes.
        QVERIFY(m_befehle->TerminLoeschen(s, QDate()));
        QCOMPARE(dialoge().questions,
                 QStringList{QStringLiteral("Wollen Sie den Termin \"Sport\" wirklich löschen?")});
        QCOMPARE(s->del, 1);
        QCOMPARE(liste().size(), 1); // kept as a tombstone for the sync
        gespeichert();
    }

    void loeschenMehrtaegigLegtAlleEbenenNeu()
    {
        const TerminPtr a = termin(TerminTyp::Mehrtaegig, kHeute, QStringLiteral("a"));
        const TerminPtr b = termin(TerminTyp::Tagesfarbe, kHeute, QStringLiteral("b"));
        const TerminPtr c = termin(TerminTyp::Termin, kHeute, QStringLiteral("c"));
        a->DatumZeitEnde = b->DatumZeitEnde = toDateValue(kHeute.addDays(3));
        vorhanden({a, b, c});
        // The depths are set after saving, so the reset to -1 seen afterwards comes from the
        // delete, and it reaches every entry, including appointment c.
        a->MTTiefe = 1;
        b->TFtiefe = 2;
        c->MTTiefe = 0;
        QVERIFY(m_befehle->TerminLoeschen(a, kHeute));
        for (const TerminPtr& t : liste()) {
            QCOMPARE(t->MTTiefe, -1);
            QCOMPARE(t->TFtiefe, -1);
        }
    }

    void popupLoeschenWaehltNachbarn_data()
    {
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<int>("auswahl");
        QTest::addColumn<int>("danach");
        // After a delete, the selection stays on the same position, falls back to the previous
        // entry when the last one was removed, and becomes -1 when the day is empty.
        QTest::newRow("Mitte") << 3 << 1 << 1;
        QTest::newRow("letzter") << 3 << 2 << 1;
        QTest::newRow("einziger") << 1 << 0 << -1;
    }

    void popupLoeschenWaehltNachbarn()
    {
        QFETCH(int, anzahl);
        QFETCH(int, auswahl);
        QFETCH(int, danach);
        QList<TerminPtr> termine;
        // One entry per hour from 8:00, so the order within the day is known.
        for (int i = 0; i < anzahl; ++i)
            termine.append(termin(TerminTyp::Termin, kHeute, QString::number(i), QTime(8 + i, 0)));
        vorhanden(termine);
        tagWaehlen(kHeute, auswahl);
        // After the delete, the current day must be the one GetTag returns for today, and
        // aktuellerTagNeu must fire at least once.
        QSignalSpy neuerTag(m_befehle.get(), &TerminBefehle::aktuellerTagNeu);
        QVERIFY(m_befehle->TPMdeleteClick());
        QCOMPARE(termine[auswahl]->del, 1);
        const TagPtr tag = m_befehle->aktuellerTag();
        QCOMPARE(tag, kalender().GetTag(kHeute));
        QCOMPARE(tag->termine.size(), anzahl - 1);
        QCOMPARE(tag->selectedTermin, danach);
        QVERIFY(!neuerTag.isEmpty());
        gespeichert();
    }

    void popupMitListenindex()
    {
        TerminPtr s = termin(TerminTyp::Serie, QDate(2025, 3, 1), QStringLiteral("Sport"));
        TerminPtr a = termin(TerminTyp::Aufgabe, kHeute, QStringLiteral("Milch"));
        vorhanden({s, a});
        // The popup target is an entry-list index: 0 is the series and 1 is the task.
        m_befehle->setPopupZiel(0);
        QVERIFY(m_befehle->TPMdeleteClick());
        // From a list, not a day: the whole series after the plain question.
        QCOMPARE(dialoge().questions,
                 QStringList{QStringLiteral("Wollen Sie den Termin \"Sport\" wirklich löschen?")});
        QCOMPARE(s->del, 1);
        // Each popup command resets the target to -1 once it has been used.
        QCOMPARE(m_befehle->popupZiel(), -1);

        m_befehle->setPopupZiel(1);
        QVERIFY(m_befehle->Erledigt1Click());
        QCOMPARE(a->checked, true);
        QCOMPARE(m_befehle->popupZiel(), -1);
        gespeichert();

        // An index outside the list makes the edit command return false without showing the
        // editor.
        m_befehle->setPopupZiel(5); // outside the list
        QVERIFY(!m_befehle->TPMeditClick());
        QVERIFY(m_editor->gezeigt.isEmpty());
    }

    // "Exportieren": the entry the menu was opened on goes to the export list; on a day
    // without a selected entry the window opens all the same, on no day nothing happens.
    void exportieren_data()
    {
        QTest::addColumn<bool>("mitTag");
        QTest::addColumn<bool>("mitAuswahl");     // "Kino" selected on the current day
        QTest::addColumn<int>("popupZiel");       // entry-list index of a list's menu
        QTest::addColumn<QList<int>>("gemeldet"); // what exportAngefordert carried
        // The emitted value is an entry-list index: Kino is list entry 2 whatever its position in
        // the day, and a list-menu target is passed on as it is. -1 asks for the window without an
        // entry, and no signal comes without a current day or with a target outside the list.
        QTest::newRow("selected entry of the day") << true << true << -1 << QList<int>{2};
        QTest::newRow("entry of a list's menu") << true << false << 0 << QList<int>{0};
        QTest::newRow("day without selection: the window only") << true << false << -1 << QList<int>{-1};
        QTest::newRow("no current day") << false << false << -1 << QList<int>{};
        QTest::newRow("list target outside the list") << true << false << 9 << QList<int>{};
    }
    void exportieren()
    {
        QFETCH(bool, mitTag);
        QFETCH(bool, mitAuswahl);
        QFETCH(int, popupZiel);
        QFETCH(QList<int>, gemeldet);
        vorhanden({termin(TerminTyp::Aufgabe, kHeute, QStringLiteral("Milch")),
                   termin(TerminTyp::Termin, kHeute, QStringLiteral("Arzt"), QTime(9, 0)),
                   termin(TerminTyp::Termin, kHeute, QStringLiteral("Kino"), QTime(20, 0))});
        if (mitTag) {
            tagWaehlen(kHeute, -1);
            const TagPtr tag = m_befehle->aktuellerTag();
            if (mitAuswahl) {
                // The day has its own order of entries.
                tag->selectedTermin = static_cast<int>(tag->termine.indexOf(liste().at(2)));
                QVERIFY(tag->selectedTermin >= 0);
            }
        } else {
            // An empty TagPtr leaves the commands without a current day.
            m_befehle->setAktuellerTag({});
        }
        m_befehle->setPopupZiel(popupZiel);
        QSignalSpy spy(m_befehle.get(), &TerminBefehle::exportAngefordert);
        m_befehle->Exportieren1Click();
        QList<int> ist;
        // Each spy record holds the signal's arguments; the first one is the index.
        for (const QList<QVariant>& s : std::as_const(spy))
            ist << s.at(0).toInt();
        QCOMPARE(ist, gemeldet);
        // The popup target is cleared in every row, also when nothing was emitted.
        QCOMPARE(m_befehle->popupZiel(), -1);
    }

    void erledigtSchaltetUm()
    {
        const TerminPtr t = termin(TerminTyp::Termin, kHeute, QStringLiteral("x"));
        vorhanden({t});
        // Selection 0 is the day's only entry.
        tagWaehlen(kHeute, 0);
        QVERIFY(m_befehle->Erledigt1Click());
        QCOMPARE(t->checked, true);
        QCOMPARE(t->Rev, 0);
        gespeichert();
        // The selection is set again before the second click.
        tagWaehlen(kHeute, 0);
        QVERIFY(m_befehle->Erledigt1Click());
        QCOMPARE(t->checked, false);
        gespeichert();
        // With no selection, the command does nothing and returns false.
        tagWaehlen(kHeute, -1);
        QVERIFY(!m_befehle->Erledigt1Click());
    }

    // --- moving -------------------------------------------------------------------------

    void verschiebenSerie()
    {
        TerminPtr s = termin(TerminTyp::Serie, QDate(2025, 3, 1), QStringLiteral("Sport"));
        s->STconfiNumber = 1;
        vorhanden({s});
        // Moving one occurrence adds "-old+new" to the exceptions instead of changing the series
        // start.
        QVERIFY(m_befehle->TerminVerschieben(s, QDate(2025, 3, 3), QDate(2025, 3, 5)));
        QCOMPARE(s->STException, QStringLiteral("-2025.03.03+2025.03.05"));
        gespeichert();
        // Moving the already moved occurrence from 5 to 7 March rewrites its "+" part in place, so
        // "-2025.03.03+2025.03.05" becomes "-2025.03.03+2025.03.07" rather than gaining a second
        // pair.
        QVERIFY(m_befehle->TerminVerschieben(s, QDate(2025, 3, 5), QDate(2025, 3, 7)));
        QCOMPARE(s->STException, QStringLiteral("-2025.03.03+2025.03.07"));
        QCOMPARE(s->DatumZeit, toDateValue(QDate(2025, 3, 1)));
        QCOMPARE(s->Rev, 0);
        gespeichert();
        QVERIFY(aufPlatte().contains("\"STException\":\"-2025.03.03+2025.03.07\""));
    }

    void verschiebenBehaeltUhrzeit_data()
    {
        QTest::addColumn<int>("typ");
        QTest::addColumn<QDate>("nach");
        QTest::addColumn<bool>("geaendert");
        // The time of day stays. For a multi-day entry only the start moves, while the end stays
        // on 8 March. The same day or a null target is refused, and nothing is saved.
        QTest::newRow("Termin 14:30") << int(TerminTyp::Termin) << QDate(2025, 3, 10) << true;
        QTest::newRow("mehrtägig: nur der erste Tag")
            << int(TerminTyp::Mehrtaegig) << QDate(2025, 3, 6) << true;
        QTest::newRow("gleicher Tag") << int(TerminTyp::Termin) << kHeute << false;
        QTest::newRow("kein Ziel") << int(TerminTyp::Termin) << QDate() << false;
    }

    void verschiebenBehaeltUhrzeit()
    {
        QFETCH(int, typ);
        QFETCH(QDate, nach);
        QFETCH(bool, geaendert);
        const TerminPtr t = termin(quint8(typ), kHeute, QStringLiteral("x"), QTime(14, 30));
        // The end is set in every row, but only the multi-day row makes use of it.
        t->DatumZeitEnde = toDateValue(QDate(2025, 3, 8));
        vorhanden({t});
        const DateValue vorher = t->DatumZeit;
        const QByteArray datei = aufPlatte();
        QCOMPARE(m_befehle->TerminVerschieben(t, kHeute, nach), geaendert);
        if (!geaendert) {
            QCOMPARE(t->DatumZeit, vorher);
            QCOMPARE(aufPlatte(), datei);
            return;
        }
        QCOMPARE(dateOf(t->DatumZeit), nach);
        QCOMPARE(timeOf(t->DatumZeit), QTime(14, 30));
        QCOMPARE(t->DatumZeitEnde, toDateValue(QDate(2025, 3, 8)));
        QVERIFY(kalender().GetTag(nach)->termine.contains(t));
        gespeichert();
    }

    // --- duplicate mode ----------------------------------------------------------------

    void duplizieren()
    {
        // The source has a category, a link and a set checkbox, and every copy must carry all of
        // them.
        const TerminPtr quelle = termin(TerminTyp::Termin, kHeute, QStringLiteral("Training"), QTime(18, 0));
        quelle->k = 2;
        quelle->Links = QStringLiteral("/a");
        quelle->checkable = true;
        quelle->checked = true;
        vorhanden({quelle});
        tagWaehlen(kHeute, 0);
        QSignalSpy label(m_befehle.get(), &TerminBefehle::heuteLabelSetzen);

        // Outside the mode, DuplikatAnlegen returns a null pointer.
        QVERIFY(!m_befehle->DuplikatAnlegen(QDate(2025, 3, 10))); // mode still off
        m_befehle->Duplizieren1Click();
        QVERIFY(m_befehle->duplizierModus());
        // heuteLabelSetzen carries the label text and a flag that is true while the mode is on.
        QCOMPARE(label.takeFirst(),
                 (QVariantList{QStringLiteral(" Zieltage doppelklicken. Danach ESC!"), true}));

        for (const QDate& ziel : {QDate(2025, 3, 10), QDate(2025, 3, 17)}) {
            // Each copy gets the target day with the source's 18:00 and a new TUID, and its day
            // becomes the current one.
            const TerminPtr kopie = m_befehle->DuplikatAnlegen(ziel);
            QVERIFY(kopie);
            QCOMPARE(kopie->DatumZeit, toDateValue(ziel, QTime(18, 0)));
            QCOMPARE(kopie->Text, QStringLiteral("Training"));
            QCOMPARE(kopie->k, 2);
            QCOMPARE(kopie->Links, QStringLiteral("/a"));
            QCOMPARE(kopie->checkable, true);
            QCOMPARE(kopie->checked, true);
            QVERIFY(kopie->TUID != quelle->TUID);
            QCOMPARE(dateOf(m_befehle->aktuellerTag()->date), ziel);
        }
        QCOMPARE(liste().size(), 3);
        gespeichert();

        QVERIFY(m_befehle->DuplizierenBeenden());
        QVERIFY(!m_befehle->duplizierModus());
        // Leaving the mode restores today's label, with leading spaces, weekday and date, and the
        // flag false.
        QCOMPARE(label.takeFirst(), (QVariantList{QStringLiteral("   Montag, 03.03.2025"), false}));
        QVERIFY(!m_befehle->DuplizierenBeenden()); // Esc outside the mode leaves the label alone
        QVERIFY(label.isEmpty());
    }

    void duplizierenNurFuerTermine()
    {
        // Only plain appointments are duplicated: a selected yearly entry and a day without
        // selection both leave the mode off.
        const TerminPtr j = termin(TerminTyp::Jaehrlich, kHeute, QStringLiteral("Geburtstag"));
        vorhanden({j});
        tagWaehlen(kHeute, 0);
        m_befehle->Duplizieren1Click();
        QVERIFY(!m_befehle->duplizierModus());
        tagWaehlen(kHeute, -1);
        m_befehle->Duplizieren1Click();
        QVERIFY(!m_befehle->duplizierModus());
    }

    void duplizierQuelleNachNeuladen_data()
    {
        QTest::addColumn<bool>("quelleGeloescht");
        QTest::addColumn<bool>("angelegt");
        // With the source still present, the copy comes from it although another entry now stands
        // first in the list; when the source is deleted, nothing is copied.
        QTest::newRow("umsortiert") << false << true;
        QTest::newRow("Quelle gelöscht") << true << false;
    }

    // The show sequence reloads the list while the mode is on; a copy must come from the
    // source, never from whatever entry now stands at its old position.
    void duplizierQuelleNachNeuladen()
    {
        QFETCH(bool, quelleGeloescht);
        QFETCH(bool, angelegt);
        const TerminPtr quelle = termin(TerminTyp::Termin, kHeute, QStringLiteral("Quelle"), QTime(9, 0));
        vorhanden({quelle});
        tagWaehlen(kHeute, 0);
        m_befehle->Duplizieren1Click();

        const TerminPtr anderer = termin(TerminTyp::Termin, kHeute, QStringLiteral("anderer"));
        // prepend puts "anderer" at index 0, where the source stood before.
        liste().prepend(anderer);
        if (quelleGeloescht)
            quelle->del = 1;
        QVERIFY(kalender().TermineSpeichern());
        // Saving and reloading replace the list while the mode is on.
        QVERIFY(kalender().TermineLaden());

        const TerminPtr kopie = m_befehle->DuplikatAnlegen(QDate(2025, 3, 4));
        QCOMPARE(bool(kopie), angelegt);
        if (kopie)
            QCOMPARE(kopie->Text, QStringLiteral("Quelle"));
    }

    // --- clean-up ------------------------------------------------------------------------

    void aufraeumen_data()
    {
        // The typ column holds stored type numbers: 0 appointment, 1 yearly, 2 multi-day, 3
        // holiday, 4 series, 5 day colour, 10 task, and 7 for the row of unknown kind.
        QTest::addColumn<int>("typ");
        QTest::addColumn<QDateTime>("datum");
        QTest::addColumn<QDate>("ende");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("alt");
        // Now is 1 June 2025, 12:00; 48 months back give 22 June 2021, 12:00.
        const QDateTime vorher(QDate(2021, 6, 22), QTime(11, 59));
        // A month counts as 30 days: 48 × 30 = 1440 days before 1 June 2025, which lies 1461 days
        // after 1 June 2021, is 22 June 2021. The times 11:59 and 12:01 show that the cut-off
        // includes the time of day.
        const QDateTime danach(QDate(2021, 6, 22), QTime(12, 1));
        const QDate altesEnde(2021, 6, 21);
        const QDate neuesEnde(2021, 6, 23);
        // Appointments and holidays are judged by their start, and multi-day entries and day
        // colours by their end. Series count only with an end (checkable) before the cut-off, and
        // tasks only when due (checkable). Yearly entries and unknown kinds never count.
        QTest::newRow("Termin davor") << 0 << vorher << QDate() << false << true;
        QTest::newRow("Termin am Stichtag später") << 0 << danach << QDate() << false << false;
        QTest::newRow("Feiertag davor") << 3 << vorher << QDate() << false << true;
        QTest::newRow("jährlich nie")
            << 1 << QDateTime(QDate(1950, 1, 1), QTime()) << QDate() << false << false;
        QTest::newRow("mehrtägig, Ende davor") << 2 << vorher << altesEnde << false << true;
        QTest::newRow("mehrtägig, Ende danach") << 2 << vorher << neuesEnde << false << false;
        QTest::newRow("Tagesfarbe, Ende davor") << 5 << vorher << altesEnde << false << true;
        QTest::newRow("Serie mit Ende davor") << 4 << vorher << altesEnde << true << true;
        QTest::newRow("Serie ohne Ende") << 4 << vorher << altesEnde << false << false;
        QTest::newRow("Aufgabe fällig davor") << 10 << vorher << QDate() << true << true;
        QTest::newRow("Aufgabe ohne Fälligkeit") << 10 << vorher << QDate() << false << false;
        QTest::newRow("unbekannte Art") << 7 << vorher << QDate() << false << false;
    }

    void aufraeumen()
    {
        QFETCH(int, typ);
        QFETCH(QDateTime, datum);
        QFETCH(QDate, ende);
        QFETCH(bool, checkable);
        QFETCH(bool, alt);
        m_f->uhr.clock().setLocal(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
        const TerminPtr t = termin(quint8(typ), datum.date(), QStringLiteral("x"), datum.time());
        // An end of 0 stands for no end.
        t->DatumZeitEnde = ende.isValid() ? toDateValue(ende) : 0;
        t->checkable = checkable;
        // An entry from 2025 that must survive every row.
        const TerminPtr bleibt = termin(TerminTyp::Termin, QDate(2025, 1, 1), QStringLiteral("neu"));
        vorhanden({t, bleibt});
        QSignalSpy ende_(m_befehle.get(), &TerminBefehle::programmBeenden);

        // The return value is the number of entries removed.
        QCOMPARE(m_befehle->deleteOldTermins(48), alt ? 1 : 0);
        if (!alt) {
            // When nothing is found, there is only a message: no question and no end signal.
            QCOMPARE(dialoge().messages,
                     QStringList{
                         QStringLiteral("Es wurden keine passenden Termine vor dem 22.06.2021 gefunden.")});
            QCOMPARE(liste().size(), 2);
            QCOMPARE(ende_.size(), 0);
            return;
        }
        QCOMPARE(dialoge().questions,
                 QStringList{QStringLiteral("Es wurden 1 passende Termine vor dem 22.06.2021 "
                                            "gefunden.\nWollen Sie diese Termine wirklich "
                                            "löschen?")});
        // After the default Yes, only the old entry is gone, the file is rewritten, an OK message
        // follows and programmBeenden fires once.
        QCOMPARE(liste(), TerminListe{bleibt});
        gespeichert();
        QCOMPARE(dialoge().messages, QStringList{QStringLiteral(
                                         "OK - die Termine wurden gelöscht. Tirsanel wird jetzt beendet.")});
        QCOMPARE(ende_.size(), 1);
    }

    void aufraeumenAuchGeloeschteUndNein()
    {
        m_f->uhr.clock().setLocal(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
        const TerminPtr a = termin(TerminTyp::Termin, QDate(2010, 1, 1), QStringLiteral("a"));
        const TerminPtr b = termin(TerminTyp::Termin, QDate(2011, 1, 1), QStringLiteral("b"));
        b->del = 1; // tombstones count like the others
        vorhanden({a, b});
        const QByteArray vorher = aufPlatte();
        // No keeps both entries and the file, and the call returns 0.
        dialoge().scriptedAnswers = {UserDialogs::Answer::No};
        QCOMPARE(m_befehle->deleteOldTermins(48), 0);
        QVERIFY(dialoge().questions.at(0).startsWith(QStringLiteral("Es wurden 2 passende Termine")));
        QCOMPARE(liste().size(), 2);
        QCOMPARE(aufPlatte(), vorher);

        // The months come from the settings window; out-of-range values are held to 1 ... 3000.
        dialoge().questions.clear();
        // 0 months is held to 1, which is 30 days, so the cut-off is 2 May 2025; the default Yes
        // then removes both entries, tombstone included, and the file holds only the mark and an
        // empty array.
        QCOMPARE(m_befehle->deleteOldTermins(0), 2);
        QVERIFY(dialoge().questions.at(0).contains(QStringLiteral("vor dem 02.05.2025")));
        QVERIFY(liste().isEmpty());
        QCOMPARE(aufPlatte(), QByteArray("\xEF\xBB\xBF[]\r\n"));
    }

    void aufraeumenMonateAusEinstellungen()
    {
        m_f->uhr.clock().setLocal(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
        SettingsStore settings(m_f->pfad(QStringLiteral("settings41.ini")));
        // Called without an argument, deleteOldTermins reads the months from Form3 /
        // DelTermineAlter.Value: 12 × 30 = 360 days back from 1 June 2025 is 6 June 2024.
        QVERIFY(settings.setInt(QStringLiteral("Form3"), QStringLiteral("DelTermineAlter.Value"), 12));
        // A second calendar on the same folder, but with these settings; the scripted editor is
        // shared with it.
        Kalender kalender(m_f->ordner(), &settings);
        TerminBefehle befehle(kalender, *m_editor);
        QCOMPARE(befehle.deleteOldTermins(), 0);
        QCOMPARE(dialoge().messages.at(0),
                 QStringLiteral("Es wurden keine passenden Termine vor dem 06.06.2024 gefunden."));
    }

    void aufraeumenSchreibfehlerMeldetKeinOK()
    {
        m_f->uhr.clock().setLocal(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
        vorhanden({termin(TerminTyp::Termin, QDate(2010, 1, 1), QStringLiteral("a"))});
        QVERIFY(QFile::remove(datei()));
        QVERIFY(QDir().mkdir(datei())); // the store can no longer be replaced
        QSignalSpy ende(m_befehle.get(), &TerminBefehle::programmBeenden);
        // The entry is still removed from memory and counted, but the failed save stops both the
        // OK message and programmBeenden.
        QCOMPARE(m_befehle->deleteOldTermins(48), 1);
        QCOMPARE(ende.size(), 0);
        // Only the calendar's store tells why; the command says nothing of an OK.
        QVERIFY(dialoge().messages.isEmpty());
        QCOMPARE(m_f->gemeldet.size(), 1);
        QVERIFY(m_f->gemeldet.at(0).startsWith(QStringLiteral("Die Termine konnten nicht gespeichert werden")));
    }

    // --- every change on disk -------------------------------------------------------------

    void schreibfehlerWirdNachgeholt()
    {
        const TerminPtr t = termin(TerminTyp::Termin, kHeute, QStringLiteral("x"));
        vorhanden({t});
        QVERIFY(QFile::remove(datei()));
        QVERIFY(QDir().mkdir(datei()));
        // The move succeeds in memory although its save fails, and the fixture reports that
        // failure once.
        QVERIFY(m_befehle->TerminVerschieben(t, kHeute, kHeute.addDays(1)));
        QCOMPARE(m_f->gemeldet.size(), 1);

        // Once the directory is gone, the next command's save writes the whole list, including the
        // earlier move; Datum 45720 is 4 March at 00:00.
        QVERIFY(QDir().rmdir(datei()));
        // Selection 0 on 4 March is the moved entry.
        tagWaehlen(kHeute.addDays(1), 0);
        QVERIFY(m_befehle->Erledigt1Click());
        gespeichert(); // the next change carries the earlier one too
        QVERIFY(aufPlatte().contains("\"Datum\":45720,"));
    }

    // --- menus ----------------------------------------------------------------------------

    void menues()
    {
        QStringList texte;
        // Separators show as "-" and other items as text and shortcut joined by "|"; an empty
        // shortcut leaves the bar at the end.
        for (const MenuEintrag& e : tagesKontextMenue())
            texte << (e.trenner() ? QStringLiteral("-") : e.text + u'|' + e.kuerzel);
        QCOMPARE(texte, (QStringList{
                            QStringLiteral("Neuer Termin|Ins"),
                            QStringLiteral("Neuer mehrtägiger Termin|"),
                            QStringLiteral("Neuer jährlicher Termin|Ctrl+Ins"),
                            QStringLiteral("Neuer Serientermin|"),
                            QStringLiteral("Neuer Feiertag|"),
                            QStringLiteral("TagesNotiz erstellen/ändern    (Strg.+Leertaste)|"),
                            QStringLiteral("-"),
                            QStringLiteral("Termine sortieren|Ctrl+S"),
                            QStringLiteral("Tagesfarbe auswählen...|"),
                            QStringLiteral("-"),
                            QStringLiteral("Markierte Tage drucken...|Ctrl+D"),
                            QStringLiteral("Markierte Tage als Text drucken...|Ctrl+T"),
                            QStringLiteral("Notizen in ein gemeinsames Dokument kopieren|"),
                            QStringLiteral("-"),
                            QStringLiteral("Markierte Tage als JPG-Bild exportieren...|Ctrl+J"),
                            QStringLiteral("Markierte eingeblendete Termine exportieren...|Ctrl+E"),
                            QStringLiteral("Markierte Tage in die Zwischenablage|Ctrl+C"),
                        }));
        texte.clear();
        for (const MenuEintrag& e : terminPopupMenue())
            texte << (e.trenner() ? QStringLiteral("-") : e.text);
        QCOMPARE(texte, (QStringList{QStringLiteral("Bearbeiten..."), QStringLiteral("Löschen"),
                                     QStringLiteral("Erledigt"), QStringLiteral("-"),
                                     QStringLiteral("Duplizieren"), QStringLiteral("Exportieren")}));

        // tagesMenueAktiv takes a command and a number: sorting is off at 1; the yearly, series
        // and day-note commands are on at 1 but off at 2; a new entry is on at 5.
        QVERIFY(!tagesMenueAktiv(Befehl::TermineSortieren, 1));
        for (Befehl b : {Befehl::NeuerJaehrlicherTermin, Befehl::NeuerSerientermin, Befehl::TagesNotiz}) {
            QVERIFY(tagesMenueAktiv(b, 1));
            QVERIFY(!tagesMenueAktiv(b, 2));
        }
        QVERIFY(tagesMenueAktiv(Befehl::NeuerTermin, 5));
        // ausfuehren returns false for printing the marked days.
        QVERIFY(!m_befehle->ausfuehren(Befehl::MarkierteTageDrucken));
    }

    // --- entries of a subscribed calendar ----------------------------------------------

private:
    // The entry goes to the calendar as a subscribed entry, not into liste(), with a mark named
    // "Schule" that the dialogs show as its origin.
    TerminPtr abonniert()
    {
        TerminPtr t = termin(TerminTyp::Termin, kHeute, QStringLiteral("Schulkonzert"), QTime(18, 0));
        auto marke = std::make_shared<AboMarke>();
        marke->id = QStringLiteral("abo1");
        marke->name = QStringLiteral("Schule");
        t->abo = marke;
        kalender().setAbonnierteTermine({t});
        return t;
    }

private Q_SLOTS:
    void abonnierteTermineBleibenUnveraendert_data()
    {
        // Actions 0 to 3 are editing and closing, deleting, checking off and moving.
        QTest::addColumn<int>("aktion");
        QTest::newRow("bearbeiten und schließen") << 0;
        QTest::newRow("löschen") << 1;
        QTest::newRow("abhaken") << 2;
        QTest::newRow("verschieben") << 3;
    }

    void abonnierteTermineBleibenUnveraendert()
    {
        QFETCH(int, aktion);
        vorhanden({termin(TerminTyp::Termin, kHeute, QStringLiteral("Eigener"))});
        const QByteArray vorher = aufPlatte();
        const TerminPtr t = abonniert();
        // A copy of the entry as it was, to compare against after the action.
        const TTermin original = *t;
        m_editor->benutzer = [](TerminFormWerte& w) {
            w.t_text = QStringLiteral("geändert");
            return false;
        };
        switch (aktion) {
        case 0:
            QVERIFY(!m_befehle->TerminAendern(t, QStringLiteral("Termin ändern...")));
            // The editor opens read-only and shows "Schule" as the origin; after it closes, the
            // dialog's values no longer carry the read-only flag, so the next use is editable.
            QVERIFY(m_editor->gezeigt.last().nurLesen);
            QCOMPARE(m_editor->gezeigt.last().herkunft, QStringLiteral("Schule"));
            QVERIFY(!m_editor->werte().nurLesen);
            break;
        case 1:
            QVERIFY(!m_befehle->TerminLoeschen(t, kHeute));
            break;
        case 2:
            tagWaehlen(kHeute, static_cast<int>(kalender().GetTag(kHeute)->termine.indexOf(t)));
            QVERIFY(!m_befehle->Erledigt1Click());
            break;
        default:
            QVERIFY(!m_befehle->TerminVerschieben(t, kHeute, kHeute.addDays(1)));
            break;
        }
        // Whatever the action, the subscribed entry, the own list and the store file stay as they
        // were.
        QCOMPARE(t->Text, original.Text);
        QCOMPARE(t->DatumZeit, original.DatumZeit);
        QCOMPARE(t->del, 0);
        QCOMPARE(t->checked, false);
        QCOMPARE(aufPlatte(), vorher);
        QCOMPARE(liste().size(), 1);
        // Refused actions other than editing explain themselves with a message that names the
        // subscription.
        if (aktion != 0)
            QVERIFY(dialoge().messages.last().contains(QStringLiteral("abonnierten Kalender \"Schule\"")));
    }

    void kopieBearbeitenMachtEigenenTermin()
    {
        const TerminPtr t = abonniert();
        m_editor->benutzer = [](TerminFormWerte& w) {
            // In the read-only pass the script only answers OK, which stands for "Kopie
            // bearbeiten"; in the editable pass it changes the text.
            if (!w.nurLesen)
                w.t_text = QStringLiteral("Schulkonzert, Karten abholen");
            return true; // "Kopie bearbeiten", then OK
        };
        QVERIFY(m_befehle->TerminAendern(t, QStringLiteral("Termin ändern...")));
        // Two dialogs appear: the read-only view, then the copy editor prefilled with the
        // subscribed text.
        QCOMPARE(m_editor->gezeigt.size(), 2);
        QVERIFY(m_editor->gezeigt[0].nurLesen);
        QVERIFY(!m_editor->gezeigt[1].nurLesen);
        QCOMPARE(m_editor->gezeigt[1].titel, QStringLiteral("Kopie bearbeiten..."));
        QCOMPARE(m_editor->gezeigt[1].t_text, QStringLiteral("Schulkonzert"));
        QCOMPARE(liste().size(), 1);
        // The copy is a new own entry with no subscription mark, a new TUID and Rev 0, while the
        // subscribed entry keeps its text.
        const TerminPtr eigen = liste().first();
        QVERIFY(!eigen->abo);
        QVERIFY(eigen->TUID != t->TUID);
        QCOMPARE(eigen->Rev, 0);
        QCOMPARE(eigen->Text, QStringLiteral("Schulkonzert, Karten abholen"));
        QCOMPARE(t->Text, QStringLiteral("Schulkonzert"));
        gespeichert();
        // Both entries are at 18:00, and today's day lists the own copy before the subscribed
        // entry.
        QCOMPARE(kalender().GetTag(kHeute)->termine, (QList<TerminPtr>{eigen, t}));
    }
};

QTEST_GUILESS_MAIN(TestTerminBefehle)
#include "TestTerminBefehle.moc"
