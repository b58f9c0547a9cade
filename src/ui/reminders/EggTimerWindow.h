#pragma once

#include "reminders/Eieruhr.h"

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;
class QSpinBox;

namespace tirsanel {

class TimeEdit;

// The egg-timer window "Form10" (caption "Eieruhr"): minutes or a time of day, the start
// and stop button and the remaining time. The countdown itself runs in the main window;
// the window can be closed (Esc, "Ok") while it counts.
class EggTimerWindow : public QDialog
{
    Q_OBJECT
public:
    static inline const QString startHinweis = QStringLiteral(
        "Startet den Timer gemäß der Minutenanzahl oder Uhrzeit - je nachdem, was zuletzt den Eingabefokus "
        "hatte.");

    explicit EggTimerWindow(QWidget* parent = nullptr);

    // Minutes or time of day: whichever field the user left last; minutes at first.
    Eieruhr::Modus modus() const { return m_modus; }
    int minuten() const;
    QTime uhrzeit() const;

    // "Start" in green while stopped, "Stopp" in red while counting.
    void setLaeuft(bool laeuft);
    void setCountdown(const QString& text);

    QSpinBox* secs() const { return m_secs; }
    TimeEdit* timeEdit() const { return m_timeEdit; }
    QPushButton* startStopp() const { return m_startStopp; }
    QLabel* countdown() const { return m_countdown; }
    QPushButton* okKnopf() const { return m_ok; }

    // The picture of an egg timer (also the tool-bar button's icon).
    static QPixmap bild(int groesse);

Q_SIGNALS:
    void startStoppGeklickt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSpinBox* m_secs = nullptr;
    TimeEdit* m_timeEdit = nullptr;
    QPushButton* m_startStopp = nullptr;
    QLabel* m_countdown = nullptr;
    QPushButton* m_ok = nullptr;
    Eieruhr::Modus m_modus = Eieruhr::Modus::Minuten;
};

} // namespace tirsanel
