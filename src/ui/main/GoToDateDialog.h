#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QPushButton;

namespace tirsanel {

class DayList;

// The go-to window ("Gehe zu...", `Form4`): a date picker, "Ok" and "Abbrechen".
class GoToDateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GoToDateDialog(QWidget* parent = nullptr);

    QDate datum() const;
    void setDatum(const QDate& datum);
    QDateEdit* GotoDate() const { return m_datum; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* abbrechenButton() const { return m_abbrechen; }

    // "Gehe zu..." (F4): presets the focused row's date, shows the window modally and jumps
    // to the picked date when it was closed with "Ok". Returns whether it jumped.
    bool dxButton6Click(DayList& liste);

Q_SIGNALS:
    // Emitted first: the calendar page must be the one showing.
    void kalenderSeiteAnfordern();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDateEdit* m_datum;
    QPushButton* m_ok;
    QPushButton* m_abbrechen;
};

} // namespace tirsanel
