/*
 * Entry point of tirsanel-syncd: passes the arguments after the program name to SyncdProgram with
 * standard output, standard error and the standard-input password reader, and returns its exit
 * code.
 */
#include "syncd/SyncdProgram.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tirsanel-syncd"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    tirsanel::syncd::SyncdProgram program(out, err, &tirsanel::syncd::SyncdProgram::readPasswordFromStdin);
    const int status = program.run(app.arguments().mid(1));
    out.flush();
    err.flush();
    return status;
}
