#pragma once

#include "storage/Einstellungen.h"

#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tirsanel {

// The labelled controls of the settings pages. Each control is named after the property
// path its value is stored under (the settings file and the tests find it by that name)
// and carries its hint as tool tip.
namespace SettingsFields {

QLabel* ueberschrift(const QString& text); // a bold caption above a group of controls
QPushButton* knopf(const char* name, const QString& text, const QString& hinweis = {});
QLineEdit* feld(const char* name, const QString& hinweis = {});
QCheckBox* check(const char* name, const QString& text, const QString& hinweis = {});
QSpinBox* zahl(const char* name, int min, int max, const QString& hinweis = {});

// Controls that show one option each: filled from the options and read back in one go.
class Bindungen
{
public:
    QCheckBox* check(const char* name, const QString& text, const QString& hinweis,
                     bool Einstellungen::*wert);
    QSpinBox* zahl(const char* name, int min, int max, const QString& hinweis, int Einstellungen::*wert);
    QLineEdit* feld(const char* name, const QString& hinweis, QString Einstellungen::*wert);

    void inSteuerelemente(const Einstellungen& e) const; // without signals of the controls
    void ausSteuerelementen(Einstellungen& e) const;

private:
    template <class W, class T> struct Bindung
    {
        W* widget;
        T Einstellungen::*wert;
    };
    QList<Bindung<QCheckBox, bool>> m_checks;
    QList<Bindung<QSpinBox, int>> m_zahlen;
    QList<Bindung<QLineEdit, QString>> m_felder;
};

} // namespace SettingsFields

} // namespace tirsanel
