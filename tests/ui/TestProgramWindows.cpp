/*
 * Checks ProgramWindows, which builds each window of the program's window table through a factory
 * registered per window id. The main window comes first, and every other entry follows in table
 * order, each made once and kept. jedesFensterEinfach registers a plain QDialog factory for every
 * entry except Main. The tests cover captions and order, reuse on a second createAll, and state
 * kept after closing. They also cover a later factory finding an earlier window among the main
 * window's children, and the listing of entries still lacking a factory.
 */
#include "ui/main/MainWindow.h"
#include "ui/main/ProgramWindows.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

using namespace tirsanel;

namespace {

// A plain dialog for every window, named and titled from its line of the table, as the
// program's factories do.
void jedesFensterEinfach(ProgramWindows& windows)
{
    for (const WindowInfo& info : ProgramWindows::table()) {
        // Main gets no factory here; the first created widget is expected to be
        // windows.mainWindow() itself.
        if (info.id == WindowId::Main)
            continue;
        windows.setFactory(info.id, [](MainWindow& main, const WindowInfo& i) {
            // Parented to the main window, so later factories can find it with findChild.
            auto* w = new QDialog(&main);
            w->setObjectName(i.objectName);
            w->setWindowTitle(i.caption);
            // Entries marked ownTopLevel get plain Qt::Window flags in place of the dialog's.
            if (i.ownTopLevel)
                w->setWindowFlags(Qt::Window);
            return w;
        });
    }
}

} // namespace

class TestProgramWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void allWindowsExistOnceInTheirOrder()
    {
        ProgramWindows windows;
        jedesFensterEinfach(windows);
        QCOMPARE(windows.withoutFactory(), QStringList{});
        windows.createAll();
        const QList<QWidget*>& created = windows.inCreationOrder();
        // 13 widgets: the main window plus twelve table entries, matching the captions below index
        // by index.
        QCOMPARE(created.size(), 13);
        QCOMPARE(created.at(0), static_cast<QWidget*>(&windows.mainWindow()));
        QCOMPARE(created.at(1)->windowTitle(), QStringLiteral("Einstellungen"));

        const QStringList captions = {
            MainWindow::caption,
            "Einstellungen",
            "Info",
            "Gehe zu...",
            "Import / Export von einzelnen Terminen",
            "Hilfe, Tipps und Tastenkombinationen",
            "Notizen zum ",
            "Drucken...",
            "Eieruhr",
            "Dateninhalt",
            "Suchen...",
            "Termin bearbeiten...",
            "Tirsanel Jahresübersicht (mit dem Mausrad oder mit den Pfeiltasten links/rechts scrollen)",
        };
        for (int i = 0; i < created.size(); ++i) {
            QCOMPARE(created.at(i)->windowTitle(), captions.at(i));
            QVERIFY(created.at(i)->isWindow());
            // createAll builds the windows without showing any.
            QVERIFY(!created.at(i)->isVisible());
            // Lookup by the table's id at index i must return the widget created at i, which ties
            // creation order to table order.
            QCOMPARE(windows.window(ProgramWindows::table().at(i).id), created.at(i));
        }
        // Every object name from the table appears exactly once among the created windows.
        for (const WindowInfo& info : ProgramWindows::table()) {
            const auto same = std::count_if(created.begin(), created.end(),
                                            [&](QWidget* w) { return w->objectName() == info.objectName; });
            QCOMPARE(same, 1);
        }

        // A second createAll must return the very same pointers.
        windows.createAll(); // reused, never created twice
        QCOMPARE(windows.inCreationOrder(), created);
    }

    void windowsKeepTheirStateBetweenUses()
    {
        ProgramWindows windows;
        jedesFensterEinfach(windows);
        windows.createAll();
        auto* search = windows.windowAs<QDialog>(WindowId::Search);
        QVERIFY(search);
        // Fetched again by id after show and close, the window must still carry the property.
        search->setProperty("lastSearch", "Zahnarzt");
        search->show();
        search->close();
        QCOMPARE(windows.window(WindowId::Search)->property("lastSearch").toString(),
                 QStringLiteral("Zahnarzt"));
    }

    void laterWindowsFindTheEarlierOnes()
    {
        ProgramWindows windows;
        jedesFensterEinfach(windows);
        QWidget* settingsSeen = nullptr;
        windows.setFactory(WindowId::Settings, [](MainWindow& main, const WindowInfo& info) {
            auto* w = new QDialog(&main);
            w->setObjectName(info.objectName);
            w->setWindowTitle(info.caption);
            w->setProperty("real", true);
            return w;
        });
        // A later window may rely on the settings window being there already.
        windows.setFactory(WindowId::Info, [&settingsSeen](MainWindow& main, const WindowInfo& info) {
            // Runs during createAll; finding "Form3" here proves the Settings window, carrying
            // that name, already exists.
            settingsSeen = main.findChild<QWidget*>(QStringLiteral("Form3"));
            auto* w = new QDialog(&main);
            // No object name is set, yet the caption still comes from the table's "Info" entry.
            w->setWindowTitle(info.caption);
            return w;
        });
        windows.createAll();
        QVERIFY(windows.window(WindowId::Settings)->property("real").toBool());
        QCOMPARE(settingsSeen, windows.window(WindowId::Settings));
        QCOMPARE(windows.window(WindowId::Info)->windowTitle(), QStringLiteral("Info"));
    }

    // Which windows still lack a factory: the program's suite checks that none does.
    void windowsWithoutFactoryAreNamed()
    {
        ProgramWindows windows;
        // A fresh ProgramWindows lists every entry except Main as lacking a factory.
        QCOMPARE(windows.withoutFactory().size(), ProgramWindows::table().size() - 1);
        jedesFensterEinfach(windows);
        // An empty function counts as no factory, so only EggTimer is listed.
        windows.setFactory(WindowId::EggTimer, {});
        QCOMPARE(windows.withoutFactory(), QStringList{ProgramWindows::info(WindowId::EggTimer).objectName});
    }
};

QTEST_MAIN(TestProgramWindows)
#include "TestProgramWindows.moc"
