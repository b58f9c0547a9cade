#pragma once

#include <QObject>

class QTimer;

namespace tirsanel {

class Kalender;

// Entries that tirsanel-cli or another user of the folder stored while the window is
// open appear without a restart. An open editor (or any other modal dialog) may hold an
// entry; the changes then wait until it is closed.
class OutsideChanges : public QObject
{
    Q_OBJECT
public:
    explicit OutsideChanges(Kalender& kalender, QObject* parent = nullptr);

Q_SIGNALS:
    void uebernommen(); // the calendar holds the changed entries: every view shows them again

private:
    void uebernehmen();

    Kalender& m_kalender;
    QTimer* m_wiederholen = nullptr;
};

} // namespace tirsanel
