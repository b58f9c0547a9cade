/*
 * Runs tirsanel-syncd's administration commands through runAdmin against one SQLite file per test
 * function, checking exit codes, stdout and the German messages on stderr. Where a command's
 * effect matters to clients, login() starts a real service on that same file and reads the HTTP
 * status of an update request. The status shows whether an account or user still exists and which
 * password is accepted. init() must run before each case so that m_db names the file for that
 * case. Rows of the data-driven case share one file, and each row adds another account to it.
 */
#include "SyncdHarness.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace tirsanel::test;

// The administration commands of tirsanel-syncd, run as the admin would.
class TestAdmin : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set by init() to a file named after the current test function, so functions never see each
    // other's accounts; rows of one data-driven function reuse the same file.
    QString m_db;

    // `input` is fed to the command's standard input, which is the only way the cases pass
    // passwords.
    AdminResult admin(const QStringList& arguments, const QByteArray& input = {})
    {
        return runAdmin(m_db, arguments, input);
    }

    // Whether `user` with `password` may read the account, asked over HTTP.
    int login(const QString& key, const QByteArray& user, const QByteArray& password)
    {
        // A fresh service per call reads the database exactly as the preceding admin commands left
        // it; -1 means it did not start, otherwise the status is 200 (allowed), 401 (wrong user or
        // password) or 404 (no such account) as the cases below expect, and 0 when no answer came.
        SyncdInstance service;
        QString problem;
        if (!service.start(m_db, problem))
            return -1;
        RawHttp http(service.port());
        return http.exchange(RawHttp::request("GET", SyncProtocol::updateTarget(key, 0, "1"), user, password))
            .status;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The function name in the file name keeps each case's database separate inside the shared
        // temporary folder.
        m_db = m_dir.filePath(QStringLiteral("admin-%1.sqlite").arg(QTest::currentTestFunction()));
    }

    void createListDelete()
    {
        // On success `account create` prints nothing but the new key on stdout, so the trimmed
        // output is the key itself.
        const AdminResult first = admin({QStringLiteral("account"), QStringLiteral("create")});
        QCOMPARE(first.exitCode, 0);
        const QString key = QString::fromUtf8(first.out).trimmed();
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-Za-z]{20}$")).match(key).hasMatch(),
                 qPrintable(key));
        const QString second =
            QString::fromUtf8(admin({QStringLiteral("account"), QStringLiteral("create")}).out).trimmed();
        // A second create must yield a different key, not reuse the first.
        QVERIFY(second != key);
        QCOMPARE(
            admin({QStringLiteral("user"), QStringLiteral("add"), key, QStringLiteral("anna")}, "geheim\n")
                .exitCode,
            0);

        const QString list =
            QString::fromUtf8(admin({QStringLiteral("account"), QStringLiteral("list")}).out);
        // The first line is a tab-separated header; the new account's row carries "0", "0" and
        // "offen" after its key, and its user "anna" ends a line.
        QVERIFY2(list.startsWith(QStringLiteral("Zugriffsschlüssel\t")), qPrintable(list));
        QVERIFY2(list.contains(key + QStringLiteral("\t0\t0\toffen\t")) &&
                     list.contains(QStringLiteral("\tanna\n")),
                 qPrintable(list));
        QVERIFY(list.contains(second));

        const AdminResult deleted = admin({QStringLiteral("account"), QStringLiteral("delete"), key});
        QCOMPARE(deleted.exitCode, 0);
        // The confirmation goes to stderr; stdout stays for output meant to be parsed.
        QVERIFY(QString::fromUtf8(deleted.err).contains(QStringLiteral("gelöscht")));
        const QString after =
            QString::fromUtf8(admin({QStringLiteral("account"), QStringLiteral("list")}).out);
        QVERIFY(!after.contains(key));
        QVERIFY(after.contains(second));
        // After deletion the former user gets 404, not 401: the account itself is gone, not just
        // the password.
        QCOMPARE(login(key, "anna", "geheim"), 404);
    }

    void usersAndPasswords()
    {
        const QString key = createAccount(m_db, {{QStringLiteral("anna"), "alt"}});
        QVERIFY(!key.isEmpty());
        QCOMPARE(login(key, "anna", "alt"), 200);
        // The new password ends in CR LF; logging in with "neu" succeeding afterwards shows both
        // line-end bytes are stripped from stdin.
        QCOMPARE(
            admin({QStringLiteral("user"), QStringLiteral("passwd"), key, QStringLiteral("anna")}, "neu\r\n")
                .exitCode,
            0);
        QCOMPARE(login(key, "anna", "alt"), 401);
        QCOMPARE(login(key, "anna", "neu"), 200);
        QCOMPARE(
            admin({QStringLiteral("user"), QStringLiteral("remove"), key, QStringLiteral("anna")}).exitCode,
            0);
        // Removing the only user gives 401, not 404, because the account still exists.
        QCOMPARE(login(key, "anna", "neu"), 401);
    }

    // Passwords are stored only as salted scrypt hashes, never as given.
    void passwordIsNotStoredAsText()
    {
        // A distinctive password makes a match in the raw bytes meaningful; the loop scans every
        // file starting with the database's name, which also covers SQLite's side files such as a
        // journal or write-ahead log.
        const QString key = createAccount(m_db, {{QStringLiteral("anna"), "UnverwechselbaresPasswort"}});
        QVERIFY(!key.isEmpty());
        QDir dir(m_dir.path());
        for (const QString& file :
             dir.entryList({QFileInfo(m_db).fileName() + QLatin1Char('*')}, QDir::Files))
            QVERIFY(!readAll(dir.filePath(file)).contains("UnverwechselbaresPasswort"));
    }

    void refusesWithGermanReasons_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Keys exist only at run time, so rows use the placeholder "KEY", replaced after
        // createAccount has made the account.
        const QString key = QStringLiteral("KEY");
        QTest::newRow("unknown account")
            << QStringList{"user", "add", "NichtDa", "anna"} << QByteArray("pw\n") << 1
            << "Es gibt kein Konto mit dem Zugriffsschlüssel \"NichtDa\".";
        // Fails because createAccount already gave the account a user "anna".
        QTest::newRow("user twice") << QStringList{"user", "add", key, "anna"} << QByteArray("pw\n") << 1
                                    << "Das Konto hat bereits einen Benutzer \"anna\".";
        QTest::newRow("empty password") << QStringList{"user", "add", key, "berta"} << QByteArray("\n") << 1
                                        << "Das Passwort darf nicht leer sein";
        QTest::newRow("colon in name")
            << QStringList{"user", "add", key, "a:b"} << QByteArray("pw\n") << 1 << "Doppelpunkt";
        QTest::newRow("remove unknown user") << QStringList{"user", "remove", key, "zoe"} << QByteArray() << 1
                                             << "Das Konto hat keinen Benutzer \"zoe\".";
        QTest::newRow("passwd unknown user") << QStringList{"user", "passwd", key, "zoe"} << QByteArray("x\n")
                                             << 1 << "Das Konto hat keinen Benutzer \"zoe\".";
        QTest::newRow("delete unknown")
            << QStringList{"account", "delete", "NichtDa"} << QByteArray() << 1 << "Es gibt kein Konto";
        // A password is never taken as an argument; the extra argument is a command-line error.
        // Exit code 2 marks wrong command lines, 1 refused operations on the data.
        QTest::newRow("password as argument")
            << QStringList{"user", "add", key, "anna", "geheim"} << QByteArray() << 2 << "braucht 2 Angaben";
        QTest::newRow("unknown command")
            << QStringList{"account", "rename"} << QByteArray() << 2 << "Unbekannter Befehl";
        QTest::newRow("unknown option") << QStringList{"--passwort", "x", "account", "list"} << QByteArray()
                                        << 2 << "Unbekannte Option --passwort";
        QTest::newRow("option without value") << QStringList{"account", "list", "--port"} << QByteArray() << 2
                                              << "Der Option --port fehlt ihr Wert.";
    }
    void refusesWithGermanReasons()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString key = createAccount(m_db, {{QStringLiteral("anna"), "geheim"}});
        arguments.replaceInStrings(QStringLiteral("KEY"), key);
        const AdminResult r = admin(arguments, input);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
        // No refusal may print anything on stdout, where scripts would read results.
        QVERIFY(r.out.isEmpty());
    }

    // The account keeps the pwh of its first accepted commit: "111" is accepted (answer starts
    // with a JSON array), "222" then refused (answer starts with '#'); after forget-pwh the next
    // commit, "222", is accepted and fixes it, so "111" is refused.
    void forgetPwhLetsTheNextCommitDecide()
    {
        const QString key = createAccount(m_db, {{QStringLiteral("anna"), "geheim"}});
        SyncdInstance service;
        QString problem;
        QVERIFY2(service.start(m_db, problem), qPrintable(problem));
        RawHttp http(service.port());
        auto commit = [&](const QByteArray& pwh) {
            // The body is the form field "data=" with the escaped one-element JSON array, as the
            // client sends it.
            const QByteArray body = "data=" + SyncProtocol::escape('[' + SyncProtocol::entry("x", "1") + ']');
            return http.exchange(
                RawHttp::request("POST", SyncProtocol::commitTarget(key, 0, pwh), "anna", "geheim", body));
        };
        QVERIFY(commit("111").body.startsWith('['));
        QVERIFY(commit("222").body.startsWith('#'));
        QCOMPARE(admin({QStringLiteral("account"), QStringLiteral("forget-pwh"), key}).exitCode, 0);
        QVERIFY(commit("222").body.startsWith('['));
        QVERIFY(commit("111").body.startsWith('#'));
    }

    void helpIsGerman()
    {
        const AdminResult r = admin({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QString::fromUtf8(r.out).startsWith(QStringLiteral("Aufruf: tirsanel-syncd")));
    }

    void unreadableDatabaseIsNamed()
    {
        // The folder does not exist, so the service cannot create the file; the message must say
        // so rather than fail silently.
        const AdminResult r = runAdmin(m_dir.filePath(QStringLiteral("fehlt/x.sqlite")),
                                       {QStringLiteral("account"), QStringLiteral("list")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("existiert nicht")), r.err.constData());
    }

    void newerSchemaIsLeftAlone()
    {
        // The first command creates the database and its schema, so the schema_version table
        // exists to be altered.
        QCOMPARE(admin({QStringLiteral("account"), QStringLiteral("list")}).exitCode, 0);
        {
            // A connection of its own name; the inner braces destroy this QSqlDatabase handle
            // before removeDatabase, which Qt requires for the connection to be removed without it
            // still being in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
            db.setDatabaseName(m_db);
            QVERIFY(db.open());
            // 99 stands for a schema version the service does not have; it must refuse with exit
            // code 1 and name the version instead of changing the file.
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE schema_version SET version = 99")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
        const AdminResult r = admin({QStringLiteral("account"), QStringLiteral("list")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("Schema Version 99")), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestAdmin)
#include "TestAdmin.moc"
