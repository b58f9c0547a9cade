// The sync service's request handling as far as it goes without a socket: the commit
// body with its form escape, the credentials, the query, and the whole commit and
// update scripts on an SQLite database holding one account with a writer and a reader.
//
// Input: one byte of choices, the query up to the first line break, then the body.
// Credentials are always right (a wrong password only costs the slow hash), so the
// fuzzer spends its time behind the login. The account is emptied after every input,
// so each input meets the same database.
#include "FuzzSupport.h"
#include "syncd/AccountAdmin.h"
#include "syncd/CommitBody.h"
#include "syncd/Schema.h"
#include "syncd/SyncDatabase.h"
#include "syncd/SyncService.h"
#include "syncprotocol/FormEscape.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

using namespace tirsanel;
using namespace tirsanel::syncd;

namespace {

struct Dienst
{
    std::unique_ptr<SyncDatabase> admin;
    std::unique_ptr<SyncService> service;
    QString accessKey;
};

Dienst* g_dienst = nullptr;

void einrichten()
{
    g_dienst = new Dienst;
    DatabaseTarget target;
    target.path = fuzz::folder() + QStringLiteral("sync.sqlite");
    QString problem;
    g_dienst->admin = SyncDatabase::open(target, problem);
    if (!g_dienst->admin || !migrateSchema(*g_dienst->admin, problem))
        fuzz::fail("database", problem);
    AccountAdmin admin(*g_dienst->admin);
    if (!admin.createAccount(g_dienst->accessKey, problem) ||
        !admin.addUser(g_dienst->accessKey, QStringLiteral("anna"), "geheim", problem) ||
        !admin.addUser(g_dienst->accessKey, QStringLiteral("R_leser"), "lesen", problem))
        fuzz::fail("account", problem);
    // The administration's statements keep their last snapshot open; a connection of
    // its own for the resets starts without one.
    g_dienst->admin = SyncDatabase::open(target, problem);
    if (!g_dienst->admin)
        fuzz::fail("database", problem);
    g_dienst->service = std::make_unique<SyncService>(target);
}

void leeren()
{
    SyncDatabase& db = *g_dienst->admin;
    if (!db.exec(QStringLiteral("DELETE FROM entries")) ||
        !db.exec(QStringLiteral("UPDATE accounts SET rev = 0, pwh = NULL")))
        fuzz::fail("reset", db.lastProblem());
}

QByteArray basic(const char* user, const char* password)
{
    const QByteArray paar = QByteArray(user) + ':' + password;
    return "Basic " + paar.toBase64();
}

void commitBodyPruefen(const QByteArray& body)
{
    // Both escapes must be undone exactly by the other side.
    QByteArray klartext;
    FUZZ_CHECK(unescapeFormText(escapeFormText(body), klartext) && klartext == body,
               QStringLiteral("form escape"));
    FUZZ_CHECK(unescapeAnswer(escapeAnswer(body)) == body, QStringLiteral("answer escape"));
    CommitBody commit;
    QString problem;
    if (!parseCommitBody(body, commit, problem)) {
        FUZZ_CHECK(!problem.isEmpty(), QStringLiteral("refused without a word"));
        return;
    }
    for (const CommitElement& e : commit.elements) {
        FUZZ_CHECK(e.start >= 0 && e.size >= 0 && e.start + e.size <= commit.json.size(),
                   QStringLiteral("element outside the body"));
        FUZZ_CHECK(e.valid || !e.problem.isEmpty(), QStringLiteral("element refused without a word"));
        sameTimestamp(e.ts, "45000.5");
        const QJsonDocument vorher = QJsonDocument::fromJson(commit.text(e));
        const QByteArray mitRev = commit.withRev(e, 4711);
        const QByteArray abgelehnt = commit.rejected(e);
        if (!vorher.isObject())
            continue;
        const QJsonDocument rev = QJsonDocument::fromJson(mitRev);
        FUZZ_CHECK(rev.isObject() && rev.object().value(QStringLiteral("Rev")).toInteger() == 4711,
                   QString::fromUtf8(mitRev));
        const QJsonDocument del = QJsonDocument::fromJson(abgelehnt);
        FUZZ_CHECK(del.isObject() && del.object().value(QStringLiteral("del")).toInteger() == 17,
                   QString::fromUtf8(abgelehnt));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    einrichten();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const quint8 wahl = data[0];
    const QByteArray rest = fuzz::input(data + 1, size - 1);
    const qsizetype umbruch = rest.indexOf('\n');
    SyncRequest request;
    request.script = wahl & 1 ? SyncRequest::Script::Commit : SyncRequest::Script::Update;
    const bool richtigeMethode = !(wahl & 2);
    request.method = (request.script == SyncRequest::Script::Commit) == richtigeMethode
                         ? SyncRequest::Method::Post
                         : SyncRequest::Method::Get;
    request.accessKey = wahl & 4 ? QStringLiteral("Unbekannt42") : g_dienst->accessKey;
    request.authorization = wahl & 8 ? basic("R_leser", "lesen") : basic("anna", "geheim");
    request.query = umbruch < 0 ? rest : rest.left(umbruch);
    request.body = umbruch < 0 ? QByteArray() : rest.mid(umbruch + 1);

    commitBodyPruefen(request.body);
    QString user;
    QByteArray password;
    if (parseBasicCredentials(request.query, user, password))
        FUZZ_CHECK(!user.contains(QLatin1Char(':')), user);

    const SyncResponse antwort = g_dienst->service->handle(request);
    FUZZ_CHECK(antwort.status != 503 && antwort.status != 500, antwort.note);
    FUZZ_CHECK(antwort.status == 200 || !antwort.body.isEmpty(), QStringLiteral("error without a word"));
    // A commit that was taken leaves a database that still answers.
    if (antwort.status == 200 && request.script == SyncRequest::Script::Commit) {
        SyncRequest update;
        update.accessKey = g_dienst->accessKey;
        update.authorization = basic("anna", "geheim");
        update.query = "data=0&pwh=x";
        const SyncResponse alles = g_dienst->service->handle(update);
        FUZZ_CHECK(alles.status != 503 && alles.status != 500, alles.note);
    }
    leeren();
    fuzz::forgetMessages();
    return 0;
}
