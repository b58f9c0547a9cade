#include "FuzzSupport.h"

#include "platform/Clock.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

// The replay of the corpora in the sanitizer build takes the options every program of
// that build carries (cmake/sanitize/SanitizerOptions.cpp).
#ifndef TIRSANEL_FUZZ_REPLAY
// Undefined behaviour ends the run like a crash, so libFuzzer keeps the input.
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

// Fontconfig keeps its configuration until the process ends and does not free it at
// exit; that is no leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

// Durability is not what the harnesses look at, and waiting for the disk at every
// atomic write would cut the executions to a few dozen a second. The program's own
// definitions take precedence over the C library's for Qt as well.
extern "C" int fsync(int)
{
    return 0;
}

extern "C" int fdatasync(int)
{
    return 0;
}

namespace tirsanel::fuzz {

namespace {

HeadlessDialogs* g_dialogs = nullptr;
std::unique_ptr<QTemporaryDir> g_folder;
QCoreApplication* g_app = nullptr; // lives until the process ends

// Every input writes and renames files several times: in memory that costs microseconds,
// on a shared disk milliseconds. Readers that make their own temporary folders follow.
void useMemoryTempFolder()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    if (qEnvironmentVariableIsEmpty("TIRSANEL_FUZZ_KEEP_TMPDIR") && shm.isDir() && shm.isWritable())
        qputenv("TMPDIR", "/dev/shm");
}

} // namespace

void initialize(int* argc, char*** argv, App app)
{
    useMemoryTempFolder();
    qputenv("TZ", "Europe/Berlin");
    qputenv("LC_ALL", "C.UTF-8");
    if (app == App::Gui) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        g_app = new QGuiApplication(*argc, *argv);
    } else {
        g_app = new QCoreApplication(*argc, *argv);
    }
    auto dialogs = std::make_unique<HeadlessDialogs>();
    g_dialogs = dialogs.get();
    UserDialogs::setInstance(std::move(dialogs));
    Clock::setInstance(std::make_unique<ManualClock>(QDateTime(QDate(2026, 3, 15), QTime(12, 0))));
    g_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tirsanel-fuzz-XXXXXX"));
    if (!g_folder->isValid())
        fail("temporary folder", g_folder->errorString());
}

QString folder()
{
    return g_folder->path() + QLatin1Char('/');
}

QString freshFolder(const QString& name)
{
    QDir dir(folder() + name);
    if (dir.exists())
        dir.removeRecursively();
    if (!QDir().mkpath(dir.path()))
        fail("mkpath", dir.path());
    return dir.path() + QLatin1Char('/');
}

QString writeFile(const QString& name, const QByteArray& bytes, const QString& dir)
{
    const QString path = (dir.isEmpty() ? folder() : dir) + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("write input", path);
    return path;
}

void forgetMessages()
{
    g_dialogs->messages.clear();
    g_dialogs->questions.clear();
    g_dialogs->confirmTitles.clear();
    g_dialogs->confirmButtons.clear();
}

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n%s\n", what, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

} // namespace tirsanel::fuzz
