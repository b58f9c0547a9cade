/*
 * Turns QtKeychain's asynchronous jobs into blocking calls. Each method first returns Unavailable
 * at once if the flag is already set or there is no QCoreApplication. Otherwise it builds a job
 * for the service and the account, runJob() waits for it in a local event loop for at most the
 * time-out, and classify() maps the outcome to a Result. classify() also sets the sticky
 * m_unavailable flag, which is why a failed keyring stops costing time on later calls.
 */
#include "KeyringBackend.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace tirsanel {

namespace {

using Outcome = KeyringBackend::Result;

struct JobOutcome
{
    // The defaults mean "no answer", so a loop ended by the timer reads as a time-out.
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
};

// Starts the job and waits for it. The job deletes itself when it finishes, even
// after a time-out; its signal then no longer reaches the finished loop.
JobOutcome runJob(QKeychain::Job* job, int timeoutMs, QString* text = nullptr)
{
    JobOutcome outcome;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        outcome.finished = true;
        outcome.error = done->error();
        // Text is copied only from read jobs that succeeded; write and delete jobs fail the cast.
        if (text && done->error() == QKeychain::NoError) {
            if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                *text = reader->textData();
        }
        loop.quit();
    });
    // The timer's context is the loop, so a time-out that fires after runJob returns reaches
    // nothing.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    // A job that answered already inside start() would otherwise leave exec() waiting for the
    // whole time-out.
    if (!outcome.finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome;
}

Outcome classify(const JobOutcome& outcome, bool& unavailable)
{
    // A time-out is treated like a missing service and disables the backend for the rest of its
    // life.
    if (!outcome.finished) {
        unavailable = true;
        return Outcome::Unavailable;
    }
    switch (outcome.error) {
    case QKeychain::NoError:
        return Outcome::Ok;
    case QKeychain::EntryNotFound:
        return Outcome::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        unavailable = true;
        return Outcome::Unavailable;
    // Other errors make only this call fail; later calls still try the keyring.
    default:
        return Outcome::Unavailable;
    }
}

} // namespace

QtKeychainBackend::QtKeychainBackend(const QString& service, int timeoutMs)
    : m_service(service), m_timeoutMs(timeoutMs)
{
}

Outcome QtKeychainBackend::write(const QString& account, const QString& secret)
{
    // Without a QCoreApplication no event loop can wait for the job.
    if (m_unavailable || !QCoreApplication::instance())
        return Outcome::Unavailable;
    auto* job = new QKeychain::WritePasswordJob(m_service);
    // No fallback to QtKeychain's own storage, so a missing keyring shows up as Unavailable and
    // the caller can choose the protected form.
    job->setInsecureFallback(false);
    job->setKey(account);
    job->setTextData(secret);
    return classify(runJob(job, m_timeoutMs), m_unavailable);
}

Outcome QtKeychainBackend::read(const QString& account, QString& secret)
{
    if (m_unavailable || !QCoreApplication::instance())
        return Outcome::Unavailable;
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(account);
    QString text;
    const Outcome result = classify(runJob(job, m_timeoutMs, &text), m_unavailable);
    // The caller's secret is changed only on Ok.
    if (result == Outcome::Ok)
        secret = text;
    return result;
}

Outcome QtKeychainBackend::remove(const QString& account)
{
    if (m_unavailable || !QCoreApplication::instance())
        return Outcome::Unavailable;
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(account);
    return classify(runJob(job, m_timeoutMs), m_unavailable);
}

} // namespace tirsanel
