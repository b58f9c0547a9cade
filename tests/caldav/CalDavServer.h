/*
 * Starts real CalDAV servers on loopback for the tests and drives a second, independent CalDAV
 * client against them through a Python script. CalDavServer launches either server as a child
 * process in its own temporary folder, finds out its port and returns from starten the reason it
 * could not run; wurzel then gives the base URL. CalDavPeer takes that URL with the shared test
 * credentials and runs the script once per operation, so each create, write, rename, delete or
 * dump is a separate process. Suites call fehlt and starten first and skip when either returns a
 * reason.
 */
#pragma once

// Header-only: real CalDAV servers on loopback for the suites, each in a private
// folder, and the independent client that works on their side.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace tirsanel::test {

// The python3-caldav peer (caldav_peer.py beside this file).
class CalDavPeer
{
public:
    static QString python()
    {
        // Passing a path list makes findExecutable search only /usr/bin, not PATH, which is why
        // fehlt names that exact path; the result is empty when nothing is found there.
        return QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    }
    // Empty when python3-caldav is there, else why not.
    static QString fehlt()
    {
        const QString py = python();
        if (py.isEmpty())
            return QStringLiteral("/usr/bin/python3 is missing");
        // Importing the module is the whole check; a one-minute timeout and a nonzero exit both
        // count as missing.
        QProcess p;
        p.start(py, {QStringLiteral("-c"), QStringLiteral("import caldav")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return QStringLiteral("python3-caldav is missing (apt-get install python3-caldav)");
        return {};
    }

    CalDavPeer(QString wurzel, QString benutzer, QString passwort)
        : m_wurzel(std::move(wurzel)), m_benutzer(std::move(benutzer)), m_passwort(std::move(passwort))
    {
    }

    // Runs the script with the root URL, user and password ahead of the subcommand arguments,
    // feeds eingabe on standard input and returns the trimmed standard output. Closing the write
    // channel gives the script end of input even when eingabe is empty. A failed start, a run past
    // two minutes or a nonzero exit all yield nullopt after the script's error output is logged.
    std::optional<QByteArray> rufen(const QStringList& args, const QByteArray& eingabe = {}) const
    {
        QProcess p;
        p.start(python(),
                QStringList{QStringLiteral(TIRSANEL_CALDAV_PEER), m_wurzel, m_benutzer, m_passwort} + args);
        p.write(eingabe);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            qWarning().noquote() << "caldav_peer" << args << p.readAllStandardError();
            return std::nullopt;
        }
        return p.readAllStandardOutput().trimmed();
    }
    QString kalenderAnlegen(const QString& id) const
    {
        // The id serves as both arguments; the script's output is taken as the new calendar's URL,
        // and a failed call gives an empty string the caller can test.
        return QString::fromUtf8(rufen({QStringLiteral("mkcal"), id, id}).value_or(QByteArray()));
    }
    bool ablegen(const QString& kalender, const QByteArray& ics) const
    {
        return rufen({QStringLiteral("put"), kalender}, ics).has_value();
    }
    void titel(const QString& kalender, const QString& uid, const QString& text) const
    {
        rufen({QStringLiteral("summary"), kalender, uid, text});
    }
    void loeschen(const QString& kalender, const QString& uid) const
    {
        rufen({QStringLiteral("delete"), kalender, uid});
    }
    // UID -> object
    QHash<QString, QString> inhalt(const QString& kalender) const
    {
        QHash<QString, QString> h;
        // A failed dump and output that is not a JSON object both end as an empty hash, so callers
        // cannot tell an empty calendar from an error here.
        const QJsonObject o =
            QJsonDocument::fromJson(rufen({QStringLiteral("dump"), kalender}).value_or(QByteArray()))
                .object();
        for (auto it = o.constBegin(); it != o.constEnd(); ++it)
            h.insert(it.key(), it.value().toString());
        return h;
    }

private:
    QString m_wurzel;
    QString m_benutzer;
    QString m_passwort;
};

class CalDavServer
{
public:
    enum class Art
    {
        Radicale,
        Xandikos
    };
    static QString name(Art art)
    {
        return art == Art::Radicale ? QStringLiteral("radicale") : QStringLiteral("xandikos");
    }

    explicit CalDavServer(Art art) : m_art(art) {}
    // A polite stop comes first, with a kill only after ten seconds; the process member is
    // destroyed before the temporary folder, so the folder goes away only after the server has
    // stopped.
    ~CalDavServer()
    {
        if (m_prozess.state() != QProcess::NotRunning) {
            m_prozess.terminate();
            if (!m_prozess.waitForFinished(10000))
                m_prozess.kill();
            m_prozess.waitForFinished(10000);
        }
    }

