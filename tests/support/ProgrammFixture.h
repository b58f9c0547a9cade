#pragma once

// Header-only: it needs the windows library, which only the widget suites link; the
// support library itself stays below it.

#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "support/TestSupport.h"
#include "ui/main/CalendarProgram.h"
#include "ui/main/MainWindow.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace tirsanel::test {

// The whole program on a data folder as a first start sets it up, with the clock stopped
// at `jetzt` and every question answered without a window. The clock and the dialogs
// outlive the program's windows.
class ProgrammFixture
{
public:
    explicit ProgrammFixture(const QDateTime& jetzt) : m_uhr(jetzt)
    {
        const QString daten = m_dir.path() + QStringLiteral("/daten/");
        QDir().mkpath(daten);
        // The set-up always succeeds; its welcome is for a person, not for the suites.
        static_cast<void>(DataFolder::setupnewuser(programDir() + u'/', daten));
        m_programm = std::make_unique<CalendarProgram>(programDir() + u'/', daten,
                                                       daten + QStringLiteral("settings41.ini"));
    }

    CalendarProgram& programm() { return *m_programm; }

    // Shows the main window as the program's start does; false when it never appeared.
    bool starten()
    {
        m_programm->mainWindow().start();
        return QTest::qWaitForWindowExposed(&m_programm->mainWindow());
    }

private:
    ScopedManualClock m_uhr;
    ScopedHeadlessDialogs m_dialoge;
    QTemporaryDir m_dir;
    std::unique_ptr<CalendarProgram> m_programm;
};

} // namespace tirsanel::test
