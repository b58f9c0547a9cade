/*
 * Modal dialog asking for one date, with a calendar popup, where Ok accepts and Abbrechen rejects.
 * dxButton6Click drives it: it emits kalenderSeiteAnfordern, preloads the date of the list's
 * selected row, runs the dialog and, only when accepted, makes the list jump to the chosen date.
 */
#include "GoToDateDialog.h"

#include "DayList.h"
#include "ui/DatumFeld.h"

#include <QDateEdit>
#include <QPushButton>

namespace tirsanel {

GoToDateDialog::GoToDateDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Gehe zu..."));
    setFixedSize(212, 96);
    setModal(true);

    m_datum = new DatumFeld(this);
    m_datum->setObjectName(QStringLiteral("GotoDate"));
    m_datum->setAccessibleName(QStringLiteral("Datum"));
    m_datum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_datum->setCalendarPopup(true);
    m_datum->setFont(QFont(QStringLiteral("Tahoma"), 12));
    // Dates before year 100 cannot be entered.
    m_datum->setMinimumDate(QDate(100, 1, 1));
    m_datum->setGeometry(8, 8, 196, 30);

    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("Button1"));
    // As the default button, Ok is also triggered by Enter in the date field.
    m_ok->setDefault(true);
    m_ok->setGeometry(8, 56, 92, 30);
    m_abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_abbrechen->setObjectName(QStringLiteral("Button2"));
    m_abbrechen->setGeometry(112, 56, 92, 30);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_abbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

QDate GoToDateDialog::datum() const
{
    return m_datum->date();
}

void GoToDateDialog::setDatum(const QDate& datum)
{
    // An invalid date leaves the field's previous date in place.
    if (datum.isValid())
        m_datum->setDate(datum);
}

void GoToDateDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus goes to the date field each time the dialog appears, so typing can start at once.
    m_datum->setFocus();
}

bool GoToDateDialog::dxButton6Click(DayList& liste)
{
    Q_EMIT kalenderSeiteAnfordern();
    // A negative row means nothing is selected, and the field keeps the date it last held.
    if (liste.currentRow() >= 0)
        setDatum(liste.dateOfRow(liste.currentRow()));
    // On cancel the list is not moved and false is returned.
    if (exec() != QDialog::Accepted)
        return false;
    liste.JumpToDate(datum(), Sprungart::GeheZu);
    return true;
}

} // namespace tirsanel
