#pragma once

#include "calendar/Kalender.h"
#include "platform/UserDialogs.h"

namespace tirsanel {

// The calendar's questions asked through the dialogs: "Ja" keeps what was edited here,
// "Nein" takes the other version over, anything else cancels.
inline Kalender::KategorienWahl kategorienFragen(const QString& frage)
{
    switch (UserDialogs::instance().question(frage)) {
    case UserDialogs::Answer::Yes:
        return Kalender::KategorienWahl::EigeneBehalten;
    case UserDialogs::Answer::No:
        return Kalender::KategorienWahl::AndereUebernehmen;
    default:
        return Kalender::KategorienWahl::Abbrechen;
    }
}

// Hands the calendar what it needs to ask and tell while the program runs.
inline void kalenderRueckfragenSetzen(Kalender& kalender)
{
    kalender.setRueckfragen(&kategorienFragen, UserDialogs::teller());
}

} // namespace tirsanel
