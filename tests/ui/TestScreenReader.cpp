// The calendar as a screen reader meets it: the real program on the private X server of
// scripts/test.sh, its own session bus and accessibility bus, the tree and the focus events
// read over AT-SPI by pyatspi (tests/ui/screenreader.py), the keys typed by xdotool.
#include "platform/GermanFormats.h"
#include "support/PrivateBus.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

namespace {

const QString kLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString kPython = QStringLiteral("/usr/bin/python3");

QString datum(const QDate& tag)
{
    return german::locale().toString(tag, QStringLiteral("dddd, d. MMMM yyyy"));
}

} // namespace

class TestScreenReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    test::PrivateBus m_bus;
    QProcess m_launcher;
    QProcess m_kalender;
    QString m_display;
    QDate m_heute;

    QString runtimeFolder() const { return m_home.filePath(QStringLiteral("run")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("0"));
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        return env;
    }

    // Runs the reader script; its output, or the reason it failed in `fehler`.
    QString leser(const QStringList& argumente, QString* fehler = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(kPython,
                QStringList{QDir(test::sourceDir()).filePath(QStringLiteral("tests/ui/screenreader.py"))} +
                    argumente);
        if (!p.waitForFinished(120000))
            p.kill();
        const QString aus = QString::fromUtf8(p.readAllStandardOutput());
        if (fehler)
            *fehler = p.exitCode() == 0 ? QString() : aus + QString::fromUtf8(p.readAllStandardError());
        return aus;
    }

    bool cli(const QStringList& argumente)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(test::programDir() + QStringLiteral("/tirsanel-cli"), argumente);
        return p.waitForFinished(120000) && p.exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_display = qEnvironmentVariable("TIRSANEL_TEST_DISPLAY");
        if (m_display.isEmpty())
            QSKIP("no private X server (scripts/test.sh starts one as TIRSANEL_TEST_DISPLAY)");
        if (!QFile::exists(kLauncher) ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
            QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}) != 0)
            QSKIP("at-spi2-core, python3-pyatspi or xdotool missing (scripts/setup.sh installs them)");
        QVERIFY(m_home.isValid());
        QVERIFY(QDir().mkpath(runtimeFolder()));
        QVERIFY(
            QFile::setPermissions(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QString problem;
        QVERIFY2(m_bus.start(problem), qPrintable(problem));

        m_launcher.setProcessEnvironment(environment());
        m_launcher.start(kLauncher, {QStringLiteral("--launch-immediately")});
        QVERIFY(m_launcher.waitForStarted());
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("screenreader"));
        QTRY_VERIFY_WITH_TIMEOUT(bus.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")), 60000);

        // A small data folder: one appointment today, one tomorrow.
        m_heute = QDate::currentDate();
        QVERIFY(cli({QStringLiteral("add"), m_heute.toString(QStringLiteral("dd.MM.yyyy")),
                     QStringLiteral("10:00"), QStringLiteral("Zahnarzt Dr. Weiß")}));
        QVERIFY(cli({QStringLiteral("add"), m_heute.addDays(1).toString(QStringLiteral("dd.MM.yyyy")),
                     QStringLiteral("Geburtstag Oma")}));

        m_kalender.setProcessEnvironment(environment());
        m_kalender.start(test::programDir() + QStringLiteral("/tirsanel"), {});
        QVERIFY(m_kalender.waitForStarted());
        QString fehler;
        QTRY_VERIFY_WITH_TIMEOUT(
            leser({QStringLiteral("tree")}, &fehler).contains(QStringLiteral("'Kalender'")) ||
                m_kalender.state() == QProcess::NotRunning,
            120000);
        QVERIFY2(m_kalender.state() == QProcess::Running, m_kalender.readAllStandardError().constData());
    }

    void cleanupTestCase()
    {
        if (m_kalender.state() == QProcess::Running) {
            QProcess schliessen;
            schliessen.setProcessEnvironment(environment());
            schliessen.start(test::programDir() + QStringLiteral("/tirsanel"), {QStringLiteral("close")});
            schliessen.waitForFinished(120000);
            if (!m_kalender.waitForFinished(120000))
                m_kalender.kill();
        }
        if (m_launcher.state() == QProcess::Running) {
            m_launcher.terminate();
            if (!m_launcher.waitForFinished(30000))
                m_launcher.kill();
        }
        m_bus.stop();
    }

    // Started, the calendar has the keyboard in the day list: the reader is on today's row,
    // not on the page tab "Kalender" or a button of the top bar.
    void startsInTheDayList()
    {
        QString fehler;
        const QString fokus = leser({QStringLiteral("focus")}, &fehler);
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        QVERIFY2(fokus.startsWith(QStringLiteral("[list item] '%1").arg(datum(m_heute))), qPrintable(fokus));
    }

    // The main window as a reader lists it: the day list with today's row selected (its
    // holiday, if any, between date and count) and its appointment as a child.
    void mainWindowTree()
    {
        QString fehler;
        const QString baum = leser({QStringLiteral("tree")}, &fehler);
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        qInfo().noquote() << baum;
        QVERIFY(baum.contains(QStringLiteral("[list] 'Kalender'")));
        const QRegularExpression heute(
            QStringLiteral("\\[list item\\] '%1(, [^']*)?, 1 Termin' (focused,)?selected\\n"
                           " *\\[list item\\] '10:00 Zahnarzt Dr\\. Weiß'")
                .arg(QRegularExpression::escape(datum(m_heute))));
        QVERIFY2(baum.contains(heute), qPrintable(baum));
        QVERIFY(baum.contains(QStringLiteral("[list] 'Monatsleiste'")));
        // The page tab is the current one, but the keys are in the day list.
        QVERIFY2(baum.contains(QStringLiteral("[page tab] 'Kalender' selected\n")), qPrintable(baum));
        QVERIFY(baum.contains(QStringLiteral("[check box] 'Normale Termine' checked")));
        QVERIFY(baum.contains(QStringLiteral("[label] 'Markiertes Datum: %1'").arg(datum(m_heute))));

        // Whatever the keys can reach or act on is named, without the blanks a caption may
        // carry for its looks.
        const QRegularExpression bedienbar(QStringLiteral(
            "\\[(push button|toggle button|check box|radio button|combo box|text|list|page tab|spin button)\\] "
            "(?:'([^'\\n]*)'|\"([^\"\\n]*)\")"));
        QStringList ohneNamen;
        for (auto it = bedienbar.globalMatch(baum); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString name = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
            if (name.isEmpty() || name != name.trimmed())
                ohneNamen << m.captured(0);
        }
        QVERIFY2(ohneNamen.isEmpty(), qPrintable(ohneNamen.join(u'\n')));
    }

    // Keys move the focus; the reader hears the next day, then the entry chosen in it.
    void keysMoveTheFocus()
    {
        QString fehler;
        QString aus = leser({QStringLiteral("keys"), QStringLiteral("Down"), QStringLiteral("--until"),
                             datum(m_heute.addDays(1))},
                            &fehler);
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        QVERIFY2(aus.contains(QStringLiteral(", 1 Termin'")), qPrintable(aus));
        aus = leser({QStringLiteral("keys"), QStringLiteral("Right"), QStringLiteral("--until"),
                     QStringLiteral("Geburtstag Oma")},
                    &fehler);
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        QVERIFY(aus.contains(QStringLiteral("[list item] 'Geburtstag Oma'")));
    }

    // Shift+Tab from the day list reaches the month strip: the reader hears the marked month,
    // then the neighbour as the arrow moves the frame; Tab goes back to the day (or its chosen
    // entry).
    void monthStripByKeys()
    {
        const QString monat = german::longMonthName(m_heute.month());
        // The frame stops at January and December; it moves towards the year's middle.
        const bool hoch = m_heute.month() > 6;
        const QString naechster = german::longMonthName(m_heute.month() + (hoch ? -1 : 1));
        QString fehler;
        QString aus = leser(
            {QStringLiteral("keys"), QStringLiteral("shift+Tab"), QStringLiteral("--until"), monat}, &fehler);
        QVERIFY2(fehler.isEmpty(), qPrintable(aus + fehler));
        QVERIFY2(aus.contains(QStringLiteral("[list item] '%1'").arg(monat)), qPrintable(aus));
        aus = leser({QStringLiteral("keys"), hoch ? QStringLiteral("Up") : QStringLiteral("Down"),
                     QStringLiteral("--until"), naechster},
                    &fehler);
        QVERIFY2(fehler.isEmpty(), qPrintable(aus + fehler));
        aus = leser({QStringLiteral("keys"), QStringLiteral("Tab"), QStringLiteral("--until"),
                     datum(m_heute.addDays(1)) + QStringLiteral("|Geburtstag Oma")},
                    &fehler);
        QVERIFY2(fehler.isEmpty(), qPrintable(aus + fehler));
    }
};

QTEST_GUILESS_MAIN(TestScreenReader)
#include "TestScreenReader.moc"
