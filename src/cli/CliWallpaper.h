#pragma once

#include <QSize>
#include <QStringList>
#include <QTextStream>

namespace tirsanel {

// "tirsanel-cli wallpaper [--size BxH] [--set]": composes "hgdesktop.bmp" of a data
// folder with its stored settings, without the calendar window, and hands it to the
// desktop on request. Needs a QGuiApplication (fonts); without a screen --size is
// required.
class CliWallpaper
{
public:
    static inline const QString Befehl = QStringLiteral("wallpaper");
    static const char* hilfe();

    CliWallpaper(QTextStream& out, QTextStream& err);

    // datenordner empty: the calendar's own, found as the calendar finds it.
    int run(const QString& datenordner, const QString& programmordner, const QStringList& args);

    // "1920x1080" → size; invalid for anything else.
    static QSize groesseLesen(const QString& text);

private:
    int fehler(const QString& text);

    QTextStream& m_out;
    QTextStream& m_err;
};

} // namespace tirsanel
