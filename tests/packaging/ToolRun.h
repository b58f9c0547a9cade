#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace tirsanel::test {

// One finished run of an outside program (cmake, cpack, dpkg, lintian, the installed
// programs), with everything it said.
struct ToolRun
{
    bool started = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    bool ok() const { return started && exitCode == 0; }
    // For failure messages: what the program said, both streams.
    QByteArray said() const { return out + err; }

    static ToolRun run(const QString& program, const QStringList& args,
                       const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                       const QByteArray& input = {}, int timeoutMs = 240000)
    {
        ToolRun r;
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        r.started = p.waitForStarted(30000);
        if (!r.started)
            return r;
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(timeoutMs))
            p.kill();
        p.waitForFinished();
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // The path of a program on PATH, empty when it is not installed.
    static QString find(const QString& name) { return QStandardPaths::findExecutable(name); }
};

} // namespace tirsanel::test
