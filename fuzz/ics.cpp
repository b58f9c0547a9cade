// ".ics" import, and the export of what was imported, which must import again.
#include "FuzzSupport.h"
#include "exchange/ICalendar.h"

#include <QTimeZone>

using namespace tirsanel;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once. It is the same zone as the TZ that fuzz::initialize sets.
    static const QTimeZone zone("Europe/Berlin");
    const QByteArray bytes = fuzz::input(data, size);
    const QString pfad = fuzz::writeFile(QStringLiteral("kalender.ics"), bytes);
    const ICalendar::Import gelesen = ICalendar::lesen(pfad, zone);
    FUZZ_CHECK(gelesen.ok() || gelesen.termine.isEmpty(), gelesen.fehler);
    // Only a successful, non-empty import is exported; the export must import again without error,
    // and a failure report includes the exported text.
    if (gelesen.ok() && !gelesen.termine.isEmpty()) {
        const ICalendar::Export aus = ICalendar::exportieren(gelesen.termine, zone);
        const ICalendar::Import wieder = ICalendar::importieren(aus.text, QStringLiteral("wieder.ics"), zone);
        FUZZ_CHECK(wieder.ok(), wieder.fehler + QLatin1Char('\n') + QString::fromUtf8(aus.text));
    }
    fuzz::forgetMessages();
    return 0;
}
