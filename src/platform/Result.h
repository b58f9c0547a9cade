#pragma once

#include <QString>
#include <utility>

namespace tirsanel {

// The outcome of a library step that can fail. The libraries below the window show no
// message boxes: they hand this to their caller, which shows the message (window) or
// prints it (command line). The message is German and whole; the details (a path, the
// system's reason) are kept apart so a caller may leave them out or show them smaller.
class [[nodiscard]] Result
{
public:
    Result() = default;

    static Result success() { return {}; }
    static Result failure(QString message, QString details = {})
    {
        Result r;
        r.m_ok = false;
        r.m_message = std::move(message);
        r.m_details = std::move(details);
        return r;
    }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString& message() const { return m_message; }
    const QString& details() const { return m_details; }
    // The message with the details in brackets on a line of their own.
    QString text() const
    {
        return m_details.isEmpty() ? m_message : m_message + QStringLiteral("\r\n(") + m_details + u')';
    }

private:
    bool m_ok = true;
    QString m_message;
    QString m_details;
};

} // namespace tirsanel
