#pragma once

#include <QDateEdit>

namespace tirsanel {

// A date field typed as a German user types a date: "24.12.2026", "24.12.", "1.5.26" or
// digits alone ("24122026", "241226", "2412"). What was typed since the field got the
// focus (or since the last key that is neither a digit nor a separator) is read as a
// whole after every key; the parts not typed yet keep the date the field had before.
// Up/Down, the calendar popup and everything else behave as in QDateEdit.
class DatumFeld : public QDateEdit
{
    Q_OBJECT
public:
    explicit DatumFeld(QWidget* parent = nullptr);

    // The date meant by `getippt`, the missing parts taken from `vorher`; invalid when
    // the text is no date (yet). With `mitJahr` false a typed year is ignored.
    static QDate lesen(const QString& getippt, const QDate& vorher, bool mitJahr = true);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool taste(QKeyEvent* event);
    void anwenden();

    QString m_getippt;
    QDate m_vorher;
};

} // namespace tirsanel
