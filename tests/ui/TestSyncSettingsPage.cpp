/*
 * Tests the sync settings page on its own. Each test builds a fresh page over a password store
 * that reads a settings file in a temporary folder and keeps secrets in an in-memory keyring.
 * Messages the page raises are collected headlessly. The tests push an Einstellungen value into
 * the controls with inSteuerelemente and read it back with ausSteuerelementen. They find controls
 * by object name, click them, and then check the recorded messages, the recorded links and the
 * emitted signals.
 */
#include "platform/UserDialogs.h"
#include "platform/WebLinks.h"
#include "storage/Einstellungen.h"
#include "storage/KeyringBackend.h"
#include "storage/SettingsStore.h"
#include "ui/sync/SyncSettingsPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tirsanel;

class TestSyncSettingsPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    // Built over *m_settings, and the page is built over this store, so cleanup() resets them page
    // first, settings last.
    std::unique_ptr<PasswordStore> m_passwoerter;
    std::unique_ptr<SyncSettingsPage> m_seite;
    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;

    // Looks a control up by object name and ends the whole run with qFatal when it is absent, so a
    // renamed control fails loudly instead of giving a null pointer.
    template <class T> T* ctl(const char* name) const
    {
        T* w = m_seite->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("control %s missing", name);
        return w;
    }

