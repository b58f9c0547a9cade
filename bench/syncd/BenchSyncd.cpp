// tirsanel-syncd under load, on SQLite and on a private PostgreSQL cluster (fsync on): the first
// commit of a large calendar in runs of 1000, an update that returns 30000 entries and
// many small commits and updates from 50 concurrent clients. Loopback only, every
// loop bounded in count and time.
#include "SyncdHarness.h"
#include "model/JsonText.h"
#include "model/KCrypt.h"
#include "model/TerminJson.h"
#include "support/BeispielTermine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

// 30000 entries committed in runs of 1000 make 30 commits, each timed on its own.
constexpr int kEntries = 30000;
constexpr int kRun = 1000;
constexpr int kClients = 50;
// Each load phase sends at most 50 × 200 = 10000 requests and is cut off after kMaxLoadSeconds.
constexpr int kRequestsPerClient = 200;
constexpr int kMaxLoadSeconds = 30;
const QByteArray kPassword = "Datenpasswort";

// The hash sent with every request comes from the data password followed by the account key, so
// each account gets its own.
QByteArray pwh(const QString& key)
{
    return getspecialHashofPassword(QString::fromLatin1(kPassword) + key).toLatin1();
}

// Takes the list by value so sorting leaves the caller's untouched; for an even count it picks the
// upper of the two middle values, e.g. index 15 of 30 runs, while for 7 updates index 3 is the
// true median; empty gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Scans the raw text for each "Rev": and reads the digits right after it, with no JSON parse:
// "Rev":42 gives 42, while a space or minus sign after the colon reads as 0. The largest becomes
// the revision the next request reports as known.
qint64 highestRev(const QByteArray& json)
{
    qint64 best = 0;
    for (qsizetype at = json.indexOf("\"Rev\":"); at >= 0; at = json.indexOf("\"Rev\":", at + 6)) {
        qint64 value = 0;
        for (qsizetype i = at + 6; i < json.size() && json[i] >= '0' && json[i] <= '9'; ++i)
            value = value * 10 + (json[i] - '0');
        best = std::max(best, value);
    }
    return best;
}

// One keep-alive connection that sends its next request when the answer to the
// previous one has arrived.
class LoadClient : public QObject
{
public:
    // The socket connects from the constructor, so a client starts sending as soon as it is made,
    // but only makes progress while an event loop runs.
    LoadClient(quint16 port, std::function<QByteArray(int, qint64)> next, int requests,
               std::function<void()> done)
        : m_next(std::move(next)), m_left(requests), m_done(std::move(done))
    {
        connect(&m_socket, &QTcpSocket::connected, this, [this] {
            m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            send();
        });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }
    int failures = 0;
    int answered = 0;

private:
    void send()
    {
        // send runs once after connecting and once per answer, so with requests = 200 it writes
        // 200 requests and the 201st call reports done instead.
        if (m_left-- <= 0) {
            m_done();
            return;
        }
        m_socket.write(m_next(answered, m_rev));
    }
    void read()
    {
        m_buffer += m_socket.readAll();
        // Loops because one read can hold several answers or only part of one: an answer is
        // handled once its headers and its Content-Length bytes of body have all arrived, and is
        // then cut from the front of the buffer.
        for (;;) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const qsizetype at = m_buffer.indexOf("Content-Length: ");
            // "Content-Length: " is 16 characters, so the value runs from there up to the next
            // carriage return.
            const qint64 length = m_buffer.mid(at + 16, m_buffer.indexOf('\r', at) - at - 16).toLongLong();
            if (m_buffer.size() < end + 4 + length)
                return;
            // A status other than 200 counts as a failure, but the answer is still consumed and
            // the next request sent.
            if (!m_buffer.startsWith("HTTP/1.1 200"))
                ++failures;
            m_rev = std::max(m_rev, highestRev(m_buffer.mid(end + 4, length)));
            m_buffer.remove(0, end + 4 + length);
            ++answered;
            send();
        }
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
    std::function<QByteArray(int, qint64)> m_next;
    int m_left;
    std::function<void()> m_done;
    qint64 m_rev = 0;
};

