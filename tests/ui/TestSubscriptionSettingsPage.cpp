#include "storage/KeyringBackend.h"
#include "storage/SettingsStore.h"
#include "subscriptions/AboVerwaltung.h"
#include "support/KalenderFixture.h"
#include "ui/editor/EntryEditor.h"
#include "ui/subscriptions/SubscriptionController.h"
#include "ui/subscriptions/SubscriptionDialog.h"
#include "ui/subscriptions/SubscriptionSettingsPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace tirsanel;

namespace {

const QDateTime kJetzt(QDate(2026, 12, 1), QTime(10, 0));

QByteArray kalender(const QByteArray& summary)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\nBEGIN:VEVENT\r\nUID:s1@verein\r\n"
           "DTSTART:20261205T150000\r\nSUMMARY:" +
           summary + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Plays the user of the next modal dialog once it is open.
void imDialog(const std::function<void(SubscriptionDialog&)>& benutzer)
{
    auto* warten = new QTimer;
    warten->setInterval(10);
    QObject::connect(warten, &QTimer::timeout, [warten, benutzer] {
        auto* dialog = qobject_cast<SubscriptionDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        warten->stop();
        warten->deleteLater();
        benutzer(*dialog);
    });
    warten->start();
}

void ausfuellen(SubscriptionDialog& d, const QString& adresse, const QString& name)
{
    d.findChild<QLineEdit*>(QStringLiteral("Adresse"))->setText(adresse);
    d.findChild<QLineEdit*>(QStringLiteral("Name"))->setText(name);
}

} // namespace

class TestSubscriptionSettingsPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::KalenderFixture> m_f;
    std::unique_ptr<AboVerwaltung> m_verwaltung;
    std::unique_ptr<SubscriptionSettingsPage> m_seite;

    QString ics() const { return m_f->pfad(QStringLiteral("verein.ics")); }
    QTreeWidget* liste() const { return m_seite->liste(); }

    void abonniert()
    {
        Abonnement a;
        a.name = QStringLiteral("Verein");
        a.adresse = ics();
        QVERIFY(m_verwaltung->hinzufuegen(a, nullptr));
        QVERIFY(m_verwaltung->aktualisieren(QStringLiteral("Verein")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_verwaltung->laeuft(), 20000);
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<test::KalenderFixture>(kJetzt);
        QFile f(ics());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kalender("Vereinsfeier"));
        f.close();
        m_verwaltung = std::make_unique<AboVerwaltung>(m_f->kalender);
        m_seite = std::make_unique<SubscriptionSettingsPage>();
        m_seite->setVerwaltung(m_verwaltung.get());
        m_seite->resize(700, 400);
        m_seite->show();
    }

    void cleanup()
    {
        m_seite.reset();
        m_verwaltung.reset();
        m_f.reset();
    }

    // A wrong address keeps the dialog open with a message; the right one subscribes and fetches.
    void abonnierenUeberDenDialog()
    {
        QVERIFY(!m_seite->findChild<QPushButton*>(QStringLiteral("AboEntfernen"))->isEnabled());
        imDialog([this](SubscriptionDialog& d) {
            QCOMPARE(d.findChild<QSpinBox*>(QStringLiteral("Intervall"))->value(), 6);
            QVERIFY(d.findChild<QCheckBox*>(QStringLiteral("Sichtbar"))->isChecked());
            QVERIFY(!d.findChild<QCheckBox*>(QStringLiteral("Wecker"))->isChecked());
            ausfuellen(d, QStringLiteral("ftp://verein.example/termine.ics"), QStringLiteral("Verein"));
            imDialog([this](SubscriptionDialog& zweiter) {
                ausfuellen(zweiter, ics(), QStringLiteral("Verein"));
                zweiter.findChild<QSpinBox*>(QStringLiteral("Intervall"))->setValue(12);
                zweiter.accept();
            });
            d.accept();
        });
        m_seite->findChild<QPushButton*>(QStringLiteral("AboNeu"))->click();
        QCOMPARE(m_f->dialoge->messages.size(), 1);
        QVERIFY(m_f->dialoge->messages.first().contains(QStringLiteral("beginnt nicht mit")));
        QCOMPARE(m_verwaltung->abos().size(), 1);
        QCOMPARE(m_verwaltung->abos().first().intervallStunden, 12);
        QTRY_COMPARE_WITH_TIMEOUT(m_f->kalender.abonnierteTermine().size(), 1, 20000);
        QCOMPARE(liste()->topLevelItemCount(), 1);
        QTRY_VERIFY(liste()
                        ->topLevelItem(0)
                        ->text(SubscriptionSettingsPage::ZustandSpalte)
                        .startsWith(QStringLiteral("Abgerufen am 01.12.2026 10:00")));
        QCOMPARE(liste()->topLevelItem(0)->text(SubscriptionSettingsPage::IntervallSpalte),
                 QStringLiteral("alle 12 h"));
    }

    // The password of an address is shown nowhere: the list and the dialog show the
    // address with at most the user name, and a change in the dialog keeps it.
    void passwortNieSichtbar()
    {
        auto keyring = std::make_shared<MemoryKeyring>();
        m_verwaltung->setSchluesselbund(keyring);
        Abonnement a;
        a.name = QStringLiteral("Verein");
        a.adresse = QStringLiteral("http://anna:Sesam-42@127.0.0.1:9/t.ics");
        QVERIFY(m_verwaltung->hinzufuegen(a, nullptr));
        QCOMPARE(liste()->topLevelItemCount(), 1);
        QVERIFY(!liste()->topLevelItem(0)->text(SubscriptionSettingsPage::AdresseSpalte).contains(u"Sesam"));
        liste()->setCurrentItem(liste()->topLevelItem(0));
        QString gezeigt;
        imDialog([&gezeigt](SubscriptionDialog& d) {
            gezeigt = d.findChild<QLineEdit*>(QStringLiteral("Adresse"))->text();
            d.findChild<QSpinBox*>(QStringLiteral("Intervall"))->setValue(24);
            d.accept();
        });
        m_seite->findChild<QPushButton*>(QStringLiteral("AboAendern"))->click();
        QCOMPARE(gezeigt, QStringLiteral("http://anna@127.0.0.1:9/t.ics"));
        QCOMPARE(m_verwaltung->abos().first().intervallStunden, 24);
        QCOMPARE(keyring->entries.values(), QStringList{QStringLiteral("Sesam-42")});
    }

    void haekchenBlendetAus()
    {
        abonniert();
        const TerminPtr t = m_f->kalender.abonnierteTermine().first();
        QVERIFY(m_f->kalender.sichtbarkeit().showThisT(*t));
        liste()->topLevelItem(0)->setCheckState(SubscriptionSettingsPage::NameSpalte, Qt::Unchecked);
        QVERIFY(!m_verwaltung->abo(QStringLiteral("Verein")).sichtbar);
        QVERIFY(!m_f->kalender.sichtbarkeit().showThisT(*m_f->kalender.abonnierteTermine().first()));
        // Kept for the next start.
        QList<Abonnement> gespeichert;
        QVERIFY(AboListe(m_f->ordner()).lesen(gespeichert));
        QVERIFY(!gespeichert.first().sichtbar);
    }

    void entfernenFragtVorher()
    {
        abonniert();
        liste()->topLevelItem(0)->setSelected(true);
        auto* entfernen = m_seite->findChild<QPushButton*>(QStringLiteral("AboEntfernen"));
        QVERIFY(entfernen->isEnabled());
        m_f->dialoge->scriptedAnswers = {UserDialogs::Answer::No};
        entfernen->click();
        QCOMPARE(m_verwaltung->abos().size(), 1);
        QVERIFY(m_f->dialoge->questions.last().contains(QStringLiteral("„Verein“")));
        liste()->topLevelItem(0)->setSelected(true);
        entfernen->click();
        QVERIFY(m_verwaltung->abos().isEmpty());
        QVERIFY(m_f->kalender.abonnierteTermine().isEmpty());
        QCOMPARE(liste()->topLevelItemCount(), 0);
    }

    // The day menu offers the subscription and switches each calendar like a category.
    void tagesmenueSchaltetAbonnements()
    {
        SettingsStore settings(m_f->pfad(QStringLiteral("settings41.ini")));
        SubscriptionController controller(m_f->kalender, settings, nullptr);
        QMenu leer;
        controller.menueErgaenzen(leer, nullptr);
        QVERIFY(leer.findChild<QAction*>(QStringLiteral("KalenderAbonnieren")));
        QVERIFY(!leer.findChild<QMenu*>(QStringLiteral("AbonnierteKalender")));

        abonniert();
        QWidget fenster;
        controller.attach(fenster);
        QMenu menu;
        controller.menueErgaenzen(menu, nullptr);
        auto* anzeigen = menu.findChild<QMenu*>(QStringLiteral("AbonnierteKalender"));
        QVERIFY(anzeigen);
        QCOMPARE(anzeigen->actions().size(), 1);
        QAction* schalter = anzeigen->actions().first();
        QCOMPARE(schalter->text(), QStringLiteral("Verein"));
        QVERIFY(schalter->isChecked());
        schalter->trigger();
        QVERIFY(!controller.verwaltung().abo(QStringLiteral("Verein")).sichtbar);
        QVERIFY(!m_f->kalender.sichtbarkeit().showThisT(*m_f->kalender.abonnierteTermine().first()));
    }

    // The editor of a subscribed entry: nothing to change, the button makes a copy.
    void editorNurZumLesen()
    {
        EntryEditor editor(nullptr, nullptr);
        TerminFormWerte w = editor.werte();
        w.nurLesen = true;
        w.herkunft = QStringLiteral("Verein");
        editor.setWerte(w);
        auto* ok = editor.findChild<QPushButton*>(QStringLiteral("OKButton1"));
        QCOMPARE(ok->text(), QStringLiteral("Kopie bearbeiten"));
        QVERIFY(!editor.findChild<QWidget*>(QStringLiteral("Auswahl"))->isEnabled());
        QVERIFY(editor.findChild<QLineEdit*>(QStringLiteral("DocumentLinkEdit"))->isReadOnly());
        QCOMPARE(editor.findChild<QLabel*>(QStringLiteral("NurLesenHinweis"))->text(),
                 QStringLiteral("Abonniert aus „Verein“ – nur zum Lesen."));
        QVERIFY(editor.werte().nurLesen);
        w.nurLesen = false;
        editor.setWerte(w);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(editor.findChild<QWidget*>(QStringLiteral("Auswahl"))->isEnabled());
    }
};

QTEST_MAIN(TestSubscriptionSettingsPage)
#include "TestSubscriptionSettingsPage.moc"
