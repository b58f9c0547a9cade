/*
 * Tests SyncKonto, the sync account as the settings keep it. It checks how the service's base
 * address, the script addresses and the two account web pages are built from the account's fields,
 * and which user names count as read-only. It also checks that speichern and laden carry every
 * field through the settings file. The address tests set fields on a default-constructed account
 * and compare the resulting QUrl; an empty expected string means the URL must be invalid. The
 * storage test writes through SettingsStore and PasswordStore with an in-memory keyring turned on
 * or off, then reads the file back both as raw bytes and through laden.
 */
#include "platform/UserDialogs.h"
#include "storage/KeyringBackend.h"
#include "storage/PasswordStore.h"
#include "storage/SettingsStore.h"
#include "support/TestSupport.h"
#include "sync/SyncKonto.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tirsanel;

// The account as the settings keep it: the service's address, the web pages and the
// passwords in the keyring or in their protected form.
class TestSyncKonto : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void baseAddress_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<QString>("adresse"); // empty: unusable
        // A bare host gets its scheme from useSSL and a trailing "/", so script paths can later be
        // resolved beneath it.
        QTest::newRow("host") << QStringLiteral("sync.example.org") << true
                              << QStringLiteral("https://sync.example.org/");
        QTest::newRow("host and port") << QStringLiteral("sync.example.org:8443") << true
                                       << QStringLiteral("https://sync.example.org:8443/");
        QTest::newRow("without HTTPS")
            << QStringLiteral("127.0.0.1:8080") << false << QStringLiteral("http://127.0.0.1:8080/");
        // A scheme typed into the field is replaced in both directions: useSSL alone decides, the
        // case of the typed scheme does not matter, and an existing trailing slash is not doubled.
        QTest::newRow("scheme follows the switch")
            << QStringLiteral("http://host/tir") << true << QStringLiteral("https://host/tir/");
        QTest::newRow("and the other way")
            << QStringLiteral("HTTPS://host/a/b/") << false << QStringLiteral("http://host/a/b/");
        // Blanks around the field are trimmed before the address is built.
        QTest::newRow("blanks around")
            << QStringLiteral("  host  ") << true << QStringLiteral("https://host/");
        QTest::newRow("IPv6") << QStringLiteral("[::1]:9000") << false
                              << QStringLiteral("http://[::1]:9000/");
        // The rows from here on must give an invalid URL: nothing set, nothing after the scheme, a
        // query, a user part, a port that is not a number, or a blank inside the host.
        QTest::newRow("empty") << QString() << true << QString();
        QTest::newRow("scheme only") << QStringLiteral("https://") << true << QString();
        QTest::newRow("query") << QStringLiteral("host/?x=1") << true << QString();
        QTest::newRow("user in it") << QStringLiteral("anna@host") << true << QString();
        QTest::newRow("port not a number") << QStringLiteral("host:abc") << true << QString();
        QTest::newRow("blank inside") << QStringLiteral("ho st") << true << QString();
    }
    void baseAddress()
    {
        QFETCH(QString, server);
        QFETCH(bool, ssl);
        QFETCH(QString, adresse);
        SyncKonto k;
        k.server = server;
        k.useSSL = ssl;
        const QUrl url = k.basisAdresse();
        // Validity is compared first, and the text only when an address is expected, so an invalid
        // URL is never compared by its string.
        QCOMPARE(url.isValid(), !adresse.isEmpty());
        if (!adresse.isEmpty())
            QCOMPARE(url.toString(), adresse);
    }

    // The access key is one path segment, whatever it holds.
    void scriptsLieBelowTheKey_data()
    {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("adresse");
        // The server "h/p" is set without touching useSSL, yet every expected address starts with
        // https, so a default-constructed account has HTTPS on.
        QTest::newRow("plain") << QStringLiteral("K3y9")
                               << QStringLiteral("https://h/p/TirOnline/K3y9/commit.php");
        // The key is encoded as a single segment: "a/b?c" becomes "a%2Fb%3Fc", so it can neither
        // add path levels nor start a query.
        QTest::newRow("slash and query")
            << QStringLiteral("a/b?c") << QStringLiteral("https://h/p/TirOnline/a%2Fb%3Fc/commit.php");
        QTest::newRow("blanks around")
            << QStringLiteral(" K3y9 ") << QStringLiteral("https://h/p/TirOnline/K3y9/commit.php");
    }
    void scriptsLieBelowTheKey()
    {
        QFETCH(QString, schluessel);
        QFETCH(QString, adresse);
        SyncKonto k;
        k.server = QStringLiteral("h/p");
        k.zugriffsschluessel = schluessel;
        // FullyEncoded keeps the percent escapes in the compared text.
        QCOMPARE(k.skriptAdresse(QStringLiteral("commit.php")).toString(QUrl::FullyEncoded), adresse);
    }

    // The pages "Neues Konto anlegen" and "Konto verwalten": a page of its own wins when a
    // browser may be sent there, otherwise they lie below the service or the maker's host.
    void webPages_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("neuEigen");
        QTest::addColumn<QString>("verwaltenEigen");
        QTest::addColumn<QString>("neu");       // empty: no usable address
        QTest::addColumn<QString>("verwalten"); // empty: no usable address
        QTest::newRow("derived from the service, scheme as the switch says")
            << "sync.example.org/tir" << false << "K/1"
            << ""
            << ""
            << "http://sync.example.org/tir/TirOnline/"
            << "http://sync.example.org/tir/TirOnline/K%2F1";
        QTest::newRow("derived from the service with a port, HTTPS")
            << "sync.example.org:8443" << true << "ab/12"
            << ""
            << ""
            << "https://sync.example.org:8443/TirOnline/"
            << "https://sync.example.org:8443/TirOnline/ab%2F12";
        QTest::newRow("service with a path and a typed scheme, HTTPS off")
            << "https://example.org/kalender/" << false << "ab/12"
            << ""
            << ""
            << "http://example.org/kalender/TirOnline/"
            << "http://example.org/kalender/TirOnline/ab%2F12";
        // With no service set, the fixed maker's host is used, and always over https, whatever the
        // switch says.
        QTest::newRow("no service: the maker's pages") << "" << false << "K/1"
                                                       << ""
                                                       << ""
                                                       << "https://www.tirsanel.de/TirOnline/"
                                                       << "https://www.tirsanel.de/TirOnline/K%2F1";
        QTest::newRow("nothing set, HTTPS: the maker's pages") << "" << true << "ab/12"
                                                               << ""
                                                               << ""
                                                               << "https://www.tirsanel.de/TirOnline/"
                                                               << "https://www.tirsanel.de/TirOnline/ab%2F12";
        // An own manage page gets "/" and the encoded key appended. In the next row the page
        // already ends in "/", so only the key is added, and the query of the own new-account page
        // is kept.
        QTest::newRow("own addresses") << "sync.example.org" << false << "K/1"
                                       << "https://konten.example.org/neu"
                                       << "https://konten.example.org/verwalten"
                                       << "https://konten.example.org/neu"
                                       << "https://konten.example.org/verwalten/K%2F1";
        QTest::newRow("own pages win, query and trailing slash kept")
            << "sync.example.org" << true << "ab/12"
            << "https://konto.example.org/neu?x=1"
            << "http://konto.example.org/verwalten/"
            << "https://konto.example.org/neu?x=1"
            << "http://konto.example.org/verwalten/ab%2F12";
        // An own page must be an absolute http or https address with a host and without user info.
        // A file or javascript URL, a host without a scheme, or embedded credentials all leave the
        // URL invalid.
        QTest::newRow("own pages that are no web addresses") << "" << true << "ab/12"
                                                             << "file:///etc/passwd"
                                                             << "konto.example.org"
                                                             << ""
                                                             << "";
        QTest::newRow("credentials in an own page are refused") << "" << true << "ab/12"
                                                                << "https://user:pw@konto.example.org/"
                                                                << "javascript:alert(1)"
                                                                << ""
                                                                << "";
        // A refused own page leaves its URL invalid even when a service is set; the derived
        // address is used only when no own page is given.
        QTest::newRow("an unusable own page does not fall back to the service")
            << "sync.example.org" << true << "K/1"
            << "ftp://konto.example.org/"
            << "https:///ohne-rechner"
            << ""
            << "";
    }
    void webPages()
    {
        QFETCH(QString, server);
        QFETCH(bool, https);
        QFETCH(QString, schluessel);
        QFETCH(QString, neuEigen);
        QFETCH(QString, verwaltenEigen);
        QFETCH(QString, neu);
        QFETCH(QString, verwalten);
        SyncKonto k;
        k.server = server;
        k.useSSL = https;
        k.zugriffsschluessel = schluessel;
        k.neuesKontoAdresse = neuEigen;
        k.kontoVerwaltenAdresse = verwaltenEigen;
        const QUrl neuUrl = k.neuesKontoUrl();
        const QUrl verwaltenUrl = k.kontoVerwaltenUrl();
        QCOMPARE(neuUrl.isValid(), !neu.isEmpty());
        QCOMPARE(verwaltenUrl.isValid(), !verwalten.isEmpty());
        if (!neu.isEmpty())
            QCOMPARE(neuUrl.toString(QUrl::FullyEncoded), neu);
        if (!verwalten.isEmpty())
            QCOMPARE(verwaltenUrl.toString(QUrl::FullyEncoded), verwalten);
    }

    void readOnlyUser()
    {
        SyncKonto k;
        k.benutzername = QStringLiteral("R_leser");
        // Only an upper-case "R_" prefix makes the user read-only; "r_" does not.
        QVERIFY(k.nurLesend());
        k.benutzername = QStringLiteral("r_leser");
        QVERIFY(!k.nurLesend());
    }

    // What the set-up stores is what the settings page and the next run read; no
    // password is in the file in plain text.
    void storedAsTheSettingsPageDoes_data()
    {
        QTest::addColumn<bool>("schluesselbund");
        QTest::newRow("keyring") << true;
        QTest::newRow("no keyring") << false;
    }
    void storedAsTheSettingsPageDoes()
    {
        QFETCH(bool, schluesselbund);
        // Each row writes to its own temporary folder, so the keyring and no-keyring cases never
        // read each other's file.
        QTemporaryDir dir;
        const QString datei = dir.filePath(QStringLiteral("settings41.ini"));
        auto keyring = std::make_shared<MemoryKeyring>();
        // available decides whether PasswordStore may use the keyring; the expected form of the
        // data password follows it, keyring or protected.
        keyring->available = schluesselbund;
        SyncKonto k;
        k.server = QStringLiteral("sync.example.org:8443");
        k.zugriffsschluessel = QStringLiteral("Schl1");
        k.benutzername = QStringLiteral("anna");
        k.benutzerpasswort = QStringLiteral("Geheim-Benutzer");
        k.datenpasswort = QStringLiteral("Geheim-Daten");
        k.useSSL = false;
        {
            // The stores exist only inside this block, so they are destroyed before the file is
            // read back below.
            SettingsStore settings(datei);
            PasswordStore passwoerter(settings, keyring);
            // speichern reports success as true.
            QVERIFY(k.speichern(settings, passwoerter));
            QCOMPARE(passwoerter.form(PasswortArt::Datenpasswort),
                     schluesselbund ? PasswordStore::Form::Schluesselbund : PasswordStore::Form::Geschuetzt);
        }
        const QByteArray inhalt = test::readAll(datei);
        // Both passwords begin with "Geheim", so this one check shows that neither appears in
        // plain text in the file, in either storage form.
        QVERIFY(!inhalt.contains("Geheim"));
        // The service address and the access key are stored as plain values under these keys.
        QVERIFY(inhalt.contains("SyncServer=sync.example.org:8443"));
        QVERIFY(inhalt.contains("ServerURL.Text=Schl1"));

        SettingsStore gelesen(datei);
        Result told;
        // laden gets a new PasswordStore over the re-read settings but the same keyring object, so
        // passwords kept there are found again.
        const SyncKonto wieder = SyncKonto::laden(gelesen, PasswordStore(gelesen, keyring), &told);
        QCOMPARE(wieder.server, k.server);
        QCOMPARE(wieder.zugriffsschluessel, k.zugriffsschluessel);
        QCOMPARE(wieder.benutzername, k.benutzername);
        QCOMPARE(wieder.benutzerpasswort, k.benutzerpasswort);
        QCOMPARE(wieder.datenpasswort, k.datenpasswort);
        QCOMPARE(wieder.useSSL, false);
        // told collects what loading would report to the user; a clean round trip reports nothing.
        QVERIFY(told.texts().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSyncKonto)
#include "TestSyncKonto.moc"
