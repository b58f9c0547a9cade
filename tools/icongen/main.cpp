// Renders the program icon from its SVG source into the PNG sizes of the hicolor theme:
//   tirsanel_icongen SOURCE.svg OUTPUT_FOLDER SIZE...
// writes OUTPUT_FOLDER/<SIZE>x<SIZE>/apps/<name of SOURCE>.png for every SIZE. Desktops
// without an SVG loader, and menus that want a sharp small picture, take these.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 3)
        return fail(QStringLiteral("Aufruf: tirsanel_icongen QUELLE.svg AUSGABEORDNER GRÖSSE..."));

    QSvgRenderer renderer(args.at(0));
    if (!renderer.isValid())
        return fail(QStringLiteral("Das Symbol ") + args.at(0) + QStringLiteral(" ist kein lesbares SVG."));
    const QString name = QFileInfo(args.at(0)).completeBaseName() + QStringLiteral(".png");
    const QDir out(args.at(1));

    for (const QString& text : args.mid(2)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size < 1 || size > 4096)
            return fail(QStringLiteral("Ungültige Größe: ") + text);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            renderer.render(&painter, QRectF(0, 0, size, size));
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!out.mkpath(folder))
            return fail(QStringLiteral("Der Ordner ") + out.filePath(folder) +
                        QStringLiteral(" konnte nicht angelegt werden."));
        const QString target = out.filePath(folder + QLatin1Char('/') + name);
        if (!image.save(target, "PNG"))
            return fail(QStringLiteral("Das Bild ") + target +
                        QStringLiteral(" konnte nicht geschrieben werden."));
    }
    return 0;
}
