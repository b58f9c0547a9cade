/*
 * Tests PasswordStore, which keeps each PasswortArt either in a keyring backend or, when there is
 * none or it is unavailable, as an encrypted hex string under section Form3 of the settings file.
 * Each test builds a SettingsStore on a fresh ini file chosen by init() and gives PasswordStore no
 * keyring, a NoKeyring, a MemoryKeyring or the system QtKeychainBackend. It then stores a password
 * and inspects the raw file, the keyring entries and what a second PasswordStore on the same
 * settings reads back. The data-driven tests share the rows from addArten. Load reports its
 * outcome as a Status and, for problems, as messages in a Result.
 */
#include "model/HexString.h"
#include "model/KCrypt.h"
#include "storage/PasswordStore.h"
#include "storage/SettingsStore.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;
using tirsanel::test::readAll;

// Lets QTest::addColumn and QFETCH carry PasswortArt values in data rows; without it the enum
// cannot be a column type.
Q_DECLARE_METATYPE(PasswortArt)

class TestPasswordStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // The settings file of the current test, a new name each time, so no test reads what an
    // earlier one wrote.
    QString m_path;

    // Shared rows for the _data slots: the kind, the key under Form3 that receives the encrypted
    // form or the keyring marker, and the key its fallback form must decrypt with. The proxy row
    // takes its key from PasswordStore::defaultKey instead of a literal, and its settings key is
    // spelled ProxyPasswort.
    static void addArten()
    {
        QTest::addColumn<PasswortArt>("art");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fixedKey");
        QTest::newRow("user") << PasswortArt::Benutzerpasswort << QStringLiteral("Benutzerpasswort.Hint")
                              << QStringLiteral("5172093846");
        QTest::newRow("data") << PasswortArt::Datenpasswort << QStringLiteral("Datenpasswort.Hint")
                              << QStringLiteral("6041728395");
        QTest::newRow("proxy") << PasswortArt::Proxypasswort << QStringLiteral("ProxyPasswort.Hint")
                               << PasswordStore::defaultKey(PasswortArt::Proxypasswort);
    }

