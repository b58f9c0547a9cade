#pragma once

#include "cli/CliBefehle.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tirsanel::test {

// One command of tirsanel-cli, run in this process: its exit status and both outputs.
struct Lauf
{
    int status = 0;
    QString out;
    QString err;
};

inline Lauf cli(const QStringList& args)
{
    Lauf l;
    QTextStream out(&l.out);
    QTextStream err(&l.err);
    CliBefehle befehle(out, err);
    l.status = befehle.run(args);
    out.flush();
    err.flush();
    return l;
}

} // namespace tirsanel::test
