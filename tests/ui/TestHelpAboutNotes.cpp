/*
 * Qt Test cases for three windows of the calendar program: the day-note editor, the help window
 * with its user-editable notes, and the about window. Each test starts from a new data-folder
 * fixture built with 3 March 2025, 10:00. From it, init builds the side-file store and one note
 * editor, and cleanup tears them down in reverse order. Dialogs are recorded by the fixture, so
 * tests set scripted answers and then count the questions and messages that were shown. Link
 * openings are collected by a ScopedLinkRecorder. Typing goes through synthesized key events, so
 * the editors react as they would to real input.
 */
#include "calendar/Kalender.h"
#include "calendar/TagesNotiz.h"
#include "platform/UserDialogs.h"
#include "platform/WebLinks.h"
#include "storage/SettingsStore.h"
#include "storage/SideFiles.h"
#include "storage/TextDatei.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"
#include "ui/main/AboutWindow.h"
#include "ui/main/DayNoteWindow.h"
#include "ui/main/HelpWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <unistd.h>

using namespace tirsanel;

namespace {

// Sends one KeyPress per character straight to the widget, whatever has focus, with the character
// as the event text. A newline goes out as Key_Return so the editor breaks the line. Any other
// character carries key code 0 and relies on its text alone. No KeyRelease is sent. Example:
// "a\nb" becomes three presses: text a, then Return, then text b.
void tippen(QWidget* ziel, const QString& text)
{
    for (QChar c : text) {
        const int key = c == u'\n' ? int(Qt::Key_Return) : 0;
        QKeyEvent druck(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(ziel, &druck);
    }
}

// The one day every test uses. Its note file is keyed as "2025-03-03", which notizDatei and the
// save and load calls spell out literally, so changing this date means changing those strings too.
const QDate kTag(2025, 3, 3);

} // namespace

// Holds per-test state in unique_ptrs so that init can rebuild it for every data row and cleanup
// can destroy it before the next row.
class TestHelpAboutNotes : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::DatenordnerFixture> m_f;
    std::unique_ptr<SideFiles> m_dateien;
    std::unique_ptr<DayNoteWindow> m_notiz;

    // Shortcut to the fixture's recorded dialogs. scriptedAnswers is set before an action that may
    // ask a question; questions and messages are counted afterwards.
    HeadlessDialogs& dialoge() { return m_f->dialoge.dialogs(); }

    // Path of the day note for kTag as the store names it; tests use it to check whether the file
    // exists.
    QString notizDatei() const { return m_dateien->notizPfad(QStringLiteral("2025-03-03")); }

    // Opens the editor on the day's note and types `text` at its end.
    void oeffnenUndTippen(const QString& text)
    {
        // Loads the note from disk first, so the editor starts from the file's state. It then
        // waits for the window to be exposed so that key events reach a live widget. A failing
        // QVERIFY here returns only from this helper, not from the calling test.
        m_notiz->setNotiz(tagesNotizInhalt(*m_dateien, kTag));
        m_notiz->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_notiz.get()));
        tippen(m_notiz->memo(), text);
    }

