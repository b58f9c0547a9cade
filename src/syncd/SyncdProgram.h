#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace tirsanel::syncd {

// The program tirsanel-syncd: without a command it runs the service, otherwise one
// administration command. Exit codes: 0 done, 1 failed, 2 wrong call.
class SyncdProgram
{
public:
    // Reads a new password (never from the command line); false with a German text.
    using PasswordReader =
        std::function<bool(const QString& userName, QByteArray& password, QString& problem)>;

    SyncdProgram(QTextStream& out, QTextStream& err, PasswordReader readPassword);

    // Arguments without the program name.
    int run(const QStringList& arguments);

    static QString usage();
    // From standard input: one line, or with a terminal a hidden entry typed twice.
    static bool readPasswordFromStdin(const QString& userName, QByteArray& password, QString& problem);

private:
    int runService();
    int runCommand(const QStringList& words);

    QTextStream& m_out;
    QTextStream& m_err;
    PasswordReader m_readPassword;
    struct Settings;
    Settings* m_settings = nullptr;
};

} // namespace tirsanel::syncd
