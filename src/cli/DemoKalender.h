#pragma once

#include "model/TTermin.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

namespace tirsanel {

// A lively sample calendar around a given day, so a new user (and the screenshot
// script) sees every kind of entry at once.
class DemoKalender
{
public:
    explicit DemoKalender(const QDate& heute);

    QList<TerminPtr> termine() const;
    // Day notes by date; their files are named "yyyy-mm-dd.txt".
    QMap<QDate, QStringList> notizen() const;

private:
    TerminPtr termin(quint8 typ, const QDate& tag, const QString& text, int k = 0) const;
    TerminPtr termin(quint8 typ, const QDate& tag, const QTime& zeit, const QString& text, int k = 0) const;

    QDate m_heute;
};

} // namespace tirsanel
