/*
 * Builds the modal go-to dialog: a date field above an Ok and an Abbrechen button. dxButton6Click
 * drives it. It first asks by signal for the calendar page, then presets the field from the list's
 * current row when there is one. When the dialog is accepted, the list jumps to the picked date;
 * rejecting leaves the list untouched.
 */
#include "GoToDateDialog.h"

#include "DayList.h"
#include "storage/WindowSections.h"
#include "ui/common/DatumFeld.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QPushButton>

namespace tirsanel {

GoToDateDialog::GoToDateDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(WindowSections::GoTo);
    setWindowTitle(QStringLiteral("Gehe zu..."));
    setModal(true);

    m_datum = new DatumFeld(this);
    m_datum->setObjectName(QStringLiteral("GotoDate"));
    m_datum->setAccessibleName(QStringLiteral("Datum"));
    m_datum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_datum->setCalendarPopup(true);
    m_datum->setFont(QFont(QStringLiteral("Tahoma"), 12));
    m_datum->setMinimumDate(QDate(100, 1, 1));
    m_datum->setMinimumSize(196, 30);

    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("Button1"));
    m_ok->setDefault(true);
    m_ok->setMinimumSize(92, 30);
    m_abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_abbrechen->setObjectName(QStringLiteral("Button2"));
    m_abbrechen->setMinimumSize(92, 30);

    // The usual 212 × 96, grown as a larger font asks for, and never resized by the user.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 10);
    layout->setSpacing(18);
    // With a fixed-size constraint the dialog takes its layout's size hint and cannot be resized
    // by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_datum);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->setSpacing(12);
    knoepfe->addWidget(m_ok);
    knoepfe->addWidget(m_abbrechen);
    layout->addLayout(knoepfe);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_abbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

QDate GoToDateDialog::datum() const
{
    return m_datum->date();
}

void GoToDateDialog::setDatum(const QDate& datum)
{
    // An invalid date is ignored, so the field keeps whatever it showed before.
    if (datum.isValid())
        m_datum->setDate(datum);
}

void GoToDateDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The date field gets the focus each time the dialog appears, after the base class has shown
    // it.
    m_datum->setFocus();
}

bool GoToDateDialog::dxButton6Click(DayList& liste)
{
    Q_EMIT kalenderSeiteAnfordern();
    // With no current row (-1), the field keeps the date it last held.
    if (liste.currentRow() >= 0)
        setDatum(liste.dateOfRow(liste.currentRow()));
    if (exec() != QDialog::Accepted)
        return false;
    liste.JumpToDate(datum(), Sprungart::GeheZu);
    return true;
}

} // namespace tirsanel
