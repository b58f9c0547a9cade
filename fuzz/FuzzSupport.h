#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Shared set-up of the fuzzing harnesses: one application object, dialogs that only
// record, a fixed clock (so a finding replays the same way) and a private folder per
// process for readers that want a file path.
namespace tirsanel::fuzz {

enum class App
{
    Core, // QCoreApplication
    Gui   // QGuiApplication on the offscreen platform (fonts, pictures)
};

// For LLVMFuzzerInitialize.
void initialize(int* argc, char*** argv, App app = App::Core);

// The process's own folder, with trailing separator.
QString folder();
// A fresh subfolder of folder() (emptied if it exists), with trailing separator.
QString freshFolder(const QString& name);
// Writes the input to `name` inside `dir` (default folder()) and returns its path.
QString writeFile(const QString& name, const QByteArray& bytes, const QString& dir = {});

inline QByteArray input(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Forgets what the dialogs recorded, so a long run does not grow.
void forgetMessages();

// A broken promise of the code under test: prints and aborts, which libFuzzer keeps
// as a crash together with the input.
[[noreturn]] void fail(const char* what, const QString& detail = {});

} // namespace tirsanel::fuzz

#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::tirsanel::fuzz::fail(#condition, detail);                                                      \
    } while (false)
