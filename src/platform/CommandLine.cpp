#include "CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace tirsanel {

Sleeper threadSleeper()
{
    return [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
}

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine line;
    line.m_arguments = arguments;
    for (const QString& arg : arguments) {
        // The desktop hands over iCalendar files (text/calendar) the same way.
        const bool namesExchangeFile = arg.contains(QLatin1String(".tir6"), Qt::CaseInsensitive) ||
                                       arg.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive);
        if (arg.contains(QLatin1String("autorun"), Qt::CaseInsensitive))
            line.m_autostarted = true;
        // A file such as "Disclosure.tir6" or "closed.ics" opened while the calendar runs must not close it.
        if (!namesExchangeFile && arg.contains(QLatin1String("close")))
            line.m_closeRequested = true;
        // Kept as given: file names are case-sensitive here.
        if (namesExchangeFile && line.m_importFileArg.isEmpty())
            line.m_importFileArg = arg;
    }
    return line;
}

int CommandLine::startupWaitMs(bool markerPresent) const
{
    return markerPresent ? waitPerArgumentMs * argumentCount() : 0;
}

void CommandLine::waitBeforeStart(const QString& programDir, const Sleeper& sleep) const
{
    if (!marker::exists(programDir, marker::waitAtAutorun))
        return;
    for (int i = 0; i < argumentCount(); ++i)
        sleep(waitPerArgumentMs);
}

bool marker::exists(const QString& programDir, const char* name)
{
    return QFileInfo::exists(QDir(programDir).filePath(QString::fromLatin1(name)));
}

} // namespace tirsanel
