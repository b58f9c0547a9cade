#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace tirsanel {

// The outcome of a library step that can fail. The libraries below the window show no
// message boxes: they hand this to their caller, which shows the message (window) or
// prints it (command line). The message is German and whole; the details (a path, the
// system's reason) are kept apart so a caller may leave them out or show them smaller.
//
// A step may have more than one thing to tell (a warning, then an error of a later
// step), and a successful step may still have something to tell (a welcome, a file
// that had to be created anew): the messages are kept in the order they arose, each
// with the weight the caller gives its box.
class [[nodiscard]] Result
{
public:
    enum class Level
    {
        Information,
        Warning,
        Error
    };
    struct Message
    {
        QString message;
        QString details;
        Level level = Level::Error;
        // The message with the details in brackets on a line of their own.
        QString text() const
        {
            return details.isEmpty() ? message : message + QStringLiteral("\r\n(") + details + u')';
        }
    };

    Result() = default;

    static Result success() { return {}; }
    static Result failure(QString message, QString details = {}, Level level = Level::Error)
    {
        Result r;
        r.m_ok = false;
        // Without a message: a step the user cancelled, or one that told its reason already.
        if (!message.isEmpty() || !details.isEmpty())
            r.m_messages.append(Message{std::move(message), std::move(details), level});
        return r;
    }
    // Succeeded, with something the user is told all the same.
    static Result notice(QString message, Level level = Level::Information)
    {
        Result r;
        r.m_messages.append(Message{std::move(message), {}, level});
        return r;
    }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    // The first message (most steps have at most one).
    const QString& message() const { return m_messages.isEmpty() ? empty() : m_messages.first().message; }
    const QString& details() const { return m_messages.isEmpty() ? empty() : m_messages.first().details; }
    Level level() const { return m_messages.isEmpty() ? Level::Information : m_messages.first().level; }
    QString text() const { return m_messages.isEmpty() ? QString() : m_messages.first().text(); }

    const QList<Message>& messages() const { return m_messages; }
    // Every message as the user reads it, in order.
    QStringList texts() const
    {
        QStringList list;
        for (const Message& m : m_messages)
            list.append(m.text());
        return list;
    }

    // Takes over what a later step has to tell after this one's messages; a failed
    // later step makes the whole a failure.
    Result& add(const Result& later)
    {
        m_messages.append(later.m_messages);
        m_ok = m_ok && later.m_ok;
        return *this;
    }
    // The same messages, but the outcome given.
    Result withOutcome(bool ok) const
    {
        Result r = *this;
        r.m_ok = ok;
        return r;
    }

private:
    static const QString& empty()
    {
        static const QString none;
        return none;
    }

    bool m_ok = true;
    QList<Message> m_messages;
};

// A result that carries a value besides (what was read, what was decided).
template <typename T> class [[nodiscard]] ResultWith : public Result
{
public:
    ResultWith() = default;
    ResultWith(T value, Result outcome = Result::success())
        : Result(std::move(outcome)), m_value(std::move(value))
    {
    }

    const T& value() const { return m_value; }
    T& value() { return m_value; }
    T take() { return std::move(m_value); }

private:
    T m_value{};
};

} // namespace tirsanel
