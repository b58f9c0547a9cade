#include "CliBefehle.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tirsanel-cli"));

    // Messages the shared code would show in a window go to standard error.
    auto dialogs = std::make_unique<tirsanel::HeadlessDialogs>();
    dialogs->echoToStderr = true;
    tirsanel::UserDialogs::setInstance(std::move(dialogs));

    QTextStream out(stdout);
    QTextStream err(stderr);
    tirsanel::CliBefehle befehle(out, err);
    const int status = befehle.run(app.arguments().mid(1));
    out.flush();
    return status;
}
