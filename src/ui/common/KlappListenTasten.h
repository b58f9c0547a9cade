#pragma once

#include <QObject>

namespace tirsanel {

// Esc and Enter belong to an open drop-down list. The list takes them already when the
// key is announced (ShortcutOverride) and closes; the key press itself then reaches the
// window below, where Esc would cancel the editor or end the program and Enter would save.
// This filter on the application drops such a key press. Installed once, by whoever
// needs it first.
class KlappListenTasten : public QObject
{
    Q_OBJECT
public:
    static void einrichten();
    // Whether the key being handled now was announced to an open list (which may have
    // closed already): a shortcut of the window then leaves it alone.
    static bool gehoertKlappListe(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    static KlappListenTasten*& instanz();

    int m_taste = 0;
    quint64 m_zeit = 0;
    bool m_offen = false; // a key of a list is announced and its press not yet seen
};

} // namespace tirsanel