private Q_SLOTS:
    void init()
    {
        // Each data row gets its own fixture folder, so files written by one row never carry over
        // into the next.
        m_f = std::make_unique<test::DatenordnerFixture>(QDateTime(kTag, QTime(10, 0)));
        m_dateien = std::make_unique<SideFiles>(m_f->ordner());
        m_notiz = std::make_unique<DayNoteWindow>(*m_dateien);
    }

    void cleanup()
    {
        // The editor was built on m_dateien, so it is destroyed first and never outlives the
        // store.
        m_notiz.reset();
        m_dateien.reset();
        m_f.reset();
    }

    // Rows for how note text splits into file lines. A single trailing break ends the last line
    // instead of opening an empty one, while a lone break still yields one empty line. Example:
    // "\n\n" gives two empty lines, not three.
    void lineCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("zeilen");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("one line") << "Arzt" << QStringList{"Arzt"};
        QTest::newRow("trailing break not counted") << "Arzt\n" << QStringList{"Arzt"};
        QTest::newRow("only a break") << "\n" << QStringList{""};
        QTest::newRow("empty lines") << "\n\n" << QStringList{"", ""};
    }

    void lineCount()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, zeilen);
        QCOMPARE(DayNoteWindow::zeilen(text), zeilen);
    }

    // Saves two lines, loads them back as note content, and checks three things: the dated
    // caption, the window title taken from it, and the text joined with \n.
    void captionAndContent()
    {
        m_dateien->saveNotiz(QStringLiteral("2025-03-03"),
                             {QStringLiteral("Bäcker"), QStringLiteral("Post")});
        const TagesNotizInhalt inhalt = tagesNotizInhalt(*m_dateien, kTag);
        // 3 March 2025 is a Monday, so the caption names Montag.
        QCOMPARE(inhalt.titel, QStringLiteral("Notizen zum Montag, 03.03.2025"));
        m_notiz->setNotiz(inhalt);
        QCOMPARE(m_notiz->windowTitle(), inhalt.titel);
        QCOMPARE(m_notiz->memo()->toPlainText(), QStringLiteral("Bäcker\nPost"));
        // Loading content through setNotiz must leave geaendert false, so that only edits made in
        // the window count as changes.
        QVERIFY(!m_notiz->geaendert());
    }

    // How the editor leaves the note file, by key or button.
    void closing_data()
    {
        QTest::addColumn<QString>("vorher"); // empty: no file
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("aktion");
        QTest::addColumn<int>("antwort");     // for the question, -1: none expected
        QTest::addColumn<QString>("nachher"); // "-": no file
        QTest::addColumn<bool>("offen");

        // Read each row as: file before, typed text, action, scripted answer, file after, and
        // whether the window is still open. Example "esc changed yes": the file holds "alt", "+"
        // is typed at its end, Escape asks, and Yes saves "alt+" and closes.
        QTest::newRow("ok writes") << ""
                                   << "Zahnarzt 9 Uhr"
                                   << "ctrl+enter" << -1 << "Zahnarzt 9 Uhr" << false;
        QTest::newRow("ctrl+s on a button") << ""
                                            << "Post"
                                            << "ctrl+s button" << -1 << "Post" << false;
        QTest::newRow("ok on empty deletes") << "alt"
                                             << ""
                                             << "clear+ok" << -1 << "-" << false;
        // A single typed break is saved as a file with one empty line, unlike truly empty text,
        // which deletes the file.
        QTest::newRow("only a line break stays") << ""
                                                 << "\n"
                                                 << "ok" << -1 << "" << false;
        QTest::newRow("delete button") << "alt"
                                       << ""
                                       << "loeschen" << -1 << "-" << false;
        QTest::newRow("cancel writes nothing") << "alt"
                                               << "neu"
                                               << "abbrechen" << -1 << "alt" << false;
        // Nothing typed means nothing changed, so Escape closes without asking.
        QTest::newRow("esc unchanged no question") << "alt"
                                                   << ""
                                                   << "esc" << -1 << "alt" << false;
        QTest::newRow("esc changed yes") << "alt"
                                         << "+"
                                         << "esc" << int(UserDialogs::Answer::Yes) << "alt+" << false;
        QTest::newRow("esc changed no") << "alt"
                                        << "+"
                                        << "esc" << int(UserDialogs::Answer::No) << "alt" << false;
        // Cancel on the question keeps the editor open and leaves the file as it was.
        QTest::newRow("esc changed left open") << "alt"
                                               << "+"
                                               << "esc" << int(UserDialogs::Answer::Cancel) << "alt" << true;
        // Emptying the text by select-all and delete, then pressing Escape, asks nothing and keeps
        // "alt" on disk.
        QTest::newRow("esc after deleting all by hand") << "alt"
                                                        << ""
                                                        << "clear+esc" << -1 << "alt" << false;
    }

    // Runs one row in order. It seeds the file, hooks the change report, scripts an answer if a
    // question is expected, opens the editor and types, performs the action, and then checks the
    // question count, visibility, the file and the report.
    void closing()
    {
        QFETCH(QString, vorher);
        QFETCH(QString, getippt);
        QFETCH(QString, aktion);
        QFETCH(int, antwort);
        QFETCH(QString, nachher);
        QFETCH(bool, offen);

        // An empty vorher means no file at all, not an empty file.
        if (!vorher.isEmpty())
            m_dateien->saveNotiz(QStringLiteral("2025-03-03"), {vorher});
        QStringList gemeldet;
        // Collects every note name the window reports as written.
        m_notiz->setNotizGeaendert([&](const QString& name) { gemeldet.append(name); });
        if (antwort >= 0)
            dialoge().scriptedAnswers = {UserDialogs::Answer(antwort)};
        oeffnenUndTippen(getippt);

        QPlainTextEdit* memo = m_notiz->memo();
        // The clear actions select all and delete first. "clear+ok" and "clear+esc" then reach the
        // ok and esc branches below by their suffix.
        if (aktion.startsWith(QStringLiteral("clear"))) {
            QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(memo, Qt::Key_Delete);
        }
        if (aktion == QStringLiteral("ctrl+enter"))
            QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
        else if (aktion == QStringLiteral("ctrl+s button")) {
            // Ctrl+S goes to the focused button named Drucken, not to the memo, to check that the
            // shortcut acts from anywhere in the window.
            auto* knopf = m_notiz->findChild<QPushButton*>(QStringLiteral("Drucken"));
            knopf->setFocus();
            QTest::keyClick(knopf, Qt::Key_S, Qt::ControlModifier);
        } else if (aktion.endsWith(QStringLiteral("ok")))
            QTest::mouseClick(m_notiz->findChild<QPushButton*>(QStringLiteral("Ok")), Qt::LeftButton);
        else if (aktion == QStringLiteral("loeschen"))
            QTest::mouseClick(m_notiz->findChild<QPushButton*>(QStringLiteral("Loeschen")), Qt::LeftButton);
        else if (aktion == QStringLiteral("abbrechen"))
            QTest::mouseClick(m_notiz->findChild<QPushButton*>(QStringLiteral("Abbrechen")), Qt::LeftButton);
        else if (aktion.endsWith(QStringLiteral("esc")))
            QTest::keyClick(memo, Qt::Key_Escape);

        // Exactly one question when an answer was scripted, none otherwise.
        QCOMPARE(dialoge().questions.size(), antwort >= 0 ? 1 : 0);
        QCOMPARE(m_notiz->isVisible(), offen);
        // "-" means the file must be gone afterwards.
        if (nachher == QStringLiteral("-")) {
            QVERIFY(!QFile::exists(notizDatei()));
        } else {
            QStringList zeilen;
            QVERIFY(m_dateien->loadNotiz(QStringLiteral("2025-03-03"), zeilen));
            QCOMPARE(zeilen.join(u'\n'), nachher);
        }
        // A write, and so one change report, is expected for ok, the ctrl actions, the delete
        // button and a Yes answer. Cancel, plain Escape and No report nothing. "clear+ok" counts
        // through its "ok".
        const bool geschrieben =
            aktion.contains(QStringLiteral("ok")) || aktion.contains(QStringLiteral("ctrl")) ||
            aktion == QStringLiteral("loeschen") || antwort == int(UserDialogs::Answer::Yes);
        QCOMPARE(gemeldet, geschrieben ? QStringList{QStringLiteral("2025-03-03")} : QStringList{});
    }

    // The day's note flag follows the file after the editor closed.
    void openTagesNotizRefreshesTheFlag()
    {
        // A real calendar over the same folder with its own settings file, and a separate editor
        // working on the calendar's side files.
        SettingsStore settings(m_f->pfad(QStringLiteral("settings41.ini")));
        Kalender kalender(m_f->ordner(), &settings);
        DayNoteWindow fenster(kalender.seitendateien());
        TagPtr tag = kalender.GetTag(kTag);
        QVERIFY(!tag->notizfileavailable);

        // Makes a callback for OpenTagesNotiz that stands in for the user: it loads the handed
        // content, replaces the text and confirms with ok.
        auto eintippen = [&](const QString& text) {
            // text is captured by value because it is the outer lambda's parameter and is gone by
            // the time OpenTagesNotiz calls this one.
            return [&fenster, text](const TagesNotizInhalt& inhalt) {
                fenster.setNotiz(inhalt);
                fenster.memo()->setPlainText(text);
                fenster.ok();
            };
        };
        // Saving text makes OpenTagesNotiz return true and sets the flag both on the held day
        // object and on the one the calendar hands out anew.
        QVERIFY(OpenTagesNotiz(kalender, kTag, tag, eintippen(QStringLiteral("Geburtstag Oma"))));
        QVERIFY(tag->notizfileavailable);
        QVERIFY(kalender.GetTag(kTag)->notizfileavailable);

        // Confirming empty text deletes the note. The call returns false and both flags drop.
        QVERIFY(!OpenTagesNotiz(kalender, kTag, tag, eintippen(QString())));
        QVERIFY(!tag->notizfileavailable);
        QVERIFY(!kalender.GetTag(kTag)->notizfileavailable);
    }

    // A day note or "MeineHilfe.txt" that is there but cannot be read is reported with
    // its path and the reason, and the windows neither replace nor delete it.
    void unreadableFilesAreLeftAlone_data()
    {
        QTest::addColumn<bool>("notiz");  // the day note, else the user's help notes
        QTest::addColumn<bool>("ordner"); // a folder of that name, else a file without read permission
        QTest::newRow("day note folder") << true << true;
        QTest::newRow("day note without permission") << true << false;
        QTest::newRow("my help folder") << false << true;
        QTest::newRow("my help without permission") << false << false;
    }

    void unreadableFilesAreLeftAlone()
    {
        QFETCH(bool, notiz);
        QFETCH(bool, ordner);
        // A folder can't be read as a file even by root, but root ignores a missing read
        // permission, so only the permission rows are skipped.
        if (!ordner && geteuid() == 0)
            QSKIP("root reads every file");
        // The same path is used either way; either a folder is created there or a file that can be
        // written but not read.
        const QString datei = notiz ? notizDatei() : m_dateien->path(DateiNamen::MeineHilfe);
        if (ordner) {
            QVERIFY(QDir().mkpath(datei));
        } else {
            test::writeAll(datei, "geheim\r\n");
            QVERIFY(QFile::setPermissions(datei, QFileDevice::WriteOwner));
        }
        // Checks that the object survived. A folder must still be a folder. A file is made
        // readable for a moment, must still hold its exact bytes, and then loses read permission
        // again.
        const auto unversehrt = [&] {
            if (ordner)
                return QFileInfo(datei).isDir();
            QFile::setPermissions(datei, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            const bool gleich = test::readAll(datei) == "geheim\r\n";
            QFile::setPermissions(datei, QFileDevice::WriteOwner);
            return gleich;
        };
        // Expected start of the error message: the native path in quotes, CRLF, then the reason in
        // parentheses, which differs between a folder and missing permission.
        const QString lesefehler =
            QStringLiteral("Fehler: Die Datei \"") + QDir::toNativeSeparators(datei) +
            QStringLiteral("\" konnte nicht gelesen werden!\r\n(") +
            (ordner ? QStringLiteral("Es handelt sich um einen Ordner, nicht um eine Datei")
                    : QStringLiteral("Zugriff verweigert (keine Berechtigung)")) +
            u')';

        if (notiz) {
            // The calendar does not open the editor on it.
            SettingsStore settings(m_f->pfad(QStringLiteral("settings41.ini")));
            Kalender kalender(m_f->ordner(), &settings);
            bool geoeffnet = false;
            // The callback would set geoeffnet. It must not run; exactly one message is shown
            // instead.
            OpenTagesNotiz(kalender, kTag, kalender.GetTag(kTag),
                           [&](const TagesNotizInhalt&) { geoeffnet = true; });
            QVERIFY(!geoeffnet);
            QCOMPARE(dialoge().messages.size(), 1);
            QVERIFY(dialoge().messages.first().startsWith(lesefehler));

            // Handed to the editor all the same, it stays read-only and writes nothing.
            const TagesNotizInhalt inhalt = tagesNotizInhalt(*m_dateien, kTag);
            // The loaded content itself is marked unreadable.
            QVERIFY(!inhalt.lesbar);
            m_notiz->setNotiz(inhalt);
            m_notiz->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_notiz.get()));
            // The window locks: the memo is read-only and shows the lock placeholder, and Ok and
            // Loeschen are disabled.
            QVERIFY(m_notiz->gesperrt());
            QVERIFY(m_notiz->memo()->isReadOnly());
            QCOMPARE(m_notiz->memo()->placeholderText(), DayNoteWindow::Gesperrt);
            QVERIFY(!m_notiz->findChild<QPushButton*>(QStringLiteral("Ok"))->isEnabled());
            QVERIFY(!m_notiz->findChild<QPushButton*>(QStringLiteral("Loeschen"))->isEnabled());
            // Delete and Ctrl+Enter are still tried directly. The window closes, the file stays as
            // it was and one more message appears.
            m_notiz->loeschen();
            QTest::keyClick(m_notiz->memo(), Qt::Key_Return, Qt::ControlModifier);
            QVERIFY(!m_notiz->isVisible());
            QCOMPARE(dialoge().messages.size(), 2);
        } else {
            // Constructing the help window reads the user's notes and reports the failure once.
            // Typing in the notes tab and closing then adds a second message saying the notes will
            // not be overwritten.
            HelpWindow hilfe(test::programDir() + u'/', *m_dateien);
            QCOMPARE(dialoge().messages.size(), 1);
            QVERIFY(dialoge().messages.first().startsWith(lesefehler));
            hilfe.show();
            hilfe.seiten()->setCurrentIndex(1);
            tippen(hilfe.meineHilfe(), QStringLiteral("neu"));
            hilfe.close();
            QCOMPARE(dialoge().messages.size(), 2);
            QVERIFY(dialoge().messages.last().contains(QStringLiteral("wird sie nicht überschrieben")));
        }
        // In every row the file or folder must be left as it was found.
        QVERIFY(unversehrt());
    }

    void helpTextIsShipped()
    {
        // Built on the program directory, where the help text is expected, so no message may
        // appear.
        HelpWindow hilfe(test::programDir() + u'/', *m_dateien);
        QVERIFY(dialoge().messages.isEmpty());
        const QString text = hilfe.hilfe()->toPlainText();
        // Keywords that must occur in the help tab; a failure names the missing one.
        for (const char* stichwort : {"Strg.+Enter", "Strg.+Leertaste", "F11", "Strg.+1", "Meine Hilfe"})
            QVERIFY2(text.contains(QString::fromUtf8(stichwort)), stichwort);
        QCOMPARE(hilfe.windowTitle(), QStringLiteral("Hilfe, Tipps und Tastenkombinationen"));
        QCOMPARE(hilfe.seiten()->tabText(0), QStringLiteral("Hilfe"));
        QCOMPARE(hilfe.seiten()->tabText(1), QStringLiteral("Meine Hilfe"));
    }

    void missingHelpTextIsReported()
    {
        // Built on the data folder, which holds no help text, so exactly one message appears, and
        // it names ProgrammHilfe.
        HelpWindow hilfe(m_f->ordner(), *m_dateien);
        QCOMPARE(dialoge().messages.size(), 1);
        QVERIFY(dialoge().messages.first().contains(QStringLiteral("ProgrammHilfe")));
        // The user's notes are there all the same.
        QCOMPARE(hilfe.meineHilfe()->toPlainText(), HelpWindow::standardNotizen().join(u'\n'));
    }

    // Three windows in turn over the same file. Defaults closed by Escape write nothing. A line
    // typed at the end is saved on close. A third window loads that line.
    void myHelpIsSavedWhenChanged()
    {
        const QString datei = m_dateien->path(DateiNamen::MeineHilfe);
        {
            HelpWindow hilfe(test::programDir() + u'/', *m_dateien);
            hilfe.show();
            QTest::keyClick(&hilfe, Qt::Key_Escape);
            QVERIFY(!hilfe.isVisible());
            QVERIFY(!QFile::exists(datei)); // unchanged defaults are not written
        }
        {
            HelpWindow hilfe(test::programDir() + u'/', *m_dateien);
            hilfe.show();
            hilfe.seiten()->setCurrentIndex(1);
            // The cursor goes to the end so that the typed break opens a new last line.
            hilfe.meineHilfe()->moveCursor(QTextCursor::End);
            tippen(hilfe.meineHilfe(), QStringLiteral("\nF5 springt zu heute – prima"));
            QCOMPARE(hilfe.aenderungsmarke(), 19);
            hilfe.close();
            // The saved lines end with the typed line, split off by the break.
            QStringList zeilen = m_dateien->loadMeineHilfe();
            QCOMPARE(zeilen.last(), QStringLiteral("F5 springt zu heute – prima"));
            QCOMPARE(zeilen.size(), 8);
        }
        HelpWindow wieder(test::programDir() + u'/', *m_dateien);
        QVERIFY(wieder.meineHilfe()->toPlainText().endsWith(QStringLiteral("heute – prima")));
        // A freshly loaded window starts with a change mark of 0, unlike the window that was typed
        // in.
        QCOMPARE(wieder.aenderungsmarke(), 0);
    }

    // Notes the previous version wrote as rich text stay rich text; plain notes stay plain.
    void myHelpKeepsItsForm_data()
    {
        // Each row gives the raw file bytes, the plain text the window should show, and whether
        // the file should be treated as rich text.
        QTest::addColumn<QByteArray>("datei");
        QTest::addColumn<QString>("gezeigt");
        QTest::addColumn<bool>("rtf");
        // For the rich-text row the shown text ends with a line break, and the test later checks
        // that "wichtige" is still bold.
        QTest::newRow("rich text of the previous version")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}}\r\n"
                          "\\viewkind4\\uc1\\pard\\f0\\fs23 F\\'fcr \\b wichtige\\b0  Dinge\\par\r\n}\r\n")
            << QStringLiteral("Für wichtige Dinge\n") << true;
        // In the plain-text row the trailing CRLF does not show up in the editor.
        QTest::newRow("plain text") << QByteArray("F\xfcr wichtige Dinge\r\n")
                                    << QStringLiteral("Für wichtige Dinge") << false;
    }

    void myHelpKeepsItsForm()
    {
        QFETCH(QByteArray, datei);
        QFETCH(QString, gezeigt);
        QFETCH(bool, rtf);
        const QString pfad = m_dateien->path(DateiNamen::MeineHilfe);
        // The bytes are written raw, so the window loads exactly what such a file holds.
        test::writeAll(pfad, datei);
        {
            HelpWindow hilfe(test::programDir() + u'/', *m_dateien);
            // The form is detected on load. Typing at the end and closing must save in that same
            // form.
            QCOMPARE(hilfe.meineHilfeIstRtf(), rtf);
            QCOMPARE(hilfe.meineHilfe()->toPlainText(), gezeigt);
            hilfe.show();
            hilfe.seiten()->setCurrentIndex(1);
            hilfe.meineHilfe()->moveCursor(QTextCursor::End);
            tippen(hilfe.meineHilfe(), QStringLiteral("Neu"));
            hilfe.close();
        }
        const QByteArray geschrieben = test::readAll(pfad);
        // The saved file starts with the RTF header exactly when it was rich text before.
        QCOMPARE(geschrieben.startsWith("{\\rtf"), rtf);
        HelpWindow wieder(test::programDir() + u'/', *m_dateien);
        QCOMPARE(wieder.meineHilfeIstRtf(), rtf);
        // Typed text follows whatever the shown text ended with. Example: the rich row reads "Für
        // wichtige Dinge\nNeu".
        QCOMPARE(wieder.meineHilfe()->toPlainText(), gezeigt + QStringLiteral("Neu"));
        if (rtf) {
            // charFormat reports the format of the character before the cursor, so indexOf + 1
            // checks the first letter of "wichtige", which must still be bold after saving and
            // reloading.
            QTextCursor c(wieder.meineHilfe()->document());
            c.setPosition(static_cast<int>(gezeigt.indexOf(QStringLiteral("wichtige"))) + 1);
            QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
        }
    }

    // The pictures stand where the headings and links are, each with its hint, all inside
    // the window; the product picture and the payment button open the home page.
    // Another program writes the file an open editor shows: untouched, the editor shows
    // it at once; with typing here the two are merged, or where both changed the same
    // line the user decides (the other version goes to the clipboard); the save writes
    // what the editor then holds.
    void outsideChangeMeetsTheOpenEditor_data()
    {
        QTest::addColumn<bool>("hilfe"); // "MeineHilfe.txt", else the day note
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QByteArray>("draussen");
        QTest::addColumn<int>("antwort"); // -1: no question, 1 yes (mine), 0 no (theirs)
        QTest::addColumn<QString>("erwartet");
        // Both editors get the same four cases, with a prefix so that row names stay unique.
        // Example "same line, mine": the file held Bäcker and Post, " heute" is typed after Post,
        // the outside write changes that line to "Post 9 Uhr", and Yes keeps "Post heute".
        for (const bool hilfe : {false, true}) {
            const QByteArray name = hilfe ? "help: " : "note: ";
            QTest::newRow(QByteArray(name + "untouched").constData())
                << hilfe << QString() << QByteArray("Metzger\r\nPost\r\n") << -1
                << QStringLiteral("Metzger\nPost");
            QTest::newRow(QByteArray(name + "other lines").constData())
                << hilfe << QStringLiteral("\nKino") << QByteArray("Metzger\r\nPost\r\n") << -1
                << QStringLiteral("Metzger\nPost\nKino");
            QTest::newRow(QByteArray(name + "same line, mine").constData())
                << hilfe << QStringLiteral(" heute") << QByteArray("Bäcker\r\nPost 9 Uhr\r\n") << 1
                << QStringLiteral("Bäcker\nPost heute");
            QTest::newRow(QByteArray(name + "same line, theirs").constData())
                << hilfe << QStringLiteral(" heute") << QByteArray("Bäcker\r\nPost 9 Uhr\r\n") << 0
                << QStringLiteral("Bäcker\nPost 9 Uhr");
        }
    }

    void outsideChangeMeetsTheOpenEditor()
    {
        QFETCH(bool, hilfe);
        QFETCH(QString, getippt);
        QFETCH(QByteArray, draussen);
        QFETCH(int, antwort);
        QFETCH(QString, erwartet);
        const QString datei = hilfe ? m_dateien->path(DateiNamen::MeineHilfe) : notizDatei();
        QVERIFY(hilfe ? m_dateien->saveMeineHilfe({QStringLiteral("Bäcker"), QStringLiteral("Post")})
                      : m_dateien->saveNotiz(QStringLiteral("2025-03-03"),
                                             {QStringLiteral("Bäcker"), QStringLiteral("Post")}));
        // The help window exists only in help rows; text reads from whichever editor is in use.
        std::unique_ptr<HelpWindow> hilfeFenster;
        QWidget* editor = nullptr;
        std::function<QString()> text;
        if (hilfe) {
            hilfeFenster = std::make_unique<HelpWindow>(test::programDir() + u'/', *m_dateien);
            hilfeFenster->show();
            hilfeFenster->seiten()->setCurrentIndex(1);
            hilfeFenster->meineHilfe()->moveCursor(QTextCursor::End);
            editor = hilfeFenster->meineHilfe();
            // Captured by reference, so each poll by QTRY reads the live editor.
            text = [&] { return hilfeFenster->meineHilfe()->toPlainText(); };
        } else {
            m_notiz->setNotiz(tagesNotizInhalt(*m_dateien, kTag));
            m_notiz->show();
            editor = m_notiz->memo();
            text = [&] { return m_notiz->memo()->toPlainText(); };
        }
        // Waiting on the editor's top-level window covers both kinds of editor.
        QVERIFY(QTest::qWaitForWindowExposed(editor->window()));
        tippen(editor, getippt);
        // The answer is set before the outside write because the question can come as soon as the
        // change is noticed.
        if (antwort >= 0)
            dialoge().scriptedAnswers = {antwort ? UserDialogs::Answer::Yes : UserDialogs::Answer::No};

        // Written as another program writes: a new file renamed over the old one.
        test::writeAll(datei + QStringLiteral(".neu"), draussen);
        QVERIFY(QFile::remove(datei) && QFile::rename(datei + QStringLiteral(".neu"), datei));
        // The change is picked up asynchronously. QTRY polls for up to ten seconds, first for the
        // question and then for the resulting text.
        if (antwort >= 0)
            QTRY_COMPARE_WITH_TIMEOUT(dialoge().questions.size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(text(), erwartet, 10000);
        QCOMPARE(dialoge().questions.size(), antwort >= 0 ? 1 : 0);
        // The version not chosen goes to the clipboard. This is checked only where a clipboard
        // exists.
        if (antwort >= 0 && QGuiApplication::clipboard())
            QCOMPARE(QGuiApplication::clipboard()->text(),
                     antwort ? QStringLiteral("Bäcker\nPost 9 Uhr") : QStringLiteral("Bäcker\nPost heute"));

        // Closing the help window or confirming the note saves. The file must then hold exactly
        // the expected text, and no further question may be asked.
        if (hilfe)
            hilfeFenster->close();
        else
            m_notiz->ok();
        QStringList zeilen;
        QCOMPARE(TextDatei::readFile(datei, zeilen), TextDatei::ReadStatus::Read);
        QCOMPARE(zeilen.join(u'\n'), erwartet);
        QCOMPARE(dialoge().questions.size(), antwort >= 0 ? 1 : 0);
    }

    void aboutShowsItsPictures()
    {
        // Records the links opened while the test runs.
        ScopedLinkRecorder links;
        AboutWindow info(QStringLiteral("kalender.example.org"));
        info.show();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        // Tooltips expected on picture widgets. One of them sits on two pictures, as the count
        // below checks.
        const QStringList hinweise{QStringLiteral("Haben Sie Tirsanel auch gern?"),
                                   QStringLiteral("Tirsanel"),
                                   QStringLiteral("Ahaaaa..."),
                                   QStringLiteral("Achsoooo..."),
                                   QStringLiteral("Sosoooo..."),
                                   QStringLiteral("Klick mich und ab geht die Post!"),
                                   QStringLiteral("Ich bin eine kleine Weltkugel, aber drehen kann ich mich "
                                                  "noch nicht...")};
        QStringList gefunden;
        int unterster = 0;
        // Every visible child must lie inside the window. Labels with a pixmap and buttons with an
        // icon count as pictures, and their tooltips are collected.
        for (QWidget* w : info.findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            const QRect r(w->mapTo(&info, QPoint(0, 0)), w->size());
            QVERIFY2(info.rect().contains(r), qPrintable(w->objectName()));
            auto* l = qobject_cast<QLabel*>(w);
            auto* k = qobject_cast<QPushButton*>(w);
            const bool bild = (l && !l->pixmap().isNull()) || (k && !k->icon().isNull());
            if (bild)
                gefunden << w->toolTip();
            // Tracks the lowest bottom edge of the content, leaving out startseite, OK and kugel2,
            // so the gap to startseite is measured from what stands above it.
            if (w->objectName() != QLatin1String("startseite") && w->objectName() != QLatin1String("OK") &&
                w->objectName() != QLatin1String("kugel2"))
                unterster = std::max(unterster, r.bottom());
        }
        for (const QString& h : hinweise)
            QVERIFY2(gefunden.contains(h), qPrintable(h));
        QCOMPARE(gefunden.count(QStringLiteral("Sosoooo...")), 2);
        // No large empty area between the texts and the link at the bottom.
        auto* startseite = info.findChild<QLabel*>(QStringLiteral("startseite"));
        // The gap from that edge down to the startseite link must stay under 60 pixels; on failure
        // the actual gap is printed.
        QVERIFY2(startseite->mapTo(&info, QPoint(0, 0)).y() - unterster < 60,
                 qPrintable(QString::number(startseite->mapTo(&info, QPoint(0, 0)).y() - unterster)));

        // The product picture and the payment button must each open a link, and both links must be
        // the same.
        info.findChild<QPushButton*>(QStringLiteral("produktbild"))->click();
        info.findChild<QPushButton*>(QStringLiteral("bezahlknopf"))->click();
        QCOMPARE(links.geoeffnet.size(), 2);
        QCOMPARE(links.geoeffnet.first(), links.geoeffnet.last());
        info.close();
    }

    void aboutClosesItselfOnlyWhenShownAtStart()
    {
        ScopedLinkRecorder links;
        AboutWindow info(QStringLiteral("kalender.example.org"));
        // zeigenMitTimer returns only once the window has closed, so the checks run from a zero
        // timer posted beforehand. Inside the call the close timer runs with 20000 ms; cutting it
        // to 1 ms lets it close the window and end the call.
        QTimer::singleShot(0, &info, [&] {
            QVERIFY(info.closeTimer()->isActive());
            QCOMPARE(info.closeTimer()->interval(), 20000);
            // Fire early instead of waiting 20 seconds.
            info.closeTimer()->setInterval(1);
        });
        info.zeigenMitTimer();
        // Once the timer has closed the window, it is hidden and the timer has stopped.
        QVERIFY(!info.isVisible());
        QVERIFY(!info.closeTimer()->isActive());

        // zeigen also returns only after closing. No close timer may run there, so the test
        // activates the info link itself and then closes the window with Escape.
        QTimer::singleShot(0, &info, [&] {
            QVERIFY(!info.closeTimer()->isActive());
            auto* verweis = info.findChild<QLabel*>(QStringLiteral("infoseite"));
            Q_EMIT verweis->linkActivated(QStringLiteral("info"));
            QTest::keyClick(&info, Qt::Key_Escape);
        });
        info.zeigen();
        // Activating the info link opened exactly one address, built from the host name given to
        // the constructor.
        QCOMPARE(links.geoeffnet.size(), 1);
        QCOMPARE(links.geoeffnet.first().toString(),
                 QStringLiteral("https://kalender.example.org/TirOnline"));
        QCOMPARE(info.windowTitle(), QStringLiteral("Info"));
    }
};

// QTEST_MAIN creates the QApplication the widgets need, and the moc include supplies the Q_OBJECT
// code for a class declared in a .cpp file.
QTEST_MAIN(TestHelpAboutNotes)
#include "TestHelpAboutNotes.moc"
