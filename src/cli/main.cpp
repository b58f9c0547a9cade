#include "CliBefehle.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char* argv[])
{
    // Drawing the wallpaper needs fonts, so that command gets a GUI application; without
    // a display it draws off screen (the size then comes from --size).
    bool wallpaper = false;
    for (int i = 1; i < argc; ++i)
        wallpaper = wallpaper || qstrcmp(argv[i], "wallpaper") == 0;
    if (wallpaper && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> anwendung = wallpaper ? std::make_unique<QGuiApplication>(argc, argv)
                                                            : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *anwendung;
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
    err.flush();
    // Everything a command writes to files is complete when it returns; what is left
    // is memory, which the system takes back at once, while freeing a large calendar
    // piece by piece takes longer than the command itself.
    std::fflush(nullptr);
    std::_Exit(status);
}
