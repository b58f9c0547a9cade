// The exchange window, the print dialog and the printouts: menu, tool bar, keys, loading,
// importing, the offer of dropped files and the entry menu's "Exportieren"; the print
// dialog's sheet and its stored settings; printed pages rendered to PDF and read back.
#include "exchange/AustauschDatei.h"
#include "exchange/TextExport.h"
#include "model/TerminStore.h"
#include "storage/DataFolder.h"
#include "storage/SettingsStore.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"
#include "ui/CalendarProgram.h"
#include "ui/DruckSeite.h"
#include "ui/ExchangeController.h"
#include "ui/ExchangeWindow.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowController.h"
#include "ui/MarkedDaysPicture.h"
#include "ui/PrintDialog.h"
#include "ui/QtUserDialogs.h"
#include "ui/TaskPanel.h"
#include "ui/TextPrintout.h"
#include "view/DesignVerwaltung.h"
#include "view/ZeilenHoehe.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegion>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

const QDateTime kJetzt(QDate(2026, 12, 13), QTime(10, 0));

struct Fenster : KalenderFixture
{
    Fenster() : KalenderFixture(kJetzt)
    {
        form.setDateiWahl([this](bool speichern, const QString& filter) {
            wahlen << (speichern ? QStringLiteral("speichern ") : QStringLiteral("laden ")) + filter;
            return naechsteDatei;
        });
    }
    QString tir6(const QString& name, const QStringList& texte)
    {
        TerminListe l;
        for (const QString& t : texte)
            l << eintrag(TerminTyp::Termin, kJetzt.date(), t);
        writeAll(pfad(name), AustauschDatei::tir6Inhalt(l));
        return pfad(name);
    }
    QStringList zeilen(QListWidget* liste) const
    {
        QStringList out;
        for (int i = 0; i < liste->count(); ++i)
            out << liste->item(i)->text();
        return out;
    }

    TForm5 form{kalender};
    QStringList wahlen;
    QString naechsteDatei;
};

QStringList texte(const TerminListe& l)
{
    QStringList out;
    for (const TerminPtr& t : l)
        out << t->Text;
    return out;
}

// Lines of the to-do and yearly printouts on one A4 page: below the heading (20 pt) at
// a tenth of the page, 1.2 line heights at 12 pt each, down to 90 % of the page.
int listenZeilenProSeite()
{
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("mass.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    auto hoehe = [&](int punkte) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(punkte);
        return QFontMetrics(QFont(f, &writer), &writer).height();
    };
    const int ph = writer.height();
    const int a = static_cast<int>(hoehe(12) * 1.2);
    int n = 1;
    while (ph * 0.9 >= ph / 10 + hoehe(20) + a + a * n)
        ++n;
    return n;
}

// Lines of the marked days' printout on its first A4 page at 300 dpi: below the heading
// (20 pt) at a fifteenth of the page, 1.1 line heights at 10 pt each, down to 90 %.
int markierteTageZeilenAufErsterSeite()
{
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("mass.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    auto hoehe = [&](int punkte) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(punkte);
        return QFontMetrics(QFont(f, &writer), &writer).height();
    };
    const int ph = writer.height();
    const int d = static_cast<int>(hoehe(10) * 1.1);
    int n = 1;
    while (ph * 0.9 >= ph / 15 + hoehe(20) + d * (n + 1))
        ++n;
    return n;
}

bool popplerDa()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

// What poppler reads in a PDF: its text, and its number of pages (-1 when unreadable).
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    return p.waitForFinished(30000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

int pdfSeiten(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000))
        return -1;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Answers like HeadlessDialogs and notes the window each box would belong to.
struct BesitzerMerker : HeadlessDialogs
{
    void message(const QString& text, Icon icon) override
    {
        fenster << QtUserDialogs::parentWindow();
        HeadlessDialogs::message(text, icon);
    }
    Answer question(const QString& text, bool withCancel, bool withAll, bool withNo) override
    {
        fenster << QtUserDialogs::parentWindow();
        return HeadlessDialogs::question(text, withCancel, withAll, withNo);
    }
    QList<QWidget*> fenster;
};

} // namespace

class TestExchangeWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowAndMenu()
    {
        Fenster f;
        QCOMPARE(f.form.windowTitle(), QStringLiteral("Import / Export von einzelnen Terminen"));
        QCOMPARE(f.form.minimumSize(), QSize(400, 400));
        QCOMPARE(f.form.pages()->tabText(0), QStringLiteral("Export"));
        QCOMPARE(f.form.pages()->tabText(1), QStringLiteral("Import"));
        QStringList menue;
        for (QAction* a : f.form.menu()->actions())
            menue << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(menue.mid(0, 13),
                 (QStringList{"alle Termine markieren", "markierte Termine löschen", "-",
                              ".tir Datei laden (aus Tirsanel 5)", "-",
                              "alle Termine des im Kalender markierten Bereichs exportieren",
                              "alle jährlichen Termine exportieren", "alle Aufgaben exportieren",
                              "alle Serientermine exportieren", "alle Tagesfarben exportieren",
                              "alle mehrtägigen Termine exportieren",
                              "alle Terminarten der aktuellen Konfiguration exportieren",
                              "alle Termine exportieren"}));
        QStringList knoepfe;
        for (QToolButton* b : f.form.findChildren<QToolButton*>()) {
            if (b->objectName().startsWith(QStringLiteral("dxButton")))
                knoepfe << b->text();
        }
        QCOMPARE(knoepfe, (QStringList{"*.tir6 speichern", "*.tir6 laden", "Importieren", "Mehr..."}));
    }

    // Saving writes the export list as exchange file; an empty list opens no dialog.
    void savingTheExportList()
    {
        Fenster f;
        f.form.speichern();
        QVERIFY(f.wahlen.isEmpty());

        f.add(TerminTyp::Jaehrlich, QDate(1980, 3, 1), QStringLiteral("Geburtstag"));
        f.add(TerminTyp::Termin, kJetzt.date(), QStringLiteral("Termin"));
        f.form.menu()->actions().at(6)->trigger(); // yearly entries
        QCOMPARE(f.form.exportList()->count(), 1);
        QVERIFY(f.zeilen(f.form.exportList())[0].contains(QStringLiteral("Geburtstag")));
        f.naechsteDatei = f.pfad(QStringLiteral("aus.tir6"));
        f.form.speichern();
        QCOMPARE(f.wahlen, QStringList{"speichern Tirsanel-Termine (*TIR6)|*.TIR6"});
        QCOMPARE(readAll(f.naechsteDatei), AustauschDatei::tir6Inhalt({f.kalender.termine().first()}));
        QCOMPARE(f.dialoge->messages.last(), TForm5::Gespeichert);
    }

    void keysOfTheWindow()
    {
        Fenster f;
        for (int i = 0; i < 3; ++i)
            f.add(TerminTyp::Termin, kJetzt.date(), QString::number(i));
        f.form.menu()->actions().last()->trigger(); // iCalendar item is last, "alle Termine" before it
        f.form.menu()->actions().at(12)->trigger();
        QCOMPARE(f.form.exportList()->count(), 3);
        f.form.show();
        f.form.importList()->setFocus();
        QTest::keyClick(f.form.importList(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.form.exportList()->selectedItems().size(), 3);
        f.form.exportList()->setCurrentRow(1);
        QTest::keyClick(f.form.exportList(), Qt::Key_Delete);
        QCOMPARE(f.zeilen(f.form.exportList()).size(), 2);
        QVERIFY(f.zeilen(f.form.exportList())[1].contains(QStringLiteral("2")));
        QTest::keyClick(f.form.exportList(), Qt::Key_Escape);
        QVERIFY(!f.form.isVisible());
    }

    // Two files loaded one after the other, a selection imported, then nothing is left.
    void loadingAndImporting()
    {
        Fenster f;
        QVERIFY(f.form.loadExchangeFile(f.tir6(QStringLiteral("a.tir6"), {"a0", "a1"})));
        QVERIFY(f.form.loadExchangeFile(f.tir6(QStringLiteral("b.tir6"), {"b0"})));
        QCOMPARE(f.form.pages()->currentIndex(), 1);
        QCOMPARE(f.form.importList()->count(), 3);
        f.form.importList()->item(2)->setSelected(true);
        f.form.importList()->item(0)->setSelected(true);
        f.form.importieren();
        QCOMPARE(texte(f.kalender.termine()), (QStringList{"a0", "b0"}));
        QCOMPARE(f.dialoge->messages.last(), QStringLiteral("2 Termine wurden importiert."));
        f.form.importList()->clearSelection();
        f.form.importieren();
        QCOMPARE(f.dialoge->messages.last(), QStringLiteral("0 Termine wurden importiert."));
        QCOMPARE(texte(f.vonPlatte()->termine()), (QStringList{"a0", "b0"}));
    }

    void brokenFileAddsNothing()
    {
        Fenster f;
        writeAll(f.pfad(QStringLiteral("kaputt.tir6")), "[{\"Typ\":0,");
        QVERIFY(!f.form.loadExchangeFile(f.pfad(QStringLiteral("kaputt.tir6"))));
        QCOMPARE(f.form.importList()->count(), 0);
        QVERIFY(f.dialoge->messages.last().contains(QStringLiteral("„kaputt.tir6“")));
        QVERIFY(f.kalender.termine().isEmpty());
    }

    // An entry the calendar cannot use is named in the warning and never reaches the list.
    void unusableEntryIsNamedNotListed()
    {
        Fenster f;
        auto fremd = eintrag(TerminTyp::Termin, kJetzt.date(), QStringLiteral("fremde Art"));
        fremd->Typ = 9;
        const TerminListe l{eintrag(TerminTyp::Termin, kJetzt.date(), QStringLiteral("gut")), fremd};
        writeAll(f.pfad(QStringLiteral("gemischt.tir6")), AustauschDatei::tir6Inhalt(l));
        QVERIFY(f.form.loadExchangeFile(f.pfad(QStringLiteral("gemischt.tir6"))));
        QCOMPARE(f.form.importList()->count(), 1);
        const QString warnung = f.dialoge->messages.last();
        QVERIFY2(warnung.contains(QStringLiteral("„gemischt.tir6“")) &&
                     warnung.contains(QStringLiteral("„fremde Art“")) &&
                     warnung.contains(QStringLiteral("unbekannte Art 9")),
                 qPrintable(warnung));
        f.form.importieren();
        QCOMPARE(texte(f.kalender.termine()), QStringList{"gut"});
    }

    // A file offered from the command line or a drop on the main window is imported after one
    // question; the window closes with an empty import list.
    void offeredFiles_data()
    {
        QTest::addColumn<bool>("ja");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void offeredFiles()
    {
        QFETCH(bool, ja);
        Fenster f;
        f.add(TerminTyp::Termin, kJetzt.date(), QStringLiteral("da"));
        f.form.menu()->actions().at(12)->trigger();
        f.dialoge->scriptedAnswers = {ja ? UserDialogs::Answer::Yes : UserDialogs::Answer::No};
        f.form.dateienAnbieten(
            {f.tir6(QStringLiteral("c.tir6"), {"neu"}), f.pfad(QStringLiteral("fehlt.tir6"))}, true);
        QCOMPARE(f.dialoge->questions, QStringList{TForm5::ImportFrage});
        const QStringList erwartet = ja ? QStringList{"da", "neu"} : QStringList{"da"};
        QCOMPARE(texte(f.kalender.termine()), erwartet);
        QCOMPARE(f.form.exportList()->count(), 0);
        QCOMPARE(f.form.importList()->count(), 0);
        QVERIFY(!f.form.isVisible());
    }

    // The window stays on top of the others: its question and messages are its own, or
    // they would open behind it, also for a file named on the command line.
    void boxesBelongToTheWindow()
    {
        Fenster f;
        QWidget hauptfenster;
        hauptfenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hauptfenster));
        hauptfenster.activateWindow();
        auto* merker = new BesitzerMerker;
        UserDialogs::setInstance(std::unique_ptr<UserDialogs>(merker));
        f.form.dateienAnbieten({f.tir6(QStringLiteral("c.tir6"), {"neu"})}, false);
        QCOMPARE(merker->questions, QStringList{TForm5::ImportFrage});
        QCOMPARE(merker->messages, QStringList{QStringLiteral("1 Termine wurden importiert.")});
        QCOMPARE(merker->fenster, (QList<QWidget*>{&f.form, &f.form}));
        QCOMPARE(texte(f.kalender.termine()), QStringList{"neu"});
        // Outside the window's commands the boxes go to the active window as before.
        merker->fenster.clear();
        UserDialogs::instance().message(QStringLiteral("anderes"));
        QVERIFY(merker->fenster.first() != &f.form);
    }

    void commandsNeedMarkedDays()
    {
        KalenderFixture f(kJetzt);
        DesignVerwaltung designs(programDir());
        ExchangeController c(f.kalender, designs);
        bool gefragt = false;
        c.setBildStufe([&](const QString&) {
            gefragt = true;
            return std::optional<MarkedDaysPicture::Optionen>();
        });
        c.notizenKopieren();
        c.markierteTageAlsTextDrucken();
        c.markierteTageAlsJpg();
        c.markierteTageDrucken();
        QCOMPARE(f.dialoge->messages, QStringList(4, ExchangeController::KeineMarkierung));
        QVERIFY(!gefragt);
        QVERIFY(!QFile::exists(f.pfad(QStringLiteral("AlleNotizen.txt"))));
    }

    // The picture of 28 January to 3 March side by side is three day-list widths (and gaps)
    // wide; the colour options leave the palette of the screen as it was.
    void pictureOfMarkedDays_data()
    {
        QTest::addColumn<bool>("nebeneinander");
        QTest::addColumn<int>("breite");
        QTest::newRow("months side by side") << true << 3 * (300 + 5);
        QTest::newRow("all days underneath") << false << 300;
    }
    void pictureOfMarkedDays()
    {
        QFETCH(bool, nebeneinander);
        QFETCH(int, breite);
        KalenderFixture f(kJetzt);
        DesignVerwaltung designs(programDir());
        QVERIFY(designs.setDesignFromFile(QStringLiteral("Standard"), designs.hauptDesign()));
        const Hintergrundpalette vorher = designs.hintergrundpalette();
        QList<QDate> tage;
        for (QDate d(2026, 1, 28); d <= QDate(2026, 3, 3); d = d.addDays(1))
            tage << d;
        MarkedDaysPicture::Optionen o;
        o.nebeneinander = nebeneinander;
        o.moFrOhneFarbe = true;
        o.saSoOhneFarbe = true;
        const QImage bild = MarkedDaysPicture::rendern(f.kalender, designs, ZeichenOptionen(), tage, 300, o);
        QCOMPARE(bild.width(), breite);
        QVERIFY(bild.height() > 30);
        QVERIFY(designs.hintergrundpalette() == vorher);

        // One printed page with title, subtitle and the picture, read back from the PDF.
        const QString pdf = f.pfad(QStringLiteral("b.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setResolution(150);
            const QSize blatt = DruckBlatt::blatt(false);
            ExchangeController::bildSeiteDrucken(
                writer, bild, QStringLiteral("Kalender: 28.01.2026 bis 03.03.2026"),
                QStringLiteral("Erstellt am"),
                DruckBlatt::bildNachZuruecksetzen(blatt, DruckBlatt::vorschau(bild.size(), blatt, 100)),
                blatt, 100, {{DruckBlatt::notizenNachZuruecksetzen(), QStringLiteral("Notiz am Rand")}});
        }
        if (!popplerDa())
            QSKIP("pdftotext or pdfinfo (poppler-utils) is not installed");
        QCOMPARE(pdfSeiten(pdf), 1);
        const QString inhalt = pdfText(pdf);
        QVERIFY2(inhalt.contains(QStringLiteral("Kalender: 28.01.2026 bis")), qPrintable(inhalt));
        QVERIFY(inhalt.contains(QStringLiteral("Notiz am Rand")));
    }

    // The sheet of the second stage: "Zurücksetzen", orientation, zoom and both drags.
    // Side by side, a multi-day bar's label stays within the rows of its days: the bar
    // starts near the end of February, and its label must not stand below the three
    // rows of March. Nothing is drawn outside the rows (the line above a row holds the
    // top edge of a bar).
    void pictureSideBySideKeepsLabelsInTheirRows()
    {
        KalenderFixture f(kJetzt);
        DesignVerwaltung designs(programDir());
        QVERIFY(designs.setDesignFromFile(QStringLiteral("Standard"), designs.hauptDesign()));
        TerminPtr ski =
            f.add(TerminTyp::Mehrtaegig, QDate(2026, 2, 26), QStringLiteral("Skiurlaub in den Bergen"));
        ski->DatumZeitEnde = toDateValue(QDate(2026, 3, 5));
        f.kalender.tage().TagCacheLeeren();
        QList<QDate> tage;
        for (QDate d(2026, 1, 26); d <= QDate(2026, 3, 3); d = d.addDays(1))
            tage << d;
        MarkedDaysPicture::Optionen o;
        o.nebeneinander = true;
        const QImage bild = MarkedDaysPicture::rendern(f.kalender, designs, ZeichenOptionen(), tage, 300, o);
        QList<BildAnordnung::Zeile> zeilen;
        for (const QDate& d : tage)
            zeilen.append({d, std::max(1, CMeasureItem(
                                              dayNumber(toDateValue(d)),
                                              [&f](qint64 t) {
                                                  return f.kalender.tage().GetTag(static_cast<DateValue>(t));
                                              },
                                              designs.hauptDesign(), f.kalender.sichtbarkeit(),
                                              designs.standardZeilenhoehe()))});
        const BildAnordnung anordnung = BildAnordnung::berechnen(zeilen, 300, true);
        QCOMPARE(bild.size(), anordnung.groesse);
        QRegion zeilenFlaeche;
        for (const QRect& r : anordnung.plaetze)
            zeilenFlaeche += r.adjusted(0, -1, 0, 0);
        int fremd = 0;
        for (int y = 0; y < bild.height(); ++y) {
            for (int x = 0; x < bild.width(); ++x) {
                if (!zeilenFlaeche.contains(QPoint(x, y)) && bild.pixel(x, y) != qRgb(255, 255, 255))
                    ++fremd;
            }
        }
        QCOMPARE(fremd, 0);
    }

    void printSheet()
    {
        TForm9 dialog;
        QImage bild(1000, 500, QImage::Format_RGB32);
        bild.fill(Qt::gray);
        QTimer::singleShot(0, &dialog, [&] {
            // Closed however the checks end, so a failure cannot leave the dialog open.
            const auto schliessen = qScopeGuard([&] { dialog.reject(); });
            // Without text panels the picture takes the whole zoom.
            QCOMPARE(dialog.zoom(), 100);
            QCOMPARE(dialog.bildPanel().size(), DruckBlatt::vorschau(bild.size(), {210, 297}, 100));
            dialog.setQuerformat(true);
            QCOMPARE(dialog.sheet()->size(), QSize(297, 210));
            dialog.setZoom(80);
            QCOMPARE(dialog.bildPanel().size(), DruckBlatt::vorschau(bild.size(), {297, 210}, 80));
            const QPoint vorher = dialog.bildPanel().topLeft();

            QLabel* panel = dialog.panelImg();
            auto maus = [&](QEvent::Type typ, const QPoint& p, Qt::MouseButton knopf) {
                QMouseEvent e(typ, QPointF(p), panel->mapToGlobal(QPointF(p)), knopf,
                              typ == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(knopf),
                              Qt::NoModifier);
                QCoreApplication::sendEvent(panel, &e);
            };
            maus(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
            maus(QEvent::MouseMove, {25, 15}, Qt::LeftButton);
            maus(QEvent::MouseButtonRelease, {25, 15}, Qt::LeftButton);
            QCOMPARE(dialog.bildPanel().topLeft(), vorher + QPoint(20, 10));
            maus(QEvent::MouseButtonPress, {5, 5}, Qt::RightButton);
            maus(QEvent::MouseMove, {60, 40}, Qt::RightButton);
            maus(QEvent::MouseButtonRelease, {60, 40}, Qt::RightButton);
            QCOMPARE(dialog.bildPanel(), QRect(vorher + QPoint(20, 10), QSize(60, 40)));
            QVERIFY(dialog.eigeneAnordnung());
        });
        QVERIFY(!dialog.zweiteStufe(bild, QStringLiteral("Titel"), QStringLiteral("Untertitel")));
        QCOMPARE(dialog.titel(), QStringLiteral("Titel"));
    }

    // The sheet a fresh dialog shows, with every text panel on: nothing covers the picture,
    // the subtitle or another panel, neither on the sheet nor on the printed page, and
    // "Zurücksetzen" brings that layout back after the user moved things.
    void defaultSheetLeavesEverythingFree_data()
    {
        QTest::addColumn<bool>("quer");
        QTest::addColumn<QSize>("bild");
        const QSize dreiMonate(3 * 305, 701);   // side by side, January to March
        const QSize vierzehnTage(300, 14 * 40); // one column of two weeks
        const QSize fastQuadratisch(900, 1000);
        QTest::newRow("portrait, three months") << false << dreiMonate;
        QTest::newRow("portrait, two weeks") << false << vierzehnTage;
        QTest::newRow("portrait, nearly square") << false << fastQuadratisch;
        QTest::newRow("landscape, three months") << true << dreiMonate;
        QTest::newRow("landscape, two weeks") << true << vierzehnTage;
        QTest::newRow("landscape, nearly square") << true << fastQuadratisch;
    }
    void defaultSheetLeavesEverythingFree()
    {
        QFETCH(bool, quer);
        QFETCH(QSize, bild);
        QImage bildDaten(bild, QImage::Format_RGB32);
        bildDaten.fill(Qt::gray);
        const QString untertitel = QStringLiteral("Erstellt am 13.12.2026 mit Tirsanel - www.tirsanel.de");
        TForm9 dialog;
        for (const char* name : {"ToDoMitdrucken", "NotizenMitdrucken", "AufgabenMitdrucken"})
            dialog.findChild<QCheckBox*>(QLatin1String(name))->setChecked(true);
        dialog.setQuerformat(quer);
        QTemporaryDir dir;
        QTimer::singleShot(0, &dialog, [&] {
            const auto schliessen = qScopeGuard([&] { dialog.reject(); });
            const QList<QRect> panels{dialog.bildPanel(), dialog.todoPanel(), dialog.notizenPanel(),
                                      dialog.aufgabenPanel()};
            const QRect blatt(QPoint(0, 0), dialog.sheet()->size());
            const QRect unter = dialog.untertitelVorschau()->geometry();
            QVERIFY2(blatt.contains(unter), qPrintable(QStringLiteral("%1").arg(unter.bottom())));
            for (qsizetype i = 0; i < panels.size(); ++i) {
                QVERIFY(blatt.contains(panels[i]));
                QVERIFY2(!panels[i].intersects(unter), qPrintable(QString::number(i)));
                for (qsizetype j = i + 1; j < panels.size(); ++j)
                    QVERIFY2(!panels[i].intersects(panels[j]),
                             qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
            }
            QVERIFY(dialog.zoom() >= 50);
            QVERIFY(!dialog.eigeneAnordnung());

            // The printed page: the picture at its printed size, the panels mapped in
            // proportion, the title and subtitle as wide as their text.
            QPdfWriter writer(dir.filePath(QStringLiteral("seite.pdf")));
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageOrientation(quer ? QPageLayout::Landscape : QPageLayout::Portrait);
            writer.setResolution(300);
            const DruckSeite seite(writer);
            const QRect papier(0, 0, writer.width(), writer.height());
            auto textPlatz = [&](const QRect& zeile, const QFont& schrift, const QString& text) {
                return QRect(zeile.topLeft(),
                             QSize(QFontMetrics(schrift, &writer).horizontalAdvance(text), zeile.height()));
            };
            QList<QRect> gedruckt{textPlatz(seite.titel(), seite.titelSchrift(),
                                            QStringLiteral("Kalender: 01.01.2026 bis 31.03.2026")),
                                  textPlatz(seite.untertitel(), seite.unterSchrift(), untertitel),
                                  seite.bild(bild, dialog.bildPanel(), blatt.size(), dialog.zoom())};
            for (const QRect& p : panels.mid(1))
                gedruckt.append(seite.panel(p, blatt.size()));
            for (qsizetype i = 0; i < gedruckt.size(); ++i) {
                QVERIFY2(papier.contains(gedruckt[i]), qPrintable(QString::number(i)));
                for (qsizetype j = i + 1; j < gedruckt.size(); ++j)
                    QVERIFY2(!gedruckt[i].intersects(gedruckt[j]),
                             qPrintable(QStringLiteral("printed %1 %2").arg(i).arg(j)));
            }

            // Moved, sized and zoomed by hand, then reset.
            QLabel* img = dialog.panelImg();
            for (auto [typ, knopf] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                      std::pair{QEvent::MouseMove, Qt::LeftButton},
                                      std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
                const QPointF p = typ == QEvent::MouseButtonPress ? QPointF(5, 5) : QPointF(40, 60);
                QMouseEvent e(typ, p, img->mapToGlobal(p), Qt::LeftButton, knopf, Qt::NoModifier);
                QCoreApplication::sendEvent(img, &e);
            }
            dialog.findChild<QLabel*>(QStringLiteral("PanelToDo"))->setGeometry(5, 5, 150, 150);
            dialog.setZoom(30);
            QVERIFY(dialog.eigeneAnordnung());
            QVERIFY(dialog.bildPanel() != panels[0]);
            dialog.zuruecksetzen();
            QVERIFY(!dialog.eigeneAnordnung());
            QCOMPARE((QList<QRect>{dialog.bildPanel(), dialog.todoPanel(), dialog.notizenPanel(),
                                   dialog.aufgabenPanel()}),
                     panels);
        });
        QVERIFY(!dialog.zweiteStufe(bildDaten, QStringLiteral("Kalender: 01.01.2026 bis 31.03.2026"),
                                    untertitel));
    }

    // Every choice of the print dialog is in "settings41.ini" once the dialog closes,
    // cancelled or not, and comes back in a dialog made on the same file.
    void printDialogKeepsItsSettings()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("settings41.ini")));
        QRect notizen;
        {
            TForm9 a(nullptr, &store);
            a.untereinander()->setChecked(true);
            a.moFrOhneColor()->setChecked(true);
            a.graustufen()->setChecked(true);
            a.findChild<QCheckBox*>(QStringLiteral("NotizenMitdrucken"))->setChecked(true);
            a.findChild<QSpinBox*>(QStringLiteral("TextOutFontSize"))->setValue(14);
            a.setQuerformat(true);
            a.setZoom(65);
            // Taken with the mouse: from now on the sheet is the user's own arrangement.
            QMouseEvent druck(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(a.panelImg(), &druck);
            QMouseEvent los(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(a.panelImg(), &los);
            a.panelImg()->setGeometry(30, 40, 120, 60);
            a.findChild<QLabel*>(QStringLiteral("PanelAufgaben"))->setGeometry(200, 150, 50, 30);
            notizen = a.notizenPanel();
            a.done(QDialog::Rejected);
        }
        const SettingsStore datei(store.fileName());
        const QString f = TForm9::Fenster;
        QCOMPARE(f, QStringLiteral("Form9"));
        QCOMPARE(datei.intValue(f, QStringLiteral("wieDrucken.ItemIndex"), -1), 1);
        QCOMPARE(datei.intValue(f, QStringLiteral("Ausrichtung.ItemIndex"), -1), 1);
        QCOMPARE(datei.intValue(f, QStringLiteral("TB.Position"), -1), 65);
        QCOMPARE(datei.intValue(f, QStringLiteral("TextOutFontSize.Value"), -1), 14);
        QCOMPARE(datei.boolValue(f, QStringLiteral("graustufen.Checked"), false), true);
        QCOMPARE(datei.boolValue(f, QStringLiteral("SaSoohneColor.Checked"), true), false);
        QCOMPARE(datei.boolValue(f, QStringLiteral("NotizenMitdrucken.Checked"), false), true);
        QCOMPARE(datei.intValue(f, QStringLiteral("PanelImg.Left"), -1), 30);
        QCOMPARE(datei.intValue(f, QStringLiteral("PanelAufgaben.Width"), -1), 50);
        QCOMPARE(datei.intValue(f, QStringLiteral("PanelToDo.Top"), -1), 100);

        // A panel of no size in the file could not be taken with the mouse again.
        store.setInt(f, QStringLiteral("PanelToDo.Width"), 0);
        TForm9 b(nullptr, &store);
        QVERIFY(b.untereinander()->isChecked());
        QVERIFY(b.moFrOhneColor()->isChecked());
        QVERIFY(!b.saSoOhneColor()->isChecked());
        QVERIFY(b.graustufen()->isChecked());
        QVERIFY(b.notizenDrucken());
        QVERIFY(!b.todoDrucken());
        QVERIFY(!b.aufgabenDrucken());
        QCOMPARE(b.schriftgroesse(), 14);
        QVERIFY(b.querformat());
        QCOMPARE(b.sheet()->size(), QSize(297, 210));
        QCOMPARE(b.zoom(), 65);
        QCOMPARE(b.bildPanel(), QRect(30, 40, 120, 60));
        QCOMPARE(b.aufgabenPanel(), QRect(200, 150, 50, 30));
        QCOMPARE(b.notizenPanel(), notizen);
        QCOMPARE(b.todoPanel(), QRect(25, 100, 5, 60));
        QVERIFY(b.eigeneAnordnung());

        // Without the user's own arrangement the sheet is laid out afresh, whatever places
        // the file holds.
        store.setInt(f, QStringLiteral("Blatt.Tag"), 0);
        TForm9 c(nullptr, &store);
        QVERIFY(!c.eigeneAnordnung());
        QCOMPARE(c.zoom(), 100);

        // A file of an earlier version has no mark: its places are the user's own unless
        // they are the old layout.
        SettingsStore alt(dir.filePath(QStringLiteral("alt.ini")));
        alt.setInt(f, QStringLiteral("PanelToDo.Left"), 25);
        alt.setInt(f, QStringLiteral("PanelToDo.Top"), 100);
        alt.setInt(f, QStringLiteral("TB.Position"), 50);
        QVERIFY(!TForm9(nullptr, &alt).eigeneAnordnung());
        alt.setInt(f, QStringLiteral("PanelToDo.Left"), 40);
        TForm9 d(nullptr, &alt);
        QVERIFY(d.eigeneAnordnung());
        QCOMPARE(d.todoPanel().topLeft(), QPoint(40, 100));
        QCOMPARE(d.zoom(), 50);
    }

    // The two small pictures beside " Ausrichtung " choose the orientation like its buttons.
    void orientationPictures()
    {
        TForm9 d;
        QVERIFY(d.hochformatBild()->isChecked());
        d.querformatBild()->click();
        QVERIFY(d.querformat());
        QCOMPARE(d.sheet()->size(), QSize(297, 210));
        QVERIFY(!d.hochformatBild()->isChecked());
        d.querformatBild()->click(); // the chosen one stays chosen
        QVERIFY(d.querformat());
        QVERIFY(d.querformatBild()->isChecked());
        d.hochformatBild()->click();
        QVERIFY(!d.querformat());
        QCOMPARE(d.sheet()->size(), QSize(210, 297));
        d.setQuerformat(true); // the radio buttons move the pictures along
        QVERIFY(d.querformatBild()->isChecked());
        QVERIFY(!d.hochformatBild()->isChecked());
    }

    // The button beside the to-do note prints the note as it stands in the panel, with
    // paging; a cancelled printer set-up prints nothing.
    void todoPrintout_data()
    {
        // The note fills whole pages plus some lines; how many lines a page takes follows
        // from the font the printout gets, which differs between machines.
        QTest::addColumn<int>("volleSeiten");
        QTest::addColumn<int>("rest");
        QTest::addColumn<bool>("drucken");
        QTest::addColumn<int>("seiten");
        QTest::newRow("short note") << 0 << 3 << true << 1;
        QTest::newRow("note filling the page") << 1 << 0 << true << 1;
        QTest::newRow("one line more goes on a second page") << 1 << 1 << true << 2;
        QTest::newRow("printer set-up cancelled") << 0 << 3 << false << 0;
    }
    void todoPrintout()
    {
        QFETCH(int, volleSeiten);
        QFETCH(int, rest);
        QFETCH(bool, drucken);
        QFETCH(int, seiten);
        const int zeilen = volleSeiten * listenZeilenProSeite() + rest;
        KalenderFixture f(kJetzt);
        DesignVerwaltung designs(programDir());
        TaskPanel panel(f.kalender);
        QStringList notiz{QStringLiteral("Milch kaufen"), QString(), QStringLiteral("Steuererklärung")};
        for (int i = 3; i < zeilen; ++i)
            notiz << QStringLiteral("Zeile %1").arg(i);
        panel.todo()->setPlainText(notiz.join(u'\n'));
        ExchangeController c(f.kalender, designs);
        const QString pdf = f.pfad(QStringLiteral("todo.pdf"));
        std::unique_ptr<QPdfWriter> writer;
        int gefragt = 0;
        c.setDruckerWahl([&]() -> QPagedPaintDevice* {
            ++gefragt;
            if (!drucken)
                return nullptr;
            writer = std::make_unique<QPdfWriter>(pdf);
            writer->setPageSize(QPageSize(QPageSize::A4));
            return writer.get();
        });
        c.connectTaskPanel(panel);
        QCOMPARE(panel.todoDruckenButton()->toolTip(), QStringLiteral("Druckt die to-do-Liste aus."));
        panel.todoDruckenButton()->click();
        writer.reset();
        QCOMPARE(gefragt, 1);
        QCOMPARE(QFile::exists(pdf), drucken);
        if (!drucken)
            return;
        if (!popplerDa())
            QSKIP("pdftotext or pdfinfo (poppler-utils) is not installed");
        QCOMPARE(pdfSeiten(pdf), seiten);
        const QString inhalt = pdfText(pdf);
        QVERIFY2(inhalt.contains(TextPrintout::TodoTitel), qPrintable(inhalt));
        QVERIFY(inhalt.contains(QStringLiteral("Milch kaufen")));
        QVERIFY(inhalt.contains(QStringLiteral("Steuererklärung")));
        QVERIFY(inhalt.contains(notiz.last()));
    }

    // The entry menu's "Exportieren" in the running calendar: the window opens on "Export"
    // with the selected entry, and opens all the same on a day without a selected entry.
    void entryMenuExport_data()
    {
        QTest::addColumn<int>("auswahl");
        QTest::addColumn<QStringList>("exportiert");
        QTest::newRow("selected entry") << 0 << QStringList{"Zahnarzt"};
        QTest::newRow("no selected entry") << -1 << QStringList{};
    }
    void entryMenuExport()
    {
        QFETCH(int, auswahl);
        QFETCH(QStringList, exportiert);
        DatenordnerFixture f(kJetzt);
        DataFolder::setupnewuser(programDir() + u'/', f.ordner());
        TerminListe termine{
            eintrag(TerminTyp::Termin, kJetzt.date(), QStringLiteral("Zahnarzt"), QTime(9, 0))};
        QVERIFY(TerminStore(f.ordner()).TermineSpeichern(termine));
        CalendarProgram programm(programDir() + u'/', f.ordner(), f.pfad(QStringLiteral("settings41.ini")));
        programm.mainWindow().start();
        f.dialoge.dialogs().messages.clear();
        MainWindowController& c = programm.controller();
        TForm5* fenster = c.exchange()->window();
        fenster->pages()->setCurrentIndex(1);
        QVERIFY(!fenster->isVisible());

        TagPtr tag = c.kalender().GetTag(kJetzt.date());
        tag->selectedTermin = auswahl;
        c.befehle()->setAktuellerTag(tag);
        c.befehle()->ausfuehren(Befehl::Exportieren);
        QVERIFY(fenster->isVisible());
        QCOMPARE(fenster->pages()->currentIndex(), 0);
        QCOMPARE(texte(fenster->exportListe().termine()), exportiert);
        QCOMPARE(f.dialoge.dialogs().messages, QStringList());
    }

    // Page arithmetic of the text printout, checked on a PDF read back by poppler.
    void textPrintoutToPdf_data()
    {
        // Every day gives three lines: its heading, the appointment and the separator. How
        // many fit on a page follows from the font the printout gets.
        QTest::addColumn<int>("mehrAlsPasst"); // days beyond those that fill the first page; -1: one day
        QTest::addColumn<int>("seiten");
        QTest::newRow("one day") << -1 << 1;
        QTest::newRow("days filling the first page") << 0 << 1;
        QTest::newRow("one day more goes on a second page") << 1 << 2;
    }
    void textPrintoutToPdf()
    {
        QFETCH(int, mehrAlsPasst);
        QFETCH(int, seiten);
        const int tage = mehrAlsPasst < 0 ? 1 : markierteTageZeilenAufErsterSeite() / 3 + mehrAlsPasst;
        KalenderFixture f(kJetzt);
        QList<QDate> daten;
        for (int i = 0; i < tage; ++i) {
            const QDate d = QDate(2026, 12, 1).addDays(i);
            f.add(TerminTyp::Termin, QDateTime(d, QTime(9, 0)), QStringLiteral("Besprechung %1").arg(i));
            daten << d;
        }
        const QString pdf = f.pfad(QStringLiteral("t.pdf"));
        int gedruckt = 0;
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setResolution(300);
            gedruckt = TextPrintout::markierteTage(writer, TextExport::zeilen(f.kalender, daten));
        }
        QCOMPARE(gedruckt, seiten);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30000));
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(seiten))));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString inhalt = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(inhalt.contains(TextPrintout::TermineTitel), qPrintable(inhalt));
        QVERIFY(inhalt.contains(QStringLiteral("01.12.2026 Dienstag Tag:335 KW:49")));
        QVERIFY(inhalt.contains(QStringLiteral("09:00 Besprechung %1").arg(tage - 1)));
        QVERIFY(!inhalt.contains(QStringLiteral("-----")));
    }
};

QTEST_MAIN(TestExchangeWindow)
#include "TestExchangeWindow.moc"
