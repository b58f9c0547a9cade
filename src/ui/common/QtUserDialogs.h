#pragma once

#include "platform/UserDialogs.h"

#include <QPointer>
#include <QWidget>

namespace tirsanel {

// Message boxes and questions of the calendar, with the German stock buttons
// "&Ja", "&Nein", "Abbrechen" and "&Alle" whatever the desktop's language.
class QtUserDialogs : public UserDialogs
{
public:
    static inline const QString yesText = QStringLiteral("&Ja");
    static inline const QString noText = QStringLiteral("&Nein");
    static inline const QString cancelText = QStringLiteral("Abbrechen");
    static inline const QString allText = QStringLiteral("&Alle");
    static inline const QString okText = QStringLiteral("OK");

    void message(const QString& text, Icon icon = Icon::Information) override;
    Answer question(const QString& text, bool withCancel = false, bool withAll = false,
                    bool withNo = true) override;
    Answer confirm(const QString& title, const QString& text, const QList<Answer>& buttons) override;
    bool queryText(const QString& caption, const QString& prompt, QString& value) override;
    int choose(const QString& text, const QStringList& buttons, Icon icon = Icon::Information) override;
    void chooseOpen(const QString& text, const QStringList& buttons, QObject* owner,
                    std::function<void(int)> done, Icon icon = Icon::Information) override;

    // While one lives, the boxes belong to `window` whenever it is visible: a window that
    // stays on top would otherwise cover the boxes of its own commands.
    class Owner
    {
    public:
        explicit Owner(QWidget* window);
        ~Owner();
        Owner(const Owner&) = delete;
        Owner& operator=(const Owner&) = delete;

    private:
        QPointer<QWidget> m_previous;
    };

    // The window the next box belongs to; null for none.
    static QWidget* parentWindow();

private:
    static inline QPointer<QWidget> s_owner;
    static QString title();
};

} // namespace tirsanel
