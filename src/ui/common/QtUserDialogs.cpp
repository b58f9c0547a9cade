/*
 * Shows the messages and questions of UserDialogs through QMessageBox and QInputDialog, with the
 * class's fixed button texts. Each box gets its parent from parentWindow, which takes the window
 * of the innermost live Owner while it is visible, and otherwise the visible active window. Owners
 * nest through the static s_owner: each keeps the one before and puts it back when destroyed, so
 * they must end in reverse order. Every call except chooseOpen and a confirm without buttons waits
 * in exec; chooseOpen returns at once and hands the chosen index to its callback.
 */
#include "QtUserDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tirsanel {

namespace {

// Information is also the result for any value the switch does not name.
QMessageBox::Icon boxIcon(UserDialogs::Icon icon)
{
    switch (icon) {
    case UserDialogs::Icon::Warning:
        return QMessageBox::Warning;
    case UserDialogs::Icon::Error:
        return QMessageBox::Critical;
    case UserDialogs::Icon::Question:
        return QMessageBox::Question;
    case UserDialogs::Icon::Information:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

// m_previous is a QPointer, so an outer window deleted in the meantime comes back as null rather
// than as a dangling pointer.
QtUserDialogs::Owner::Owner(QWidget* window) : m_previous(s_owner)
{
    s_owner = window;
}

QtUserDialogs::Owner::~Owner()
{
    s_owner = m_previous;
}

QWidget* QtUserDialogs::parentWindow()
{
    // Any widget may be registered; its top-level window carries the box.
    if (s_owner && s_owner->isVisible())
        return s_owner->window();
    // Only a visible window may carry the box; a hidden main window (tray) would hide it.
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

QString QtUserDialogs::title()
{
    return QApplication::applicationName();
}

void QtUserDialogs::message(const QString& text, Icon icon)
{
    QMessageBox box(boxIcon(icon), title(), text, QMessageBox::NoButton, parentWindow());
    box.addButton(okText, QMessageBox::AcceptRole);
    box.exec();
}

UserDialogs::Answer QtUserDialogs::question(const QString& text, bool withCancel, bool withAll, bool withNo)
{
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::NoButton, parentWindow());
    QPushButton* yes = box.addButton(yesText, QMessageBox::YesRole);
    QPushButton* no = withNo ? box.addButton(noText, QMessageBox::NoRole) : nullptr;
    QPushButton* all = withAll ? box.addButton(allText, QMessageBox::YesRole) : nullptr;
    QPushButton* cancel = withCancel ? box.addButton(cancelText, QMessageBox::RejectRole) : nullptr;
    box.setDefaultButton(yes);
    // Esc must never mean "yes": it cancels, or says no when there is nothing to cancel.
    if (QPushButton* escape = cancel ? cancel : no)
        box.setEscapeButton(escape);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == yes)
        return Answer::Yes;
    if (all && clicked == all)
        return Answer::All;
    if (cancel && clicked == cancel)
        return Answer::Cancel;
    // A box closed by the window manager counts like Esc.
    return (no && clicked == no) || !cancel ? Answer::No : Answer::Cancel;
}

UserDialogs::Answer QtUserDialogs::confirm(const QString& boxTitle, const QString& text,
                                           const QList<Answer>& buttons)
{
    QMessageBox box(QMessageBox::Question, boxTitle, text, QMessageBox::NoButton, parentWindow());
    QList<QPair<QPushButton*, Answer>> knoepfe;
    for (Answer a : buttons) {
        // Any answer other than Yes, No or All gets the cancel text.
        const QString beschriftung = a == Answer::Yes   ? yesText
                                     : a == Answer::No  ? noText
                                     : a == Answer::All ? allText
                                                        : cancelText;
        // One role for all: a button box keeps buttons of one role in the order they came.
        knoepfe.append({box.addButton(beschriftung, QMessageBox::AcceptRole), a});
    }
    // With no buttons nothing is shown and the answer is Cancel.
    if (knoepfe.isEmpty())
        return Answer::Cancel;
    box.setDefaultButton(knoepfe.first().first);
    // Example: buttons Yes, No make No the escape answer; with Yes, All there is no No button, so
    // no escape button is set, and a box that ends with none of them clicked still returns No.
    const Answer escape = buttons.contains(Answer::Cancel) ? Answer::Cancel : Answer::No;
    for (const auto& [knopf, antwort] : knoepfe) {
        // If that answer appears twice, its last button becomes the escape button.
        if (antwort == escape)
            box.setEscapeButton(knopf);
    }
    box.exec();
    for (const auto& [knopf, antwort] : knoepfe) {
        if (box.clickedButton() == knopf)
            return antwort;
    }
    return escape;
}

int QtUserDialogs::choose(const QString& text, const QStringList& buttons, Icon icon)
{
    QMessageBox box(boxIcon(icon), title(), text, QMessageBox::NoButton, parentWindow());
    // Over every other window, also over one that stays on top itself.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QList<QPushButton*> knoepfe;
    for (const QString& beschriftung : buttons)
        knoepfe.append(box.addButton(beschriftung, QMessageBox::AcceptRole));
    if (!knoepfe.isEmpty()) {
        box.setDefaultButton(knoepfe.first());
        box.setEscapeButton(knoepfe.first());
    }
    box.exec();
    // indexOf gives -1 when no listed button was pressed; the clamp makes that 0, the first
    // button, the same one Esc presses.
    return std::max<int>(0, int(knoepfe.indexOf(box.clickedButton())));
}

void QtUserDialogs::chooseOpen(const QString& text, const QStringList& buttons, QObject* owner,
                               std::function<void(int)> done, Icon icon)
{
    auto* parent = qobject_cast<QWidget*>(owner);
    // The owner carries the box only if it is a visible widget.
    if (!parent || !parent->isVisible())
        parent = parentWindow();
    auto* box = new QMessageBox(boxIcon(icon), title(), text, QMessageBox::NoButton, parent);
    // The box deletes itself once closed, so nothing else frees it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    QList<QPushButton*> knoepfe;
    for (const QString& beschriftung : buttons)
        knoepfe.append(box->addButton(beschriftung, QMessageBox::AcceptRole));
    if (!knoepfe.isEmpty()) {
        box->setDefaultButton(knoepfe.first());
        box->setEscapeButton(knoepfe.first());
    }
    // With the box as context the connection ends with the box; the button list is copied into the
    // lambda, and the index is clamped to 0 as in choose.
    QObject::connect(box, &QMessageBox::finished, box, [box, knoepfe, done = std::move(done)] {
        if (done)
            done(std::max<int>(0, int(knoepfe.indexOf(box->clickedButton()))));
    });
    box->show();
    // Raised and activated so the modeless box comes to the front and takes the keys.
    box->raise();
    box->activateWindow();
}

bool QtUserDialogs::queryText(const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog dialog(parentWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(okText);
    dialog.setCancelButtonText(cancelText);
    // On cancel, value keeps what the caller passed in.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

} // namespace tirsanel