private Q_SLOTS:
    void init()
    {
        static int run = 0;
        // m_tmp lives as long as the test object, so the counter yields settings1.ini,
        // settings2.ini and so on; older files stay but are never reused.
        m_path = m_tmp.filePath(QStringLiteral("settings%1.ini").arg(++run));
    }

    void fallbackStoresProtectedForm_data() { addArten(); }

    void fallbackStoresProtectedForm()
    {
        QFETCH(PasswortArt, art);
        QFETCH(QString, path);
        QFETCH(QString, fixedKey);
        SettingsStore settings(m_path);
        // NoKeyring forces the fallback path, so the form must come out as Geschuetzt.
        PasswordStore store(settings, std::make_shared<NoKeyring>());
        // The euro sign and the umlaut make the round trip cover characters outside ASCII.
        const QString secret = QStringLiteral("Geheim€42ü");
        QVERIFY(store.store(art, secret));
        QCOMPARE(store.form(art), PasswordStore::Form::Geschuetzt);

        const QByteArray file = readAll(m_path);
        QVERIFY(!file.contains("Geheim"));
        // Rules out a form that only hex-encodes the text without encrypting it.
        QVERIFY(!file.contains(StrToHexString(secret).toUtf8()));
        // Readable by every installation: only the fixed key is needed.
        const QString stored = settings.value(QStringLiteral("Form3"), path);
        // The hex text is first turned back into a string, then KDecrypt with this row's key must
        // give the secret exactly.
        QCOMPARE(KDecrypt(HexStringToStr(stored), fixedKey), secret);

        QString read;
        Result told;
        // A fresh store with a null keyring must still read the protected form, and a successful
        // load leaves the Result without messages.
        QCOMPARE(PasswordStore(settings, nullptr).load(art, read, &told), PasswordStore::Status::Ok);
        QCOMPARE(read, secret);
        QVERIFY(told.texts().isEmpty());
    }

    void keyFromSettingIsUsed()
    {
        SettingsStore settings(m_path);
        // A key set in section std under Schluessel.Datenpasswort replaces the built-in key for
        // that kind, as the decryption with x1 below shows.
        settings.setValue(QStringLiteral("std"), QStringLiteral("Schluessel.Datenpasswort"),
                          QStringLiteral("x1"));
        PasswordStore store(settings, nullptr);
        QVERIFY(store.store(PasswortArt::Datenpasswort, QStringLiteral("abc")));
        const QString stored = settings.value(QStringLiteral("Form3"), QStringLiteral("Datenpasswort.Hint"));
        QCOMPARE(KDecrypt(HexStringToStr(stored), QStringLiteral("x1")), QStringLiteral("abc"));
    }

    void emptyPasswordCountsAsSet()
    {
        SettingsStore settings(m_path);
        PasswordStore store(settings, nullptr);
        QString read = QStringLiteral("alt");
        // Before anything is stored, load answers NichtGesetzt and also empties the output, which
        // held "alt".
        QCOMPARE(store.load(PasswortArt::Benutzerpasswort, read), PasswordStore::Status::NichtGesetzt);
        QVERIFY(read.isEmpty());
        // An empty password is a value of its own: it counts as set and loads as Ok, unlike no
        // password at all.
        QVERIFY(store.store(PasswortArt::Benutzerpasswort, QString()));
        QVERIFY(store.isSet(PasswortArt::Benutzerpasswort));
        QCOMPARE(store.load(PasswortArt::Benutzerpasswort, read), PasswordStore::Status::Ok);
        QVERIFY(read.isEmpty());
    }

    void keyringHoldsThePassword_data() { addArten(); }

    void keyringHoldsThePassword()
    {
        QFETCH(PasswortArt, art);
        QFETCH(QString, path);
        SettingsStore settings(m_path);
        // MemoryKeyring exposes its entries and an available flag, so the test can count entries
        // and switch the keyring off.
        auto keyring = std::make_shared<MemoryKeyring>();
        PasswordStore store(settings, keyring);
        QVERIFY(store.store(art, QStringLiteral("imSchluesselbund")));
        QCOMPARE(store.form(art), PasswordStore::Form::Schluesselbund);
        const QString marker = settings.value(QStringLiteral("Form3"), path);
        // The file holds only a marker starting with "keyring:", never the password itself.
        QVERIFY(marker.startsWith(QStringLiteral("keyring:")));
        QVERIFY(!readAll(m_path).contains("imSchluesselbund"));
        QCOMPARE(keyring->entries.size(), 1);

        // Changing it reuses the same keyring entry.
        QVERIFY(store.store(art, QStringLiteral("neu")));
        // The marker is unchanged and the entry count stays at one, so a second store overwrites
        // the same entry.
        QCOMPARE(settings.value(QStringLiteral("Form3"), path), marker);
        QCOMPARE(keyring->entries.size(), 1);
        QString read;
        Result told;
        QCOMPARE(PasswordStore(settings, keyring).load(art, read, &told), PasswordStore::Status::Ok);
        QCOMPARE(read, QStringLiteral("neu"));
        QVERIFY(told.texts().isEmpty());

        // clear removes both the keyring entry and the marker, after which isSet is false.
        QVERIFY(store.clear(art));
        QVERIFY(keyring->entries.isEmpty());
        QVERIFY(!store.isSet(art));
    }

    void keyringGoneMeansUnreadable()
    {
        SettingsStore settings(m_path);
        auto keyring = std::make_shared<MemoryKeyring>();
        PasswordStore store(settings, keyring);
        QVERIFY(store.store(PasswortArt::Datenpasswort, QStringLiteral("x")));
        // The keyring vanishes after the password went into it, so the marker in the file now
        // points nowhere.
        keyring->available = false;
        QString read = QStringLiteral("alt");
        Result told;
        // An unreachable keyring gives NichtLesbar, an emptied output and exactly one warning that
        // names the password kind.
        QCOMPARE(store.load(PasswortArt::Datenpasswort, read, &told), PasswordStore::Status::NichtLesbar);
        QVERIFY(read.isEmpty());
        QCOMPARE(told.texts().size(), 1);
        QCOMPARE(told.level(), Result::Level::Warning);
        QVERIFY(told.text().contains(QStringLiteral("Datenverschlüsselungspasswort")));

        // Setting it again without a keyring falls back to the protected form.
        QVERIFY(store.store(PasswortArt::Datenpasswort, QStringLiteral("y")));
        QCOMPARE(store.form(PasswortArt::Datenpasswort), PasswordStore::Form::Geschuetzt);
        QCOMPARE(store.load(PasswortArt::Datenpasswort, read), PasswordStore::Status::Ok);
        QCOMPARE(read, QStringLiteral("y"));
    }

    void damagedSettingIsNotAPassword()
    {
        SettingsStore settings(m_path);
        // A value under the key that is neither a keyring marker nor a valid protected form.
        settings.setValue(QStringLiteral("Form3"), QStringLiteral("Benutzerpasswort.Hint"),
                          QStringLiteral("4100"));
        QString read;
        // Such a value must give NichtLesbar with an empty output, never whatever text a
        // decryption of it would yield.
        QCOMPARE(PasswordStore(settings, nullptr).load(PasswortArt::Benutzerpasswort, read),
                 PasswordStore::Status::NichtLesbar);
        QVERIFY(read.isEmpty());
    }

    void plainProxyPasswordIsRemoved()
    {
        SettingsStore settings(m_path);
        // A plain-text proxy password left under ProxyPasswort.Text. After a new store the word
        // may not appear anywhere in the file, so the old key must be gone and the new form must
        // not contain it.
        settings.setValue(QStringLiteral("Form3"), QStringLiteral("ProxyPasswort.Text"),
                          QStringLiteral("klartext"));
        PasswordStore(settings, nullptr).store(PasswortArt::Proxypasswort, QStringLiteral("klartext"));
        QVERIFY(!readAll(m_path).contains("klartext"));
    }

    void realKeyringOrFallbackRoundTrip()
    {
        // Whatever this session offers (usually no keyring service at all), a password
        // set through the system backend reads back.
        SettingsStore settings(m_path);
        // The outcome depends on the session's keyring service; the round trip must succeed
        // whichever path PasswordStore takes, and clear must succeed as well.
        auto keyring = std::make_shared<QtKeychainBackend>(QStringLiteral("Tirsanel6-Test"));
        PasswordStore store(settings, keyring);
        QVERIFY(store.store(PasswortArt::Proxypasswort, QStringLiteral("p")));
        QString read;
        QCOMPARE(store.load(PasswortArt::Proxypasswort, read), PasswordStore::Status::Ok);
        QCOMPARE(read, QStringLiteral("p"));
        QVERIFY(store.clear(PasswortArt::Proxypasswort));
    }
};

// Builds a main function with a QCoreApplication, so the tests run without a GUI.
QTEST_GUILESS_MAIN(TestPasswordStore)
#include "TestPasswordStore.moc"
