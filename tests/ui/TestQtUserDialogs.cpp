/*
 * Drives the real message boxes of QtUserDialogs inside this process. Each test first arms a
 * polling timer with whenBoxOpens and then calls a dialog method that blocks. The callback runs
 * inside the box's own event loop. It records what the box shows (buttons, title, default button,
 * text or flags) and then clicks a button by its text or presses Esc. Once the call returns, the
 * recorded values and the returned answer are compared with the expected ones.
 */
#include "ui/common/QtUserDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace tirsanel;

namespace {

// Acts on the next message box as soon as it is open.
void whenBoxOpens(std::function<void(QMessageBox*)> act)
{
    // The timer has no parent and removes itself with deleteLater once it finds a box. Until then
    // it fires every 10 ms, so it must be armed before the blocking call that opens the box.
    auto* poll = new QTimer;
    // Passing poll as the context object drops the connection when poll is deleted. The lambda
    // holds its own copy of act, so act outlives this function's parameter.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible()) {
                // The timer is stopped before act runs, so this poll calls act at most once, even
                // if act processes events.
                poll->stop();
                poll->deleteLater();
                act(box);
                return;
            }
        }
    });
    // start returns at once; the timeouts are only delivered by the event loop that the dialog's
    // exec runs.
    poll->start(10);
}

// Sorting makes the comparison ignore the platform's button order. The '&' mnemonic markers stay
// in the texts, which is why the expected lists contain "&Ja".
QStringList buttonTexts(QMessageBox* box)
{
    QStringList texts;
    for (QAbstractButton* b : box->buttons())
        texts << b->text();
    texts.sort();
    return texts;
}

