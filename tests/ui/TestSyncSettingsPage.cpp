#include "platform/UserDialogs.h"
#include "platform/WebLinks.h"
#include "storage/Einstellungen.h"
#include "storage/KeyringBackend.h"
#include "storage/SettingsStore.h"
#include "ui/SyncSettingsPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

class TestSyncSettingsPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<PasswordStore> m_passwoerter;
    std::unique_ptr<SyncSettingsPage> m_seite;
    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;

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
        m_dialoge = std::make_unique<ScopedHeadlessDialogs>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<SettingsStore>(m_dir->path() + QStringLiteral("/settings41.ini"));
        m_passwoerter = std::make_unique<PasswordStore>(*m_settings, std::make_shared<MemoryKeyring>());
        m_seite = std::make_unique<SyncSettingsPage>(*m_passwoerter);
    }

    void cleanup()
    {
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
        QVERIFY(QTest::qWaitForWindowExposed(m_seite.get()));
        QLabel* warnung = m_seite->httpsWarnung();
        QVERIFY(warnung->isVisible());
        QCOMPARE(warnung->text(), SyncSettingsPage::HttpsWarnung);
        auto* https = ctl<QCheckBox>("useSSL");
        https->click();
        QVERIFY(!warnung->isVisible());
        https->click();
        QVERIFY(warnung->isVisible());
        e.useSSL = true;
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
        QCOMPARE(aus, e);

        auto* server = ctl<QLineEdit>("SyncServer");
        server->setText(QStringLiteral("  andere.example.org  "));
        m_seite->ausSteuerelementen(aus);
        QCOMPARE(aus.SyncServer, QStringLiteral("andere.example.org"));
    }

    // A page that is no web address is never opened; the user learns why.
    void buttonsOpenThePagesOrSayWhyNot()
    {
        ScopedLinkRecorder links;
        Einstellungen e;
        e.ServerURL = QStringLiteral("Ab12");
        e.SyncNeuesKontoURL = QStringLiteral("ftp://konto.example.org/");
        e.SyncKontoVerwaltenURL = QStringLiteral("https://konto.example.org/v");
        m_seite->inSteuerelemente(e);
        ctl<QPushButton>("Button10")->click();
        QVERIFY(links.geoeffnet.isEmpty());
        QCOMPARE(m_dialoge->dialogs().messages.size(), 1);
        QVERIFY(
            m_dialoge->dialogs().messages.first().contains(QStringLiteral("\"ftp://konto.example.org/\"")));

        ctl<QPushButton>("BitBtn5")->click();
        QCOMPARE(links.geoeffnet.size(), 1);
        QCOMPARE(links.geoeffnet.first().toString(), QStringLiteral("https://konto.example.org/v/Ab12"));

        ctl<QLineEdit>("SyncKontoVerwaltenURL")->setText(QStringLiteral("kein Link"));
        ctl<QPushButton>("BitBtn5")->click();
        QCOMPARE(links.geoeffnet.size(), 1);
        QVERIFY(m_dialoge->dialogs().messages.last().contains(QStringLiteral("\"kein Link\"")));
    }
};

QTEST_MAIN(TestSyncSettingsPage)
#include "TestSyncSettingsPage.moc"
