#pragma once

#include "model/TTermin.h"

#include <QList>
#include <QString>

#include <memory>

namespace tirsanel {

// One calendar day as the day list sees it. The entries are shared with the entry
// list, so a record dropped from the day cache stays valid while somebody holds it.
class TTag
{
public:
    qint32 selectedTermin = -1;
    DateValue date = toDateValue(QDate(2000, 1, 1));
    qint32 tag = 1;
    qint32 monat = 1;
    qint32 jahr = 2000;
    qint32 wochentag = 1;
    qint32 kalenderwoche = 1;
    qint32 jahrestag = 1;
    bool feiertag = false;
    QString feiertagstext;
    QList<TerminPtr> termine; // display order
    qint32 mondphase = 0;
    bool notizfileavailable = false;
    qint32 MTTiefe = -1;
    qint32 TFtiefe = -1;

    // Inserts behind the last entry whose sort key is not greater than its own.
    void sortiertEinfuegen(const TerminPtr& termin);
};

using TagPtr = std::shared_ptr<TTag>;

} // namespace tirsanel