// Runs `kClients` clients until all are done or the time is up; requests per second.
double load(quint16 port, const std::function<QByteArray(int client, int n, qint64 rev)>& request,
            int& failures)
{
    // running counts down as clients finish; the loop ends at zero or after kMaxLoadSeconds,
    // whichever comes first, and the rate divides all answers by the wall time, e.g. 10000 answers
    // in 4 s give 2500 per second.
    QElapsedTimer timer;
    timer.start();
    int running = kClients;
    std::vector<std::unique_ptr<LoadClient>> clients;
    QEventLoop loop;
    for (int c = 0; c < kClients; ++c) {
        clients.push_back(std::make_unique<LoadClient>(
            port, [c, &request](int n, qint64 rev) { return request(c, n, rev); }, kRequestsPerClient,
            [&] {
                if (--running == 0)
                    loop.quit();
            }));
    }
    QTimer::singleShot(kMaxLoadSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    int total = 0;
    // failures is reset here, so a caller reusing the variable gets only this phase's count.
    failures = 0;
    for (const auto& c : clients) {
        total += c->answered;
        failures += c->failures;
    }
    return total / seconds;
}

void measure(const QString& label, const QString& db)
{
    std::printf("\n== %s ==\n", qPrintable(label));
    // An empty key means no account was created; the service is then not started and the run for
    // this database ends.
    const QString key = createAccount(db, {{QStringLiteral("anna"), "geheim"}});
    SyncdInstance service;
    QString problem;
    // All clients come from one address, and a round's 50 connections may still
    // count while the next round's connect: the per-address cap is not measured here.
    if (key.isEmpty() ||
        !service.start(db, problem,
                       {QStringLiteral("--max-connections-per-address"), QStringLiteral("512")})) {
        std::printf("Dienst startet nicht: %s\n", qPrintable(problem));
        return;
    }
    const QByteArray hash = pwh(key);

    // First commit: the calendar's entries, protected as the client sends them.
    const TerminListe all = bench::beispielTermine(kEntries);
    RawHttp http(service.port());
    // This exchange stays outside every timer below.
    http.exchange(
        RawHttp::request("GET", SyncProtocol::updateTarget(key, 0, hash), "anna", "geheim")); // login
    QList<double> runs;
    qint64 rev = 0;
    qint64 bytes = 0;
    QElapsedTimer total;
    // The total includes building and escaping each run's JSON, while each run's own timer covers
    // only the exchange.
    total.start();
    for (int start = 0; start < kEntries; start += kRun) {
        const QByteArray json =
            TermineToJSONArray(all.mid(start, kRun), true, QString::fromLatin1(kPassword));
        const QByteArray body = "data=" + SyncProtocol::escape(json);
        bytes += body.size();
        QElapsedTimer t;
        t.start();
        const HttpAnswer a = http.exchange(
            RawHttp::request("POST", SyncProtocol::commitTarget(key, rev, hash), "anna", "geheim", body));
        runs.append(t.nsecsElapsed() / 1e6);
        if (a.status != 200) {
            std::printf("Übertragung fehlgeschlagen: %d\n", a.status);
            return;
        }
        // Each commit reports the highest revision of the previous answer as known.
        rev = highestRev(a.body);
    }
    std::printf(
        "Erste Übertragung, %d Einträge in Läufen zu %d (%.1f MB): gesamt %.0f ms, je Lauf Median %.1f ms, "
        "höchstens %.1f ms\n",
        kEntries, kRun, bytes / 1e6, total.nsecsElapsed() / 1e6, median(runs),
        *std::max_element(runs.begin(), runs.end()));

    // An update that returns everything.
    QList<double> updates;
    qint64 size = 0;
    // Seven full updates from revision 0; median then picks the fourth fastest.
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        const HttpAnswer a = http.exchange(
            RawHttp::request("GET", SyncProtocol::updateTarget(key, 0, hash), "anna", "geheim"));
        updates.append(t.nsecsElapsed() / 1e6);
        size = a.body.size();
    }
    std::printf("Aktualisierung mit %d Einträgen (%.1f MB): Median %.1f ms, höchstens %.1f ms\n", kEntries,
                size / 1e6, median(updates), *std::max_element(updates.begin(), updates.end()));

    // Many small requests at once, on a second account (answers hold only what is new).
    const QString small = createAccount(db, {{QStringLiteral("anna"), "geheim"}});
    const QByteArray smallHash = pwh(small);
    RawHttp(service.port())
        .exchange(RawHttp::request("GET", SyncProtocol::updateTarget(small, 0, smallHash), "anna", "geheim"));
    // 10000 entries for 50 clients of 200 requests: client c's n-th request carries entry c × 200
    // + n, so each entry is sent once.
    const TerminListe few = bench::beispielTermine(kClients * kRequestsPerClient);
    int failures = 0;
    const double commits = load(
        service.port(),
        [&](int client, int n, qint64 knownRev) {
            const TerminListe one{few[(client * kRequestsPerClient + n) % few.size()]};
            const QByteArray body =
                "data=" + SyncProtocol::escape(TermineToJSONArray(one, true, QString::fromLatin1(kPassword)));
            return RawHttp::request("POST", SyncProtocol::commitTarget(small, knownRev, smallHash), "anna",
                                    "geheim", body);
        },
        failures);
    std::printf("Kleine Übertragungen (1 Eintrag), %d Clients gleichzeitig: %.0f Anfragen/s (%d Fehler)\n",
                kClients, commits, failures);
    const double reads = load(
        service.port(),
        [&](int, int, qint64 knownRev) {
            // A new client starts from revision 0, so its first update returns everything on the
            // second account; later ones ask only past the highest revision it has seen.
            return RawHttp::request("GET", SyncProtocol::updateTarget(small, knownRev, smallHash), "anna",
                                    "geheim");
        },
        failures);
    std::printf("Kleine Aktualisierungen, %d Clients gleichzeitig: %.0f Anfragen/s (%d Fehler)\n", kClients,
                reads, failures);
    service.stop();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Line buffering makes each result appear as soon as it is printed, even when output goes to a
    // pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir;
    measure(QStringLiteral("SQLite"), dir.filePath(QStringLiteral("bench.sqlite")));

    // fsync on, as a real server runs: every commit waits for the disk.
    PostgresCluster cluster;
    QString problem;
    // Without a cluster or database the PostgreSQL run is skipped with its reason, and the program
    // still exits with 0.
    if (!cluster.start(problem, true) || !cluster.createDatabase(QStringLiteral("bench"), problem)) {
        std::printf("\nPostgreSQL übersprungen: %s\n", qPrintable(problem));
        return 0;
    }
    measure(QStringLiteral("PostgreSQL (privater Cluster, fsync an)"), cluster.url(QStringLiteral("bench")));
    return 0;
}