// Matches the exact text, '&' included, and returns nullptr when no button has it; the callers
// then reject the box.
QAbstractButton* buttonWithText(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class TestQtUserDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The three flags are passed unchanged to question(). The rows show that Esc yields No when
    // there is no cancel button and Cancel when there is one, even without "Nein".
    void questionOffersTheGermanButtons_data()
    {
        QTest::addColumn<bool>("withCancel");
        QTest::addColumn<bool>("withAll");
        QTest::addColumn<bool>("withNo");
        QTest::addColumn<QString>("click"); // empty: Esc
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("answer");
        const QStringList yesNo = {"&Ja", "&Nein"};
        // The lists are in alphabetical order, because that is what buttonTexts returns; they are
        // not the on-screen order.
        const QStringList all4 = {"&Alle", "&Ja", "&Nein", "Abbrechen"};
        QTest::newRow("yes") << false << false << true << "&Ja" << yesNo << int(UserDialogs::Answer::Yes);
        QTest::newRow("no") << false << false << true << "&Nein" << yesNo << int(UserDialogs::Answer::No);
        QTest::newRow("esc says no") << false << false << true << "" << yesNo << int(UserDialogs::Answer::No);
        QTest::newRow("all") << true << true << true << "&Alle" << all4 << int(UserDialogs::Answer::All);
        QTest::newRow("cancel") << true << true << true << "Abbrechen" << all4
                                << int(UserDialogs::Answer::Cancel);
        // With withAll false there is no "&Alle", but Cancel is still offered, so Esc maps to
        // Cancel.
        QTest::newRow("esc cancels") << true << false << true << ""
                                     << QStringList{"&Ja", "&Nein", "Abbrechen"}
                                     << int(UserDialogs::Answer::Cancel);
        // Deleting one day of a series: "Ja", "Abbrechen" and "Alle", no "Nein".
        const QStringList ohneNein = {"&Alle", "&Ja", "Abbrechen"};
        QTest::newRow("without no: all")
            << true << true << false << "&Alle" << ohneNein << int(UserDialogs::Answer::All);
        QTest::newRow("without no: esc cancels")
            << true << true << false << "" << ohneNein << int(UserDialogs::Answer::Cancel);
    }
    void questionOffersTheGermanButtons()
    {
        QFETCH(bool, withCancel);
        QFETCH(bool, withAll);
        QFETCH(bool, withNo);
        QFETCH(QString, click);
        QStringList seen;
        // seen is filled by reference while question() is still blocked in the box's loop, so it
        // is already set when QTEST reads it after the call.
        whenBoxOpens([&seen, click](QMessageBox* box) {
            seen = buttonTexts(box);
            // Esc goes through a real key event, so the box's own escape handling decides the
            // answer. An unknown text rejects the box, so the test ends instead of waiting.
            if (click.isEmpty())
                QTest::keyClick(box, Qt::Key_Escape);
            else if (QAbstractButton* b = buttonWithText(box, click))
                b->click();
            else
                box->reject();
        });
        QtUserDialogs dialogs;
        const auto answer =
            dialogs.question(QStringLiteral("Wirklich löschen?"), withCancel, withAll, withNo);
        QTEST(seen, "buttons");
        QTEST(int(answer), "answer");
    }

    // Deleting one day of a series: the title "Bestätigen" and the buttons left to right in
    // the order the question names them, whatever the desktop's button order would be.
    void confirmKeepsTitleAndOrder_data()
    {
        QTest::addColumn<QString>("click"); // empty: Esc
        QTest::addColumn<int>("answer");
        QTest::newRow("Ja") << "&Ja" << int(UserDialogs::Answer::Yes);
        QTest::newRow("Abbrechen") << "Abbrechen" << int(UserDialogs::Answer::Cancel);
        QTest::newRow("Alle") << "&Alle" << int(UserDialogs::Answer::All);
        QTest::newRow("esc cancels") << "" << int(UserDialogs::Answer::Cancel);
    }
    void confirmKeepsTitleAndOrder()
    {
        QFETCH(QString, click);
        QString title;
        QStringList leftToRight;
        QString standard;
        whenBoxOpens([&](QMessageBox* box) {
            title = box->windowTitle();
            QList<QAbstractButton*> buttons = box->buttons();
            // Each button's top-left corner is mapped into box coordinates and the buttons are
            // sorted by its x. This gives the left-to-right order on screen, unlike the
            // alphabetical sort in buttonTexts.
            std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
                return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
            });
            for (QAbstractButton* b : buttons)
                leftToRight << b->text();
            // An empty string stands for "no default button"; the test expects "&Ja", the first
            // answer passed to confirm.
            standard = box->defaultButton() ? box->defaultButton()->text() : QString();
            if (click.isEmpty())
                QTest::keyClick(box, Qt::Key_Escape);
            else if (QAbstractButton* b = buttonWithText(box, click))
                b->click();
            else
                box->reject();
        });
        using A = UserDialogs::Answer;
        // The answer list {Yes, Cancel, All} must come out as the buttons "&Ja", "Abbrechen",
        // "&Alle", in that order from left to right.
        const A answer = QtUserDialogs().confirm(
            QStringLiteral("Bestätigen"), QStringLiteral("Serie löschen?"), {A::Yes, A::Cancel, A::All});
        QCOMPARE(title, QStringLiteral("Bestätigen"));
        QCOMPARE(leftToRight, (QStringList{"&Ja", "Abbrechen", "&Alle"}));
        QCOMPARE(standard, QStringLiteral("&Ja"));
        QTEST(int(answer), "answer");
    }

    void messageShowsTheText()
    {
        QString text;
        QStringList buttons;
        whenBoxOpens([&](QMessageBox* box) {
            text = box->text();
            buttons = buttonTexts(box);
            // The box has exactly one button (checked below), so clicking the first one closes it.
            box->buttons().first()->click();
        });
        QtUserDialogs().message(QStringLiteral("Herzlich Willkommen im Tirsanel!"));
        QCOMPARE(text, QStringLiteral("Herzlich Willkommen im Tirsanel!"));
        QCOMPARE(buttons, QStringList{"OK"});
    }

    // A message with buttons of its own: the chosen one's index, the first for Esc.
    void chooseAnswersWithTheButtonsIndex_data()
    {
        QTest::addColumn<QString>("click"); // empty: Esc
        QTest::addColumn<int>("answer");
        QTest::newRow("first") << "OK" << 0;
        QTest::newRow("second") << "Später erinnern" << 1;
        QTest::newRow("esc") << "" << 0;
    }
    void chooseAnswersWithTheButtonsIndex()
    {
        QFETCH(QString, click);
        QStringList seen;
        bool obenauf = false;
        whenBoxOpens([&](QMessageBox* box) {
            seen = buttonTexts(box);
            // The flag is read inside the callback, because the box no longer exists after
            // choose() returns.
            obenauf = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            if (click.isEmpty())
                QTest::keyClick(box, Qt::Key_Escape);
            else if (QAbstractButton* b = buttonWithText(box, click))
                b->click();
            else
                box->reject();
        });
        const int answer = QtUserDialogs().choose(QStringLiteral("10:00:00 Zahnarzt"),
                                                  {QStringLiteral("OK"), QStringLiteral("Später erinnern")});
        // The expected list is already in the sorted order that buttonTexts produces.
        QCOMPARE(seen, (QStringList{"OK", "Später erinnern"}));
        QVERIFY(obenauf);
        QTEST(answer, "answer");
    }
};

QTEST_MAIN(TestQtUserDialogs)
#include "TestQtUserDialogs.moc"
