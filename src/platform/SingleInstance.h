#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace tirsanel {

// One calendar per user. The first instance holds a lock file and listens on a local
// socket in the user's runtime folder; a later start hands its wish (come to the front,
// or close) to the first one over that socket and ends. A lock left by a crashed
// instance is recognised by its dead process and taken over, together with the socket.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Request
    {
        Restore,
        Close
    };
    enum class Outcome
    {
        Primary,    // this process is the running instance now
        HandedOver, // another instance runs and confirmed the request
        NotReached  // another instance holds the lock but did not answer
    };

    // key: base name of the lock file and socket; the default is per user.
    explicit SingleInstance(const QString& key = defaultKey(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultKey();
    // The folder for lock and socket: the user's runtime folder, else the temp folder.
    static QString runtimeFolder();

    Outcome claim(Request requestIfSecond);
    bool isPrimary() const { return m_primary; }
    // Stops listening and frees the lock; also done by the destructor.
    void release();

    QString lockFilePath() const { return m_lockPath; }
    QString serverName() const { return m_serverName; }

    static constexpr int answerTimeoutMs = 3000;

Q_SIGNALS:
    void restoreRequested();
    void closeRequested();

private:
    bool listen();
    Outcome sendRequest(Request request) const;
    void onNewConnection();
    void readRequest(QLocalSocket* socket);

    QString m_lockPath;
    QString m_serverName;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    bool m_primary = false;
};

} // namespace tirsanel
