#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;

namespace tirsanel {

// Every message box and question of the logic goes through this interface, so the
// same code runs in the calendar, the command-line tool and headless tests.
class UserDialogs
{
public:
    enum class Answer
    {
        Yes,
        No,
        Cancel,
        All
    };
    enum class Icon
    {
        Information,
        Warning,
        Error,
        Question
    };

    virtual ~UserDialogs() = default;

    virtual void message(const QString& text, Icon icon = Icon::Information) = 0;
    // Buttons "&Ja", "&Nein" (unless withNo is false), optionally "Abbrechen" and "&Alle".
    virtual Answer question(const QString& text, bool withCancel = false, bool withAll = false,
                            bool withNo = true) = 0;
    // A question with a title of its own and the stock buttons in exactly this order; the
    // first is the default, Esc answers Cancel (No when there is no Cancel).
    virtual Answer confirm(const QString& title, const QString& text, const QList<Answer>& buttons)
    {
        Q_UNUSED(title)
        return question(text, buttons.contains(Answer::Cancel), buttons.contains(Answer::All),
                        buttons.contains(Answer::No));
    }
    // One-line text query; returns false when the user cancels.
    virtual bool queryText(const QString& caption, const QString& prompt, QString& value) = 0;
    // A message that must be seen, with buttons of its own (the first is the default);
    // returns the index of the chosen button, 0 when the box was closed otherwise.
    virtual int choose(const QString& text, const QStringList& buttons, Icon icon = Icon::Information)
    {
        Q_UNUSED(buttons)
        message(text, icon);
        return 0;
    }
    // The same message without waiting: everything else, the timers too, goes on while it
    // is open, and `done` gets the index of the chosen button once it is closed. It
    // belongs to `owner`'s window when given (shown over it), else to the active window.
    virtual void chooseOpen(const QString& text, const QStringList& buttons, QObject* owner,
                            std::function<void(int)> done, Icon icon = Icon::Information)
    {
        Q_UNUSED(owner)
        const int choice = choose(text, buttons, icon);
        if (done)
            done(choice);
    }

    // Shows every message a library step handed back, in order, each with its level's
    // icon; a result without messages shows nothing.
    void tell(const Result& result);
    // A report for what a library object finds on its own (a failed write, a watch):
    // tells it through whatever dialogs are installed when it arrives.
    // Asks `frage` with "&Ja" and "&Nein"; true for "Ja". The form of a confirmation a
    // library step takes before it starts.
    static bool jaGesagt(const QString& frage) { return instance().question(frage) == Answer::Yes; }
    static std::function<void(const Result&)> teller()
    {
        return [](const Result& result) { instance().tell(result); };
    }

    static UserDialogs& instance();
    static void setInstance(std::unique_ptr<UserDialogs> dialogs);
};

// Used by tests and the command-line tool: records what would have been shown and
// answers questions from a script (default: "Yes").
class HeadlessDialogs : public UserDialogs
{
public:
    void message(const QString& text, Icon icon = Icon::Information) override;
    Answer question(const QString& text, bool withCancel = false, bool withAll = false,
                    bool withNo = true) override;
    Answer confirm(const QString& title, const QString& text, const QList<Answer>& buttons) override;
    bool queryText(const QString& caption, const QString& prompt, QString& value) override;
    int choose(const QString& text, const QStringList& buttons, Icon icon = Icon::Information) override;

    QStringList messages;
    QStringList questions;
    QStringList confirmTitles;           // the title of each confirm(), in order
    QList<QList<Answer>> confirmButtons; // and its buttons
    QList<Answer> scriptedAnswers;       // taken from the front; empty means Yes
    QStringList scriptedTexts;           // answers to queryText; empty means cancel
    QList<int> scriptedChoices;          // answers to choose; empty means the first button
    bool echoToStderr = false;           // the command-line tool prints messages
};

// Installs a HeadlessDialogs for the lifetime of the guard (tests).
class ScopedHeadlessDialogs
{
public:
    ScopedHeadlessDialogs();
    ~ScopedHeadlessDialogs();
    HeadlessDialogs& dialogs() { return *m_dialogs; }
    HeadlessDialogs* operator->() { return m_dialogs; }

private:
    HeadlessDialogs* m_dialogs;
};

} // namespace tirsanel
