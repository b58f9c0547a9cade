#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tirsanel"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tirsanel"));
    window.resize(900, 700);
    window.show();
    return app.exec();
}
