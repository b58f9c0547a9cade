/*
 * Holds the process-wide UserDialogs in a static slot that starts out as a HeadlessDialogs, so
 * code has somewhere to report before any window exists. setInstance replaces it, and null puts a
 * fresh headless one back. HeadlessDialogs records every call and answers from scripted lists
 * taken from the front. ScopedHeadlessDialogs installs one and, when destroyed, installs a fresh
 * headless one rather than the instance that was there before.
 */
#include "UserDialogs.h"

#include <cstdio>

namespace tirsanel {

namespace {
std::unique_ptr<UserDialogs>& slot()
{
    // Function-local static, created on first use.
    static std::unique_ptr<UserDialogs> dialogs = std::make_unique<HeadlessDialogs>();
    return dialogs;
}
} // namespace

UserDialogs& UserDialogs::instance()
{
    return *slot();
}

void UserDialogs::setInstance(std::unique_ptr<UserDialogs> dialogs)
{
    // Null never empties the slot, so instance always has an object to return.
    slot() = dialogs ? std::move(dialogs) : std::make_unique<HeadlessDialogs>();
}

void UserDialogs::tell(const Result& result)
{
    for (const Result::Message& m : result.messages()) {
        // Messages with empty text are skipped; any level other than Error or Warning shows the
        // information icon.
        if (m.message.isEmpty())
            continue;
        const Icon icon = m.level == Result::Level::Error     ? Icon::Error
                          : m.level == Result::Level::Warning ? Icon::Warning
                                                              : Icon::Information;
        message(m.text(), icon);
    }
}

void HeadlessDialogs::message(const QString& text, Icon)
{
    messages.append(text);
    if (echoToStderr)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

UserDialogs::Answer HeadlessDialogs::question(const QString& text, bool, bool, bool)
{
    questions.append(text);
    // The button flags are ignored; only the script decides.
    return scriptedAnswers.isEmpty() ? Answer::Yes : scriptedAnswers.takeFirst();
}

UserDialogs::Answer HeadlessDialogs::confirm(const QString& title, const QString& text,
                                             const QList<Answer>& buttons)
{
    confirmTitles.append(title);
    confirmButtons.append(buttons);
    // Goes through question, so the text lands in questions and takes the next scripted answer.
    return question(text);
}

bool HeadlessDialogs::queryText(const QString&, const QString& prompt, QString& value)
{
    questions.append(prompt);
    // The prompt is recorded even when cancelled, and value stays untouched then.
    if (scriptedTexts.isEmpty())
        return false;
    value = scriptedTexts.takeFirst();
    return true;
}

int HeadlessDialogs::choose(const QString& text, const QStringList&, Icon icon)
{
    message(text, icon);
    return scriptedChoices.isEmpty() ? 0 : scriptedChoices.takeFirst();
}

ScopedHeadlessDialogs::ScopedHeadlessDialogs()
{
    auto dialogs = std::make_unique<HeadlessDialogs>();
    // The pointer is taken before ownership moves into the slot.
    m_dialogs = dialogs.get();
    UserDialogs::setInstance(std::move(dialogs));
}

ScopedHeadlessDialogs::~ScopedHeadlessDialogs()
{
    UserDialogs::setInstance(nullptr);
}

} // namespace tirsanel
