// Stand-in for a running calendar: claims the single-instance rule under the key given
// as first argument and reports on stdout what it is and which requests reach it.
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace tirsanel;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Differs from the file name on purpose, as the real program's does.
    QCoreApplication::setApplicationName(QStringLiteral("Tirsanel"));
    if (argc < 2)
        return 2;
    QTextStream out(stdout);
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    const auto outcome = instance.claim(SingleInstance::Request::Restore);
    if (outcome != SingleInstance::Outcome::Primary) {
        out << "second\n";
        out.flush();
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::restoreRequested, [&out] {
        out << "restore\n";
        out.flush();
    });
    QObject::connect(&instance, &SingleInstance::closeRequested, [&out] {
        out << "close\n";
        out.flush();
        QCoreApplication::quit();
    });
    out << "primary\n";
    out.flush();
    return app.exec();
}
