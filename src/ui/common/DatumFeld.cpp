/*
 * Implements a date edit that reads typed digits and separators itself. Each key goes through
 * taste, either from keyPressEvent or from the filter on the inner line edit; taste appends to a
 * buffer and calls anwenden. anwenden parses the whole buffer with lesen against the date held
 * when typing began, and sets the result when it is valid and in range. Focus-in, and modified or
 * non-character keys other than Backspace, clear the buffer.
 */
#include "DatumFeld.h"

#include "platform/Clock.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace tirsanel {

namespace {

bool trenner(QChar c)
{
    return c == u'.' || c == u',' || c == u'-' || c == u'/';
}

// A two-digit year lies in the 100 years from 80 years back.
int jahrAus(const QString& teil, int bisher)
{
    if (teil.isEmpty())
        return bisher;
    const int zahl = teil.toInt();
    if (teil.size() == 4)
        return zahl;
    if (teil.size() != 2)
        return 0; // one or three digits are no year yet
    const int heute = Clock::instance().currentDate().year();
    int jahr = heute / 100 * 100 + zahl;
    // With 2026 as today: "26" gives 2026, "45" gives 2045, and "46" gives 2046, which is above
    // 2045 and so becomes 1946.
    if (jahr > heute + 19)
        jahr -= 100;
    else if (jahr < heute - 80)
        jahr += 100;
    return jahr;
}

// Digits alone: two for the day, two for the month, then the year.
QStringList ziffernTeile(const QString& z)
{
    // "2412" gives 24 and 12; "241226" adds 26 and "24122026" adds 2026; "241" gives 24 and 1,
    // which is read as January.
    QStringList teile{z.left(2)};
    if (z.size() > 2)
        teile << z.mid(2, 2);
    if (z.size() > 4)
        teile << z.mid(4);
    return teile;
}

} // namespace

DatumFeld::DatumFeld(QWidget* parent) : QDateEdit(parent)
{
    lineEdit()->installEventFilter(this);
}

QDate DatumFeld::lesen(const QString& getippt, const QDate& vorher, bool mitJahr)
{
    if (getippt.isEmpty() || !vorher.isValid())
        return QDate();
    QStringList teile;
    bool mitTrennern = false;
    QString teil;
    for (QChar c : getippt) {
        if (trenner(c)) {
            teile << teil;
            teil.clear();
            mitTrennern = true;
        } else if (c.isDigit() && c.unicode() < 128) {
            teil += c;
        } else {
            // Any other character, a non-ASCII digit included, makes the whole text no date.
            return QDate();
        }
    }
    teile << teil;
    if (!mitTrennern)
        teile = ziffernTeile(teil);
    if (teile.size() > 3 || teile.first().isEmpty() || teile.first().size() > 2)
        return QDate();
    const int tag = teile.at(0).toInt();
    const QString monatText = teile.size() > 1 ? teile.at(1) : QString();
    if (monatText.size() > 2)
        return QDate();
    // "24." splits into "24" and an empty part, so the month comes from vorher. The date itself is
    // left to QDate, which is invalid for impossible days such as 31.2.
    const int monat = monatText.isEmpty() ? vorher.month() : monatText.toInt();
    int jahr = vorher.year();
    if (mitJahr && teile.size() > 2) {
        jahr = jahrAus(teile.at(2), vorher.year());
        if (jahr <= 0)
            return QDate();
    }
    return QDate(jahr, monat, tag);
}

void DatumFeld::focusInEvent(QFocusEvent* event)
{
    m_getippt.clear();
    QDateEdit::focusInEvent(event);
}

bool DatumFeld::taste(QKeyEvent* event)
{
    const QString text = event->text();
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier) || text.size() != 1) {
        // Backspace removes one typed character and reads again; when the buffer becomes empty,
        // anwenden restores the date from before.
        if (event->key() == Qt::Key_Backspace && !m_getippt.isEmpty()) {
            m_getippt.chop(1);
            anwenden();
            return true;
        }
        // Any other key of this kind, such as an arrow, Tab or a shortcut, ends the typing and
        // goes to QDateEdit.
        m_getippt.clear();
        return false;
    }
    const QChar c = text.at(0);
    // Letters never belong into a date; a slip of the finger costs nothing typed.
    if (!(c.isDigit() && c.unicode() < 128) && !trenner(c))
        return c.isPrint();
    // The date at the first typed key is the base for every later reading of this buffer.
    if (m_getippt.isEmpty())
        m_vorher = date();
    m_getippt += c;
    anwenden();
    return true;
}

void DatumFeld::anwenden()
{
    // A display format without a year makes lesen ignore a typed year.
    const bool mitJahr = displayFormat().contains(u'y');
    const QDate d = lesen(m_getippt, m_vorher, mitJahr);
    // With vorher 15.03.2026: "3" sets 3.3.2026 and "31" sets 31.3.2026, while "31.0" is invalid
    // (month 0) and the field keeps 31.3.
    if (d.isValid() && d >= minimumDate() && d <= maximumDate())
        setDate(d);
    else if (m_getippt.isEmpty())
        setDate(m_vorher);
}

void DatumFeld::keyPressEvent(QKeyEvent* event)
{
    if (!taste(event))
        QDateEdit::keyPressEvent(event);
}

bool DatumFeld::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops the key at the line edit, so it is not handled a second time.
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && taste(static_cast<QKeyEvent*>(event)))
        return true;
    return QDateEdit::eventFilter(watched, event);
}

} // namespace tirsanel
