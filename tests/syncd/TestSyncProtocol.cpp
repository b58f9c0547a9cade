/*
 * Runs a syncd process on a temporary SQLite file, sends it hand-built commit and update requests
 * over RawHttp, and checks status codes, headers and the entry lists that come back. Most tests
 * create a fresh account with newAccount, so its revisions start at zero. The refusal tables share
 * one account, and the malformed-body rows share another that must stay empty. The commit and
 * update helpers fill in the default user, password and data password hash. committed and updated
 * parse the two answer formats: commit answers arrive escaped, update answers as plain JSON.
 * initTestCase must run first, and cleanupTestCase requires the service to exit with code 0.
 */
#include "SyncdHarness.h"
#include "model/TerminJson.h"
#include "sync/SyncMerge.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tirsanel;
using namespace tirsanel::test;
using namespace tirsanel::test::SyncProtocol;

namespace {

// Data password hash sent by default with every request; the tests about the data password pass
// their own.
const QByteArray kPwh = "18723412098255";

} // namespace

// The service over real HTTP on an SQLite database: the two scripts, revisions,
// conflicts, the checks in their order and the limits.
class TestSyncProtocol : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Database path shared by the running service and by createAccount, which writes new accounts
    // into the same file.
    QString m_db;
    // The syncd process under test, started once for the whole run.
    SyncdInstance m_service;
    // One connection reused by most tests; it is released before the service is stopped.
    std::unique_ptr<RawHttp> m_http;

    // Both are created on first use and then kept for the run; an empty string means not yet
    // created.
    QString m_sharedAccount;
    QString m_untouchedAccount;

    // For the tables of refusals: one account serves all their rows.
    QString sharedAccount()
    {
        if (m_sharedAccount.isEmpty())
            m_sharedAccount = newAccount();
        return m_sharedAccount;
    }

    // Never receives an entry or a data password hash.
    QString untouchedAccount()
    {
        if (m_untouchedAccount.isEmpty())
            m_untouchedAccount = newAccount();
        return m_untouchedAccount;
    }

    QString newAccount()
    {
        // Each account gets a writing user and a second user whose commits the service refuses
        // with 403. The returned string is the access key that goes into the URL.
        return createAccount(m_db,
                             {{QStringLiteral("anna"), "geheim"}, {QStringLiteral("R_leser"), "lesen"}});
    }

    // Joins the entries unchanged into one JSON array, so each must already be a complete JSON
    // object. It sends the array escaped in a data= form field, claiming the client has seen
    // revision r.
    HttpAnswer commit(const QString& key, qint64 r, const QList<QByteArray>& entries,
                      const QByteArray& user = "anna", const QByteArray& password = "geheim",
                      const QByteArray& pwh = kPwh)
    {
        const QByteArray json = '[' + entries.join(',') + ']';
        return m_http->exchange(
            RawHttp::request("POST", commitTarget(key, r, pwh), user, password, "data=" + escape(json)));
    }

    // The data argument is the revision the client already holds; only newer entries are expected
    // back.
    HttpAnswer update(const QString& key, qint64 data, const QByteArray& user = "anna",
                      const QByteArray& password = "geheim", const QByteArray& pwh = kPwh)
    {
        return m_http->exchange(RawHttp::request("GET", updateTarget(key, data, pwh), user, password));
    }

    // Commit answers are unescaped before parsing. A failed parse or a status other than 200 fails
    // the running test, and the caller still receives whatever list was parsed.
    static QList<EntryInfo> committed(const HttpAnswer& a)
    {
        bool ok = false;
        const QList<EntryInfo> e = entriesOf(unescapeAnswer(a.body), &ok);
        // QVERIFY returns on failure, which a function returning a list cannot do, so the check
        // runs inside a void lambda. The failure is recorded and only the lambda is left.
        [&] { QVERIFY2(ok && a.status == 200, a.body.left(300).constData()); }();
        return e;
    }

    // Update answers are plain JSON and are parsed without unescaping.
    static QList<EntryInfo> updated(const HttpAnswer& a)
    {
        bool ok = false;
        const QList<EntryInfo> e = entriesOf(a.body, &ok);
        [&] { QVERIFY2(ok && a.status == 200, a.body.left(300).constData()); }();
        return e;
    }

    // Turns each entry into tuid:rev, adding :delN when del is not zero (for example
    // cccc3333:3:del1), so whole answers compare as one string list.
    static QStringList tuids(const QList<EntryInfo>& entries)
    {
        QStringList out;
        for (const EntryInfo& e : entries)
            out.append(e.tuid + QLatin1Char(':') + QString::number(e.rev) +
                       (e.del ? QStringLiteral(":del%1").arg(e.del) : QString()));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("syncd.sqlite"));
        QString problem;
        // On failure problem carries the reason, which becomes the test message.
        QVERIFY2(m_service.start(m_db, problem), qPrintable(problem));
        m_http = std::make_unique<RawHttp>(m_service.port());
    }

    void cleanupTestCase()
    {
        // The connection is closed first so the service has no open client while it shuts down.
        m_http.reset();
        const int code = m_service.stop();
        // A nonzero exit fails the run and shows the last 4000 bytes of the service's messages.
        QVERIFY2(code == 0, m_service.messages().right(4000).constData());
    }

    // Three entries committed at revision 0 get revisions 1, 2 and 3 in the order sent. Entry c
    // carries del 1 and is still stored.
    void commitNumbersAndUpdateHandsOn()
    {
        const QString key = newAccount();
        const QByteArray a = entry("aaaa1111", "45000.125");
        // Another calendar's way of writing things: all of it must reach the others.
        const QByteArray b = "{\"Typ\":4,\"Datum\":45001.50,\"DatumEnde\":0,\"STconfi\":2,\"STconfiN\":1,"
                             "\"STException\":\"\",\"checkable\":0,\"Termin\":\"\",\"TUID\":\"bbbb2222\","
                             "\"TS\":4.5E4,\"Rev\":0,\"k\":7,\"Zukunft\":{\"x\":[1,2]}}";
        const QByteArray c = entry("cccc3333", "45000.3", 0, 1);
        const QList<EntryInfo> answer = committed(commit(key, 0, {a, b, c}));
        QCOMPARE(tuids(answer), (QStringList{"aaaa1111:1", "bbbb2222:2", "cccc3333:3:del1"}));
        // The service rewrites only the Rev field of b; every other byte, including the odd number
        // spellings, must come back as sent.
        QCOMPARE(answer[1].raw, QByteArray(b).replace("\"Rev\":0", "\"Rev\":2"));

        // Update from 0 returns all three entries with the same raw text, update from 2 returns
        // only revision 3, and update from 3 returns the literal body [].
        const QList<EntryInfo> all = updated(update(key, 0));
        QCOMPARE(tuids(all), tuids(answer));
        QCOMPARE(all[1].raw, answer[1].raw);
        QCOMPARE(tuids(updated(update(key, 2))), QStringList{"cccc3333:3:del1"});
        QCOMPARE(update(key, 3).body, QByteArray("[]"));
        // The second user may read even though it may not commit.
        QCOMPARE(update(key, 3, "R_leser", "lesen").status, 200);
    }

    // A commit answer also lists what others stored after the sent revision. The second client,
    // still at revision 0, receives A's entry at 1 next to its own at 2. An empty commit at
    // revision 2 then returns an empty list.
    void commitAnswerHoldsWhatOthersSent()
    {
        const QString key = newAccount();
        committed(commit(key, 0, {entry("fromA001", "1")}));
        const QList<EntryInfo> answer = committed(commit(key, 0, {entry("fromB001", "2")}));
        QCOMPARE(tuids(answer), (QStringList{"fromA001:1", "fromB001:2"}));
        QCOMPARE(tuids(committed(commit(key, 2, {}))), QStringList());
    }

    void conflictIsRejectedAndStoredCopyStays()
    {
        const QString key = newAccount();
        committed(commit(key, 0, {entry("shared01", "100", 0, 0, "4100")}));
        // A second device that has not seen revision 1 changes the same entry.
        const QList<EntryInfo> answer = committed(commit(key, 0, {entry("shared01", "101", 0, 0, "4200")}));
        // The stale change comes back with rev 0 and del 17 and carries the rejected text 4200.
        // The stored revision 1 is listed first, still holding 4100.
        QCOMPARE(tuids(answer), (QStringList{"shared01:1", "shared01:0:del17"}));
        QVERIFY(answer[1].raw.contains("\"Termin\":\"4200\""));
        QVERIFY(updated(update(key, 0))[0].raw.contains("\"Termin\":\"4100\""));
        // After merging revision 1 it may change it.
        QCOMPARE(tuids(committed(commit(key, 1, {entry("shared01", "102", 0, 0, "4300")}))),
                 QStringList{"shared01:2"});
    }

    void sameChangeAgainIsNoConflict()
    {
        const QString key = newAccount();
        const QByteArray x = entry("again001", "45000.75");
        // The first commit stores the entry as revision 1.
        QCOMPARE(tuids(committed(commit(key, 0, {x}))), QStringList{"again001:1"});
        // The answer was lost: the client sends the same again from the same revision.
        QCOMPARE(tuids(committed(commit(key, 0, {x}))), QStringList{"again001:1"});
        // A reset client knows nothing, a confused one claims to have seen it already:
        // both get the stored revision back.
        QCOMPARE(tuids(committed(commit(key, 1, {x}))), QStringList{"again001:1"});
        // The next real change gets revision 2, so none of the repeats used up a revision number.
        QCOMPARE(tuids(committed(commit(key, 1, {entry("next0001", "1")}))), QStringList{"next0001:2"});
    }

    void deletionIsKeptAsEntry()
    {
        const QString key = newAccount();
        committed(commit(key, 0, {entry("gone0001", "1")}));
        // A deletion is an entry with del 1: it takes a new revision and stays in update answers
        // instead of vanishing.
        QCOMPARE(tuids(committed(commit(key, 1, {entry("gone0001", "2", 0, 1)}))),
                 QStringList{"gone0001:2:del1"});
        QCOMPARE(tuids(updated(update(key, 0))), QStringList{"gone0001:2:del1"});
    }

    void readOnlyUserMayOnlyUpdate()
    {
        const QString key = newAccount();
        const HttpAnswer refused = commit(key, 0, {entry("readonly", "1")}, "R_leser", "lesen");
        // The reading user's commit is refused before anything is stored, and update afterwards
        // still returns [].
        QCOMPARE(refused.status, 403);
        QVERIFY(QString::fromUtf8(refused.body).contains(QStringLiteral("darf nur lesen")));
        QCOMPARE(update(key, 0, "R_leser", "lesen").body, QByteArray("[]"));
    }

    // A wrong name and a wrong password look the same from outside.
    void wrongCredentialsGetAChallenge_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("none sent") << QByteArray() << QByteArray();
        QTest::newRow("wrong password") << QByteArray("anna") << QByteArray("falsch");
        QTest::newRow("unknown user") << QByteArray("berta") << QByteArray("geheim");
        // User names are compared with their case, so Anna fails where anna works.
        QTest::newRow("name case differs") << QByteArray("Anna") << QByteArray("geheim");
        QTest::newRow("empty password") << QByteArray("anna") << QByteArray("");
        QTest::newRow("other account's user") << QByteArray("nobody") << QByteArray("x");
    }
    // Every row must get the same status, Basic challenge header and body, so a caller cannot tell
    // which part was wrong.
    void wrongCredentialsGetAChallenge()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, password);
        const HttpAnswer a = update(sharedAccount(), 0, user, password);
        QCOMPARE(a.status, 401);
        QCOMPARE(a.header("WWW-Authenticate"), QByteArray("Basic realm=\"Tirsanel\", charset=\"UTF-8\""));
        QCOMPARE(QString::fromUtf8(a.body), QStringLiteral("Benutzername oder Passwort ist falsch.\n"));
    }

    void malformedAuthorizationIsAChallenge()
    {
        const QString key = sharedAccount();
        // These are a scheme other than Basic, text that is not Base64, and valid Base64 of a name
        // with no colon and no password.
        const QList<QByteArray> headers = {"Bearer abc", "Basic ***",
                                           "Basic " + QByteArray("anna").toBase64()};
        for (const QByteArray& header : headers) {
            // The request is built by hand so that the Authorization header carries exactly the
            // malformed value.
            const QByteArray request = "GET " + updateTarget(key, 0, kPwh) +
                                       " HTTP/1.1\r\nHost: x\r\nAuthorization: " + header + "\r\n\r\n";
            QCOMPARE(m_http->exchange(request).status, 401);
        }
    }

    void unknownAddressesAre404_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("unknown access key") << updateTarget(QStringLiteral("Unbekannt123"), 0, kPwh);
        QTest::newRow("access key with odd characters")
            << QByteArray("/TirOnline/a%27b/update.php?data=0&pwh=1");
        QTest::newRow("other script") << QByteArray("/TirOnline/KEY/delete.php?data=0&pwh=1");
        QTest::newRow("root") << QByteArray("/");
        // A path with an extra segment after the script, or with an empty key, must not reach a
        // script.
        QTest::newRow("deeper path") << QByteArray("/TirOnline/KEY/update.php/x?data=0&pwh=1");
        QTest::newRow("no key") << QByteArray("/TirOnline//update.php?data=0&pwh=1");
    }
    void unknownAddressesAre404()
    {
        QFETCH(QByteArray, target);
        const QString key = sharedAccount();
        // Rows holding KEY get the shared account's real key, so only the rest of the path can
        // cause the 404; the other rows are unchanged.
        target.replace("KEY", key.toLatin1());
        QCOMPARE(m_http->exchange(RawHttp::request("GET", target, "anna", "geheim")).status, 404);
    }

    // Each request breaks several rules; the first one in the fixed order answers.
    void checksComeInTheirOrder_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("knownKey");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // An unknown key is answered 404 even with a wrong password and an unsupported method.
        QTest::newRow("404 before 401") << QByteArray("PUT") << QByteArray("commit") << false
                                        << QByteArray("x") << QByteArray("r=a") << QByteArray("x") << 404;
        // With a known key, the wrong password of user x wins over the PUT method.
        QTest::newRow("401 before 405") << QByteArray("PUT") << QByteArray("commit") << true
                                        << QByteArray("x") << QByteArray("r=a") << QByteArray("x") << 401;
        // The reading user sends GET to commit: the method is checked before the permission.
        QTest::newRow("405 before 403") << QByteArray("GET") << QByteArray("commit") << true
                                        << QByteArray("R_leser") << QByteArray("r=a") << QByteArray() << 405;
        QTest::newRow("405 for update")
            << QByteArray("POST") << QByteArray("update") << true << QByteArray("anna")
            << QByteArray("data=0&z=1&pwh=1") << QByteArray("data=[]") << 405;
        // The reading user also sends bad parameters: permission is checked before the parameters.
        QTest::newRow("403 before 400")
            << QByteArray("POST") << QByteArray("commit") << true << QByteArray("R_leser")
            << QByteArray("r=a") << QByteArray("x") << 403;
        QTest::newRow("r not a number")
            << QByteArray("POST") << QByteArray("commit") << true << QByteArray("anna")
            << QByteArray("r=1x&z=1&pwh=1") << QByteArray("data=[]") << 400;
        QTest::newRow("r missing") << QByteArray("POST") << QByteArray("commit") << true << QByteArray("anna")
                                   << QByteArray("z=1&pwh=1") << QByteArray("data=[]") << 400;
        QTest::newRow("data not a number")
            << QByteArray("GET") << QByteArray("update") << true << QByteArray("anna")
            << QByteArray("data=&z=1&pwh=1") << QByteArray() << 400;
        // pwh is required for update as well as for commit.
        QTest::newRow("pwh missing") << QByteArray("GET") << QByteArray("update") << true
                                     << QByteArray("anna") << QByteArray("data=0&z=1") << QByteArray() << 400;
        // r=0 is valid but pwh is missing, so the 400 must come from the parameters. The body,
        // which lacks data=, is never looked at.
        QTest::newRow("param before body")
            << QByteArray("POST") << QByteArray("commit") << true << QByteArray("anna")
            << QByteArray("r=0&z=1") << QByteArray("kaputt") << 400;
        // The control row: with every rule kept, an empty commit succeeds.
        QTest::newRow("all fine") << QByteArray("POST") << QByteArray("commit") << true << QByteArray("anna")
                                  << QByteArray("r=0&z=1&pwh=1") << QByteArray("data=[]") << 200;
    }
    void checksComeInTheirOrder()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, script);
        QFETCH(bool, knownKey);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // Unbekannt123 is a key that no account has.
        const QString key = knownKey ? sharedAccount() : QStringLiteral("Unbekannt123");
        // anna and R_leser get their right passwords; any other name gets a wrong one.
        const QByteArray password = user == "anna" ? "geheim" : user == "R_leser" ? "lesen" : "falsch";
        const QByteArray target = "/TirOnline/" + key.toLatin1() + '/' + script + ".php?" + query;
        const HttpAnswer a = m_http->exchange(RawHttp::request(method, target, user, password, body));
        QCOMPARE(a.status, status);
        // A 405 must name the single allowed method: POST for commit, GET for update.
        if (status == 405)
            QCOMPARE(a.header("Allow"), script == "commit" ? QByteArray("POST") : QByteArray("GET"));
        if (status != 200)
            QVERIFY2(!a.body.isEmpty(), "every refusal explains itself");
    }

    void otherDataPasswordChangesNothing()
    {
        const QString key = newAccount();
        // An update before the first commit fixes nothing: the first writer decides.
        QCOMPARE(update(key, 0, "R_leser", "lesen", "99").body, QByteArray("[]"));
        committed(commit(key, 0, {entry("first001", "1")}));
        // After the first writer set kPwh, a commit with hash 42 is refused inside a 200 answer.
        // Its body is one #-prefixed message followed by #[], two # in all.
        const HttpAnswer refused = commit(key, 0, {entry("other001", "1")}, "anna", "geheim", "42");
        QCOMPARE(refused.status, 200);
        const QString text = QString::fromUtf8(refused.body);
        QVERIFY2(text.startsWith(QStringLiteral("#Das Datenverschlüsselungspasswort")), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("#[]")));
        QCOMPARE(text.count(QLatin1Char('#')), 2);
        // The reading user with the same wrong hash gets the identical refusal, and the stored
        // entries are only the first writer's.
        QCOMPARE(update(key, 0, "R_leser", "lesen", "42").body, refused.body);
        QCOMPARE(tuids(updated(update(key, 0))), QStringList{"first001:1"});
    }

    // A commit may put a new data password hash in place of the one in force only when it
    // names that one; a device still on the replaced hash is told the password changed.
    void dataPasswordChangeNeedsTheHashInForce_data()
    {
        QTest::addColumn<QByteArray>("proof"); // "oldpwh", absent when null
        QTest::addColumn<QByteArray>("newPwh");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("refusal"); // start of the message; empty: taken
        QTest::addColumn<QByteArray>("inForce");
        const QString differs = QStringLiteral("Das Datenverschlüsselungspasswort dieses Geräts");
        QTest::newRow("proof") << QByteArray("111") << QByteArray("222") << 200 << QString()
                               << QByteArray("222");
        // Without oldpwh a new hash is treated like a wrong one: the refusal message comes back
        // and 111 stays in force.
        QTest::newRow("no proof") << QByteArray() << QByteArray("222") << 200 << differs << QByteArray("111");
        QTest::newRow("wrong proof") << QByteArray("333") << QByteArray("222") << 200 << differs
                                     << QByteArray("111");
        // oldpwh 11 is a prefix of 111 and still fails, so the whole hash must match.
        QTest::newRow("proof is a prefix")
            << QByteArray("11") << QByteArray("222") << 200 << differs << QByteArray("111");
        // Naming the hash in force as both old and new simply commits.
        QTest::newRow("same hash") << QByteArray("111") << QByteArray("111") << 200 << QString()
                                   << QByteArray("111");
        // An empty oldpwh is a 400, unlike an absent one, which is only refused in a 200 answer.
        QTest::newRow("empty proof") << QByteArray("") << QByteArray("222") << 400 << QString()
                                     << QByteArray("111");
    }

    void dataPasswordChangeNeedsTheHashInForce()
    {
        QFETCH(QByteArray, proof);
        QFETCH(QByteArray, newPwh);
        QFETCH(int, status);
        QFETCH(QString, refusal);
        QFETCH(QByteArray, inForce);
        const QString key = newAccount();
        // The first commit sets 111 as the hash in force for this fresh account.
        committed(commit(key, 0, {entry("first001", "1")}, "anna", "geheim", "111"));
        // Revision 1 is what the first commit returned, so the second entry is no conflict and
        // takes revision 2 when accepted.
        QByteArray target = commitTarget(key, 1, newPwh);
        if (!proof.isNull())
            target += "&oldpwh=" + proof;
        const HttpAnswer a = m_http->exchange(RawHttp::request(
            "POST", target, "anna", "geheim", "data=" + escape('[' + entry("second01", "2") + ']')));
        QCOMPARE(a.status, status);
        // When the change is taken, the answer lists only the new entry; when refused, the 200
        // body starts with # and the expected message.
        if (status == 200 && refusal.isEmpty())
            QCOMPARE(tuids(committed(a)), QStringList{"second01:2"});
        else if (status == 200)
            QVERIFY2(QString::fromUtf8(a.body).startsWith(u'#' + refusal), a.body.constData());
        // The hash expected in force reads normally: the answer is an entry list, not a # message.
        QVERIFY(update(key, 0, "anna", "geheim", inForce).body.startsWith('['));
        // No hash was replaced, so there is no old hash left to try.
        if (inForce == "111")
            return;
        // The replaced hash is refused with its own message, and cannot take the account back.
        for (const HttpAnswer& old : {update(key, 0, "anna", "geheim", "111"),
                                      commit(key, 2, {entry("third001", "3")}, "anna", "geheim", "111")}) {
            QVERIFY2(old.body.startsWith("#Das Datenverschlüsselungspasswort dieses Kontos wurde auf einem "
                                         "anderen Gerät geändert."),
                     old.body.constData());
        }
        // Naming 111 as oldpwh cannot move the account to 333, because 111 is no longer in force;
        // the answer is a # message.
        const HttpAnswer back = m_http->exchange(
            RawHttp::request("POST", commitTarget(key, 2, "333") + "&oldpwh=111", "anna", "geheim",
                             "data=" + escape('[' + entry("third001", "3") + ']')));
        QVERIFY2(back.body.startsWith('#'), back.body.constData());
        // Under 222 the account holds only the first two entries, so neither attempt with 111
        // stored third001.
        QCOMPARE(tuids(updated(update(key, 0, "anna", "geheim", "222"))),
                 (QStringList{"first001:1", "second01:2"}));
    }

    void escapedCharactersComeBackUnchanged()
    {
        const QString key = newAccount();
        // The texts hold %, +, &, /, underscore sequences and an escaped backslash, and all of
        // them must survive the escaping as written.
        const QByteArray object =
            "{\"Typ\":4,\"STException\":\"_%+&/ _e_p \\\\/\",\"TUID\":\"a_%+&/\",\"TS\":1,\"Rev\":0}";
        const QByteArray stored = QByteArray(object).replace("\"Rev\":0", "\"Rev\":1");
        const HttpAnswer a = commit(key, 0, {object});
        // The commit answer is escaped, so none of %, + or & may appear raw in it.
        QVERIFY(!a.body.contains('%') && !a.body.contains('+') && !a.body.contains('&'));
        // Once unescaped, the commit answer equals the update answer: the object as sent, with Rev
        // set to 1.
        QCOMPARE(unescapeAnswer(a.body), '[' + stored + ']');
        QCOMPARE(update(key, 0).body, '[' + stored + ']');
    }

    // Writers that copy texts unchanged put control characters raw into strings (a tab
    // pasted into the exceptions of a series); the service keeps such an entry as sent
    // and the calendar reads it back from both answers.
    void rawControlCharactersReachTheOtherCalendars_data()
    {
        QTest::addColumn<QString>("ausnahmen");
        QTest::addColumn<QString>("tuid");
        QTest::newRow("tab in the exceptions") << QStringLiteral("01.02.2024\t08.02.2024") << "raw00001";
        QTest::newRow("line break in the exceptions") << QStringLiteral("01.02.2024\r\n") << "raw00002";
        QTest::newRow("tab in the identity") << QString() << "raw\t0003";
    }
    void rawControlCharactersReachTheOtherCalendars()
    {
        QFETCH(QString, ausnahmen);
        QFETCH(QString, tuid);
        const QString passwort = QStringLiteral("datenpasswort");
        TTermin t;
        t.Typ = TerminTyp::Serie;
        t.DatumZeit = 45000;
        t.STException = ausnahmen;
        t.Text = QStringLiteral("Chorprobe");
        t.TUID = tuid;
        QByteArray json = TerminToJSONString(t, true, passwort).toUtf8();
        for (const char c : {'\t', '\r', '\n'}) {
            const QByteArray escaped = "\\u000" + QByteArray(1, "0123456789ABCDEF"[static_cast<int>(c)]);
            json.replace(escaped, QByteArray(1, c));
        }
        // Checks that the JSON really holds a raw character, so the test cannot pass on escaped
        // text.
        QVERIFY(json.contains('\t') || json.contains('\n'));

        const QString key = newAccount();
        const HttpAnswer a = commit(key, 0, {json});
        QCOMPARE(a.status, 200);
        // Up to its Rev field, which the service rewrites, the entry must come back byte for byte.
        QVERIFY2(unescapeAnswer(a.body).contains(json.left(json.indexOf("\"Rev\""))), a.body.constData());
        for (const QByteArray& answer : {unescapeAnswer(a.body), update(key, 0).body}) {
            // Both the unescaped commit answer and the update answer must merge into exactly one
            // entry with identity, exceptions and text intact at revision 1.
            const SyncMerge::Bericht b = SyncMerge::UpdateDB({}, answer, passwort);
            QCOMPARE(b.ergebnis, SyncMerge::Ergebnis::Ok);
            QCOMPARE(b.termine.size(), 1);
            QCOMPARE(b.termine[0]->TUID, tuid);
            QCOMPARE(b.termine[0]->STException, ausnahmen);
            QCOMPARE(b.termine[0]->Text, t.Text);
            QCOMPARE(b.termine[0]->Rev, 1);
        }
    }

    void malformedBodiesStoreNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("raw percent") << QByteArray("data=[{\"TUID\":\"a%b\"}]");
        QTest::newRow("raw plus") << QByteArray("data=[{\"TUID\":\"a+b\"}]");
        QTest::newRow("raw ampersand") << QByteArray("data=[{\"TUID\":\"a\"}]&more=1");
        // An underscore starts an escape in the body, so an underscore followed by a code that is
        // not valid is refused.
        QTest::newRow("underscore with wrong code") << QByteArray("data=[{\"TUID\":\"a_xb\"}]");
        QTest::newRow("bad UTF-8") << QByteArray("data=[{\"TUID\":\"a\",\"Termin\":\"\xFF\"}]");
        QTest::newRow("bad JSON") << QByteArray("data=[{\"TUID\":\"a\",}]");
        QTest::newRow("not an array") << QByteArray("data={\"TUID\":\"a\"}");
        QTest::newRow("array of numbers") << QByteArray("data=[{\"TUID\":\"a\"},1]");
        // Percent encoding is refused as well; only the service's own escaping is accepted.
        QTest::newRow("percent-encoded") << QByteArray("data=%5B%5D");
        // Without the data= field name the body is refused.
        QTest::newRow("no data=") << QByteArray("[{\"TUID\":\"a\"}]");
    }
    void malformedBodiesStoreNothing()
    {
        QFETCH(QByteArray, body);
        // Every row shares this account, so each must leave it without entries and without a data
        // password.
        const QString key = untouchedAccount();
        const HttpAnswer a =
            m_http->exchange(RawHttp::request("POST", commitTarget(key, 0, kPwh), "anna", "geheim", body));
        QCOMPARE(a.status, 400);
        QVERIFY(QString::fromUtf8(a.body).startsWith(QStringLiteral("Der Inhalt der Anfrage")));
        QCOMPARE(update(key, 0).body, QByteArray("[]"));
        // Not even the data password was taken from it.
        QCOMPARE(update(key, 0, "anna", "geheim", "other").body, QByteArray("[]"));
    }

    // Only valid entries are stored and numbered in order: good0002 gets 2 despite the bad ones
    // between them. Bad entries come back after the good ones with rev 0 and del 17: a missing
    // TUID, an empty one, a nine-character one, and one with del 2.
    void badElementsComeBackWithDel17()
    {
        const QString key = newAccount();
        const QList<EntryInfo> answer = committed(
            commit(key, 0,
                   {entry("good0001", "1"), "{\"Typ\":0,\"Termin\":\"\",\"TS\":1,\"Rev\":0}", entry("", "1"),
                    entry("nine-char", "1"), entry("weird001", "1", 0, 2), entry("good0002", "1")}));
        QCOMPARE(tuids(answer), (QStringList{"good0001:1", "good0002:2", ":0:del17", ":0:del17",
                                             "nine-char:0:del17", "weird001:0:del17"}));
        QCOMPARE(tuids(updated(update(key, 0))), (QStringList{"good0001:1", "good0002:2"}));
    }

    // TS only serves the conflict check; an entry without one is still an entry.
    void entryWithoutTimestampIsStored()
    {
        const QString key = newAccount();
        const QByteArray ohneTs = "{\"Typ\":0,\"Termin\":\"\",\"TUID\":\"nots0001\",\"Rev\":0}";
        QCOMPARE(tuids(committed(commit(key, 0, {ohneTs}))), QStringList{"nots0001:1"});
        // Sent again with the same (empty) TS: the change the service already holds.
        QCOMPARE(tuids(committed(commit(key, 1, {ohneTs}))), QStringList{"nots0001:1"});
        // Update confirms that the repeat stored nothing new.
        QCOMPARE(tuids(updated(update(key, 0))), QStringList{"nots0001:1"});
    }

    // A revision above the account's latest, such as 999, is treated as 0, so everything comes
    // back. A negative one, -5, also returns all three entries.
    void revisionAboveTheAccountsCountsAsZero()
    {
        const QString key = newAccount();
        committed(commit(key, 0, {entry("restore1", "1"), entry("restore2", "1")}));
        QCOMPARE(tuids(updated(update(key, 999))), (QStringList{"restore1:1", "restore2:2"}));
        // A commit at 999 also counts as 0: its answer holds all stored entries plus the new
        // revision 3.
        QCOMPARE(tuids(committed(commit(key, 999, {entry("restore3", "1")}))),
                 (QStringList{"restore1:1", "restore2:2", "restore3:3"}));
        QCOMPARE(tuids(updated(update(key, -5))).size(), 3);
    }

    void updateStopsAfter30000Entries()
    {
        const QString key = newAccount();
        QList<QByteArray> many;
        // Base-36 numbers give 30001 distinct short TUIDs.
        for (int i = 0; i < 30001; ++i)
            many.append("{\"TUID\":\"" + QByteArray::number(i, 36) + "\",\"TS\":1,\"Rev\":0}");
        const HttpAnswer all = commit(key, 0, many);
        QCOMPARE(committed(all).size(), 30001); // commit answers are never cut
        const QList<EntryInfo> first = updated(update(key, 0));
        // Update returns at most 30000 entries, revisions 1 to 30000. Asking again from 30000
        // returns the one left: TUID 30000 in base 36, at revision 30001.
        QCOMPARE(first.size(), 30000);
        QCOMPARE(first.last().rev, 30000);
        QCOMPARE(tuids(updated(update(key, first.last().rev))),
                 QStringList{QString::number(30000, 36) + ":30001"});
    }

    void oversizedBodyIsRefusedEarly()
    {
        const QString key = newAccount();
        // A separate connection, because the service closes this one after the refusal.
        RawHttp raw(m_service.port());
        // The headers alone decide: the body is never sent.
        QVERIFY(raw.sendOnly("POST " + commitTarget(key, 0, kPwh) +
                             " HTTP/1.1\r\nHost: x\r\nContent-Length: 33554433\r\nAuthorization: Basic " +
                             QByteArray("anna:geheim").toBase64() + "\r\n\r\ndata=["));
        // The announced Content-Length, 33554433, is one byte over 32 MiB (33554432). Only a
        // fragment of the body follows.
        const HttpAnswer a = raw.readAnswer();
        QCOMPARE(a.status, 413);
        // After the refusal the service closes the connection and no longer waits for the
        // announced body.
        QCOMPARE(a.header("Connection"), QByteArray("close"));
        QVERIFY(QString::fromUtf8(a.body).contains(QStringLiteral("zu groß")));
        // The refused request stored nothing, and the account still answers normally.
        QCOMPARE(update(key, 0).status, 200);
    }

    // curl and others announce a large body and wait for the go-ahead.
    void bodyFollowsTheGoAhead()
    {
        const QString key = newAccount();
        RawHttp raw(m_service.port());
        const QByteArray body = "data=" + escape('[' + entry("continue", "1") + ']');
        QVERIFY(raw.sendOnly(
            "POST " + commitTarget(key, 0, kPwh) + " HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n" +
            "Content-Length: " + QByteArray::number(body.size()) + "\r\nAuthorization: Basic " +
            QByteArray("anna:geheim").toBase64() + "\r\n\r\n"));
        // The service must send 100 Continue once the headers pass its checks, and only then is
        // the body sent.
        QCOMPARE(raw.readAnswer(5000).status, 100);
        QVERIFY(raw.sendOnly(body));
        // The body sent after the go-ahead is stored as a normal commit.
        QCOMPARE(tuids(committed(raw.readAnswer())), QStringList{"continue:1"});
    }

    void oversizedStreamIsCutOff()
    {
        const QString key = newAccount();
        RawHttp raw(m_service.port());
        // Logged in: a body without valid credentials would not be read at all.
        QVERIFY(raw.sendOnly("POST " + commitTarget(key, 0, kPwh) +
                             " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nAuthorization: Basic " +
                             QByteArray("anna:geheim").toBase64() + "\r\n\r\n"));
        // Each chunk is 1 MiB, with its size written in hex as 100000. Up to 40 chunks are sent,
        // well past 32 MiB.
        const QByteArray chunk = QByteArray::number(1 << 20, 16) + "\r\n" + QByteArray(1 << 20, 'a') + "\r\n";
        int sent = 0;
        // Sending stops early if the service has already cut the connection.
        while (sent < 40 && raw.sendOnly(chunk))
            ++sent;
        const HttpAnswer a = raw.readAnswer(10000);
        QCOMPARE(a.status, 413);
        // The service must have taken at least 32 chunks before refusing, so the cut does not come
        // earlier than 32 MiB.
        QVERIFY(sent >= 32);
        QCOMPARE(update(key, 0).status, 200);
    }

    void connectionStaysOpenUnlessTheClientCloses()
    {
        const QString key = newAccount();
        RawHttp raw(m_service.port());
        QCOMPARE(raw.exchange(RawHttp::request("GET", updateTarget(key, 0, kPwh), "anna", "geheim")).status,
                 200);
        QCOMPARE(raw.readAnswer(200).status, 0); // nothing more, still open
        // With Connection: close sent by the client, the service answers with close as well.
        const HttpAnswer last = raw.exchange(RawHttp::request("GET", updateTarget(key, 0, kPwh), "anna",
                                                              "geheim", {}, "Connection: close\r\n"));
        QCOMPARE(last.status, 200);
        QCOMPARE(last.header("Connection"), QByteArray("close"));
    }

    // Eight connections each send one commit before any answer is read, so the commits compete.
    // The 80 own entries must get 80 distinct revisions, with 80 as the highest.
    void parallelCommitsGetDistinctRevisions()
    {
        const QString key = newAccount();
        constexpr int kClients = 8;
        constexpr int kRounds = 10;
        std::vector<std::unique_ptr<RawHttp>> clients;
        for (int c = 0; c < kClients; ++c)
            clients.push_back(std::make_unique<RawHttp>(m_service.port()));
        QSet<qint64> revisions;
        for (int round = 0; round < kRounds; ++round) {
            for (int c = 0; c < kClients; ++c) {
                const QByteArray json =
                    '[' + entry("p" + QByteArray::number(c) + "r" + QByteArray::number(round), "1") + ']';
                QVERIFY(clients[c]->sendOnly(RawHttp::request("POST", commitTarget(key, 0, kPwh), "anna",
                                                              "geheim", "data=" + escape(json))));
            }
            for (int c = 0; c < kClients; ++c) {
                const QByteArray mine = "p" + QByteArray::number(c) + "r" + QByteArray::number(round);
                // Every commit is sent from revision 0, so each answer also lists other clients'
                // entries; only the client's own TUID is counted.
                for (const EntryInfo& e : committed(clients[c]->readAnswer())) {
                    if (e.tuid.toLatin1() == mine)
                        revisions.insert(e.rev);
                }
            }
        }
        QCOMPARE(revisions.size(), kClients * kRounds);
        QCOMPARE(*std::max_element(revisions.begin(), revisions.end()), qint64(kClients * kRounds));
    }

    void accessLogLeavesSecretsOut()
    {
        const QString key = newAccount();
        // The first request is valid; the second has a wrong password and gets 401, yet must still
        // be logged.
        update(key, 0, "anna", "geheim", "777999777");
        update(key, 0, "anna", "falsch-xyz", "777999777");
        // QTRY_VERIFY polls until the log shows the second request or holds at least two lines.
        QTRY_VERIFY(m_service.accessLog().contains("falsch-xyz") ||
                    m_service.accessLog().count('\n') >= 2); // the lines arrive
        const QByteArray log = m_service.accessLog();
        const QList<QByteArray> lines = log.split('\n');
        // Neither the hash, the right or wrong password, the pwh name nor any query string may
        // reach the log.
        QVERIFY(!log.contains("777999777"));
        QVERIFY(!log.contains("geheim"));
        QVERIFY(!log.contains("falsch-xyz"));
        QVERIFY(!log.contains("pwh"));
        QVERIFY(!log.contains('?'));
        // Both requests, the refused one included, appear as GET lines naming the key and the user
        // anna.
        const auto mine = std::count_if(lines.begin(), lines.end(), [&](const QByteArray& l) {
            return l.contains(key.toLatin1()) && l.contains("\"anna\" GET");
        });
        QCOMPARE(mine, 2);
    }

    void servesHttps()
    {
        QTemporaryDir dir;
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        const QString keyFile = dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        // Makes a self-signed certificate and key for localhost with the openssl command, which
        // must be installed.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                       keyFile, QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=localhost")});
        QVERIFY2(openssl.waitForFinished(60000) && openssl.exitCode() == 0,
                 openssl.readAllStandardError().constData());
        SyncdInstance tls;
        QString problem;
        // A second service on the same database serves HTTPS with that certificate.
        QVERIFY2(tls.start(m_db, problem,
                           {QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), keyFile}),
                 qPrintable(problem));
        QVERIFY(tls.messages().contains("Bereit: https://"));
        const QString key = newAccount();
        // The second constructor argument makes this connection use TLS; the new account is read
        // through it.
        RawHttp https(tls.port(), true);
        QCOMPARE(https.exchange(RawHttp::request("GET", updateTarget(key, 0, kPwh), "anna", "geheim")).body,
                 QByteArray("[]"));
        RawHttp plain(tls.port());
        // A plain HTTP request to the TLS port gets no HTTP answer within 3000 ms, so the status
        // stays 0.
        QCOMPARE(plain.exchange(RawHttp::request("GET", updateTarget(key, 0, kPwh), "anna", "geheim"), 3000)
                     .status,
                 0);
        // The HTTPS service must also shut down with exit code 0.
        QCOMPARE(tls.stop(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSyncProtocol)
#include "TestSyncProtocol.moc"
