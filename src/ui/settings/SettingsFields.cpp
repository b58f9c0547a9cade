/*
 * Factory functions create named controls, each with its hint as tool tip. Bindungen records each
 * control it creates together with a pointer to an Einstellungen member. A page can then fill all
 * its bound controls from the options, or write them all back, in one call, in creation order
 * within each control type. The controls are created without a parent, so whoever adds them to a
 * layout owns them; Bindungen keeps only raw pointers and never deletes them.
 */
#include "SettingsFields.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace tirsanel::SettingsFields {

QLabel* ueberschrift(const QString& text)
{
    auto* l = new QLabel(text);
    // The label's current font is copied and made bold, so size and family stay those of the
    // label.
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QPushButton* knopf(const char* name, const QString& text, const QString& hinweis)
{
    auto* b = new QPushButton(text);
    // The object name is built from the name's bytes read as Latin-1.
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hinweis);
    // Enter closes the window (or, on the category page, works the focused button) by
    // the window's own key handling, never by a default button of a page.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* feld(const char* name, const QString& hinweis)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setToolTip(hinweis);
    return e;
}

QCheckBox* check(const char* name, const QString& text, const QString& hinweis)
{
    auto* b = new QCheckBox(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hinweis);
    return b;
}

QSpinBox* zahl(const char* name, int min, int max, const QString& hinweis)
{
    auto* s = new QSpinBox;
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    s->setToolTip(hinweis);
    return s;
}

QCheckBox* Bindungen::check(const char* name, const QString& text, const QString& hinweis,
                            bool Einstellungen::*wert)
{
    // The control is created by the free function, then paired with its member pointer.
    QCheckBox* b = SettingsFields::check(name, text, hinweis);
    m_checks.append({b, wert});
    return b;
}

QSpinBox* Bindungen::zahl(const char* name, int min, int max, const QString& hinweis,
                          int Einstellungen::*wert)
{
    QSpinBox* s = SettingsFields::zahl(name, min, max, hinweis);
    m_zahlen.append({s, wert});
    return s;
}

QLineEdit* Bindungen::feld(const char* name, const QString& hinweis, QString Einstellungen::*wert)
{
    QLineEdit* e = SettingsFields::feld(name, hinweis);
    m_felder.append({e, wert});
    return e;
}

void Bindungen::inSteuerelemente(const Einstellungen& e) const
{
    for (const auto& b : m_checks) {
        // Blocking the widget's signals keeps the fill from reaching handlers such as the window's
        // anwenden. The blocker is released at the end of each iteration.
        const QSignalBlocker still(b.widget);
        b.widget->setChecked(e.*(b.wert));
    }
    for (const auto& b : m_zahlen) {
        const QSignalBlocker still(b.widget);
        // QSpinBox::setValue clamps to the range. For example, a stored 0 in a 1–3000 box shows 1,
        // and ausSteuerelementen then writes 1 back.
        b.widget->setValue(e.*(b.wert));
    }
    for (const auto& b : m_felder) {
        const QSignalBlocker still(b.widget);
        b.widget->setText(e.*(b.wert));
    }
}

void Bindungen::ausSteuerelementen(Einstellungen& e) const
{
    // Reading back needs no blocking, since it only reads the controls.
    for (const auto& b : m_checks)
        e.*(b.wert) = b.widget->isChecked();
    for (const auto& b : m_zahlen)
        e.*(b.wert) = b.widget->value();
    for (const auto& b : m_felder)
        e.*(b.wert) = b.widget->text();
}

} // namespace tirsanel::SettingsFields