private Q_SLOTS:
    void init()
    {
        // Created first, so every message shown later lands in m_dialoge->dialogs().messages,
        // which the tests read.
        m_dialoge = std::make_unique<ScopedHeadlessDialogs>();
        m_dir = std::make_unique<QTemporaryDir>();
        // A new temporary folder per test keeps stored settings and passwords from carrying over
        // between tests.
        m_settings = std::make_unique<SettingsStore>(m_dir->path() + QStringLiteral("/settings41.ini"));
        m_passwoerter = std::make_unique<PasswordStore>(*m_settings, std::make_shared<MemoryKeyring>());
        m_seite = std::make_unique<SyncSettingsPage>(*m_passwoerter);
    }

    void cleanup()
    {
        // Reverse order of construction. m_dir is not reset here; the next init() replaces it.
        m_seite.reset();
        m_passwoerter.reset();
        m_settings.reset();
        m_dialoge.reset();
    }

    // Without HTTPS the user name and password travel readable: the page says so while
    // the box is off, also when it was stored off.
    void warningWhileHttpsIsOff()
    {
        Einstellungen e;
        e.useSSL = false;
        m_seite->inSteuerelemente(e);
        m_seite->show();
        // isVisible() is only true once the page itself is shown, so the test waits until it is on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_seite.get()));
        QLabel* warnung = m_seite->httpsWarnung();
        QVERIFY(warnung->isVisible());
        QCOMPARE(warnung->text(), SyncSettingsPage::HttpsWarnung);
        auto* https = ctl<QCheckBox>("useSSL");
        // A real click through the check box: the warning follows the box's state and not only the
        // value loaded last.
        https->click();
        QVERIFY(!warnung->isVisible());
        https->click();
        QVERIFY(warnung->isVisible());
        e.useSSL = true;
        // Loading useSSL true hides the warning again, so inSteuerelemente updates it as well.
        m_seite->inSteuerelemente(e);
        QVERIFY(!warnung->isVisible());
    }

    void optionsGoInAndOut()
    {
        Einstellungen e;
        e.SyncServer = QStringLiteral("sync.example.org:8443");
        e.ServerURL = QStringLiteral("Ab12");
        e.SynchronisationAktiv = true;
        e.useSSL = false;
        e.Benutzername = QStringLiteral("anna");
        e.SyncNeuesKontoURL = QStringLiteral("https://konto.example.org/neu");
        e.SyncKontoVerwaltenURL = QStringLiteral("https://konto.example.org/verwalten");
        m_seite->inSteuerelemente(e);
        Einstellungen aus;
        m_seite->ausSteuerelementen(aus);
        // Round trip: every field set above must come back unchanged.
        QCOMPARE(aus, e);

        auto* server = ctl<QLineEdit>("SyncServer");
        // Spaces around the server are dropped on the way out.
        server->setText(QStringLiteral("  andere.example.org  "));
        m_seite->ausSteuerelementen(aus);
        QCOMPARE(aus.SyncServer, QStringLiteral("andere.example.org"));
    }

    // A page that is no web address is never opened; the user learns why.
    void buttonsOpenThePagesOrSayWhyNot()
    {
        // Collects the addresses in geoeffnet instead of opening them.
        ScopedLinkRecorder links;
        Einstellungen e;
        e.ServerURL = QStringLiteral("Ab12");
        e.SyncNeuesKontoURL = QStringLiteral("ftp://konto.example.org/");
        e.SyncKontoVerwaltenURL = QStringLiteral("https://konto.example.org/v");
        m_seite->inSteuerelemente(e);
        // Button10 acts on SyncNeuesKontoURL. The ftp address is refused, nothing opens, and one
        // message quotes the address in double quotes.
        ctl<QPushButton>("Button10")->click();
        QVERIFY(links.geoeffnet.isEmpty());
        QCOMPARE(m_dialoge->dialogs().messages.size(), 1);
        QVERIFY(
            m_dialoge->dialogs().messages.first().contains(QStringLiteral("\"ftp://konto.example.org/\"")));

        ctl<QPushButton>("BitBtn5")->click();
        QCOMPARE(links.geoeffnet.size(), 1);
        QCOMPARE(links.geoeffnet.first().toString(), QStringLiteral("https://konto.example.org/v/Ab12"));

        // The button reads the line edit's current text, not the value loaded earlier.
        ctl<QLineEdit>("SyncKontoVerwaltenURL")->setText(QStringLiteral("kein Link"));
        ctl<QPushButton>("BitBtn5")->click();
        QCOMPARE(links.geoeffnet.size(), 1);
        QVERIFY(m_dialoge->dialogs().messages.last().contains(QStringLiteral("\"kein Link\"")));
    }

    // The button asks for the old password and the new one twice; only two equal new
    // ones are handed on. The password the account then holds is stored at once.
    void newDataPasswordIsAskedTwice_data()
    {
        QTest::addColumn<QString>("neu");
        QTest::addColumn<QString>("wiederholt");
        QTest::addColumn<bool>("weitergegeben");
        QTest::newRow("equal") << QStringLiteral("Neu-2") << QStringLiteral("Neu-2") << true;
        QTest::newRow("different") << QStringLiteral("Neu-2") << QStringLiteral("Neu-3") << false;
    }
    void newDataPasswordIsAskedTwice()
    {
        QFETCH(QString, neu);
        QFETCH(QString, wiederholt);
        QFETCH(bool, weitergegeben);
        QSignalSpy angefordert(m_seite.get(), &SyncSettingsPage::neuVerschluesselnAngefordert);
        bool gesehen = false;
        // The dialog is modal, so the click below does not return until it closes. This zero-delay
        // shot runs inside the dialog's own loop, fills the three fields and presses OK.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            gesehen = true;
            const QList<std::pair<const char*, QString>> eingaben{
                {"AltesDatenpasswort", QStringLiteral("Alt-1")},
                {"NeuesDatenpasswort", neu},
                {"NeuesDatenpasswort2", wiederholt}};
            for (const auto& [name, text] : eingaben) {
                auto* feld = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
                QVERIFY(feld);
                QCOMPARE(feld->echoMode(), QLineEdit::Password);
                feld->setText(text);
            }
            auto* knoepfe = dialog->findChild<QDialogButtonBox*>();
            knoepfe->button(QDialogButtonBox::Ok)->click();
            // When the two entries differ the dialog can still be open after OK; reject() closes
            // it so the click returns.
            if (dialog->isVisible())
                dialog->reject();
        });
        ctl<QPushButton>("DatenNeuVerschluesseln")->click();
        QVERIFY(gesehen);
        QCOMPARE(angefordert.size(), weitergegeben ? 1 : 0);
        if (weitergegeben) {
            QCOMPARE(angefordert.first().at(0).toString(), QStringLiteral("Alt-1"));
            QCOMPARE(angefordert.first().at(1).toString(), neu);
        } else {
            QCOMPARE(m_dialoge->dialogs().messages.size(), 1);
            QVERIFY(m_dialoge->dialogs().messages.first().contains(QStringLiteral("stimmen nicht überein")));
        }

        // Runs in both rows: the page and the password store then both hold Neu-2.
        QVERIFY(m_seite->datenpasswortUebernehmen(QStringLiteral("Neu-2")));
        QCOMPARE(m_seite->passwort(PasswortArt::Datenpasswort), QStringLiteral("Neu-2"));
        QString gespeichert;
        QCOMPARE(m_passwoerter->load(PasswortArt::Datenpasswort, gespeichert), PasswordStore::Status::Ok);
        QCOMPARE(gespeichert, QStringLiteral("Neu-2"));
    }
};

QTEST_MAIN(TestSyncSettingsPage)
#include "TestSyncSettingsPage.moc"
