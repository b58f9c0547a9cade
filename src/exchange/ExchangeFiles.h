#pragma once

#include "AustauschDatei.h"

#include <QString>

namespace tirsanel {

// The files that the exchange window and tirsanel-cli load, told apart by their suffix:
// iCalendar (".ics"), the exchange file (".tir6") and Tirsanel 5's line files (".tir").
class ExchangeFiles
{
public:
    enum class Art
    {
        Ics,
        Tir6,
        Tir,
        Unbekannt,
    };

    // By the suffix, without regard to case.
    static Art artVon(const QString& pfad);
    // Reads the file as its suffix says; a file of unknown kind is read as an exchange
    // file, whose reading names the file when it is none.
    static AustauschDatei::Gelesen lesen(const QString& pfad);
};

} // namespace tirsanel