    // Used by the server's user file, by the peer and by every synced account, so all sides log in
    // with the same credentials.
    static inline const QString Benutzer = QStringLiteral("anna");
    static inline const QString Passwort = QStringLiteral("Geheim-7");

    // Empty when the server answers; otherwise why it could not start.
    QString starten()
    {
        const QString programm = QStandardPaths::findExecutable(name(m_art));
        if (programm.isEmpty())
            return name(m_art) + QStringLiteral(" is not installed (apt-get install ") + name(m_art) + u')';
        // Merged output is what the Xandikos failure message reads back; Radicale's output is sent
        // to a file instead.
        m_prozess.setProcessChannelMode(QProcess::MergedChannels);
        if (m_art == Art::Radicale) {
            const QString nutzer = m_dir.filePath(QStringLiteral("users"));
            QFile f(nutzer);
            if (!f.open(QIODevice::WriteOnly))
                return QStringLiteral("no users file");
            // Radicale is told below to read this file as htpasswd with plain encryption, so a
            // single user:password line is enough.
            f.write((Benutzer + u':' + Passwort + u'\n').toUtf8());
            f.close();
            // A line per request: into a file, so the server never waits on a full pipe
            // while the test waits for the other client.
            const QString logDatei = m_dir.filePath(QStringLiteral("radicale.log"));
            m_prozess.setStandardOutputFile(logDatei);
            // Storage goes into the temporary folder, so each server starts empty; info logging is
            // needed because the port and the ready line are read from that log below.
            m_prozess.start(programm,
                            {QStringLiteral("--config"), QString(),
                             QStringLiteral("--storage-filesystem-folder"),
                             m_dir.filePath(QStringLiteral("sammlungen")), QStringLiteral("--server-hosts"),
                             QStringLiteral("127.0.0.1:0"), QStringLiteral("--auth-type"),
                             QStringLiteral("htpasswd"), QStringLiteral("--auth-htpasswd-filename"), nutzer,
                             QStringLiteral("--auth-htpasswd-encryption"), QStringLiteral("plain"),
                             QStringLiteral("--logging-level"), QStringLiteral("info")});
            // The capture is the port number; the loop also waits for "ready" in the log, so a
            // port seen before the server takes requests does not end the wait by itself.
            static const QRegularExpression kPort(
                QStringLiteral("Listening on '\\[127\\.0\\.0\\.1\\]:(\\d+)'"));
            // The log is polled for up to 600 rounds of about 100 ms, roughly a minute, and the
            // loop stops early if the process exits.
            QByteArray log;
            QRegularExpressionMatch m;
            // Radicale binds port 0 and names the port it got.
            for (int i = 0; i < 600 && m_prozess.state() != QProcess::NotRunning; ++i) {
                m_prozess.waitForFinished(100); // returns early only when it ended
                QFile datei(logDatei);
                // Reread whole on every round, because the server keeps appending while it starts.
                if (datei.open(QIODevice::ReadOnly))
                    log = datei.readAll();
                m = kPort.match(QString::fromUtf8(log));
                if (m.hasMatch() && log.contains("ready"))
                    break;
            }
            // Only a missing port fails here; once the port was logged, it is used even if "ready"
            // never appeared within the time.
            if (!m.hasMatch())
                return QStringLiteral("radicale did not start: ") + QString::fromUtf8(log);
            m_port = m.captured(1).toInt();
        } else {
            // Xandikos cannot name a port it was given as 0: a free one, then wait for it.
            QTcpServer frei;
            // Binding port 0 and closing again gives a number that was free a moment ago; the
            // server is then started on that number.
            frei.listen(QHostAddress::LocalHost, 0);
            m_port = frei.serverPort();
            frei.close();
            m_prozess.start(programm,
                            {QStringLiteral("-d"), m_dir.filePath(QStringLiteral("daten")),
                             QStringLiteral("--defaults"), QStringLiteral("-l"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("-p"), QString::number(m_port)});
            bool bereit = false;
            // Each round tries a fresh connection for up to 100 ms and, if refused, waits another
            // 100 ms on the process, so the wait stays near two minutes at most and ends as soon
            // as the server exits.
            for (int i = 0; i < 600 && !bereit && m_prozess.state() != QProcess::NotRunning; ++i) {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, quint16(m_port));
                bereit = s.waitForConnected(100);
                if (!bereit)
                    m_prozess.waitForFinished(100); // returns early only when it ended
            }
            if (!bereit)
                return QStringLiteral("xandikos did not start: ") + QString::fromUtf8(m_prozess.readAll());
        }
        return {};
    }

    // The port is 0 until starten succeeds, so this URL only makes sense after starten returned an
    // empty reason.
    QString wurzel() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    Art art() const { return m_art; }

private:
    Art m_art;
    QTemporaryDir m_dir;
    QProcess m_prozess;
    int m_port = 0;
};

} // namespace tirsanel::test
