// Holiday tables ".hol": the grid reader, the writer's round trip, and the holiday
// texts the rows give over a span of years, for the country and the additional table.
#include "FuzzSupport.h"
#include "calendar/Feiertage.h"
#include "calendar/HolTabelle.h"

#include <QDate>

using namespace tirsanel;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::input(data, size);
    const QString ordner = fuzz::freshFolder(QStringLiteral("hol"));
    fuzz::writeFile(QStringLiteral("Land.hol"), bytes, ordner);
    fuzz::writeFile(QStringLiteral("additional.hol"), bytes, ordner);

    const HolTabelle tabelle = HolTabelle::ladeDatei(ordner + QStringLiteral("Land.hol"));
    FUZZ_CHECK(tabelle == HolTabelle::ausBytes(bytes), QStringLiteral("file and bytes differ"));
    // Written once, the grid is rectangular; writing that again changes nothing.
    const QByteArray geschrieben = tabelle.alsBytes();
    const HolTabelle wieder = HolTabelle::ausBytes(geschrieben);
    FUZZ_CHECK(wieder.alsBytes() == geschrieben, QStringLiteral("second write differs"));
    FUZZ_CHECK(wieder.zeilen() == tabelle.zeilen(), QStringLiteral("rows lost"));
    Feiertage::bundeslaender(ordner + QStringLiteral("Land.hol"));

    Feiertage feiertage;
    const int land = bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes.back()) % 8 - 1;
    feiertage.FeiertageLaden(ordner, QStringLiteral("Land.hol"), land, QStringLiteral("1111111111"),
                             QStringLiteral("1111111111"));
    feiertage.additionalNamen();
    for (const int jahr : {1, 1583, 2026, 9999}) {
        for (qsizetype zeile = 0; zeile < std::min<qsizetype>(tabelle.zeilen(), 64); ++zeile)
            Feiertage::Zeilendatum(tabelle, zeile, jahr);
    }
    for (QDate tag(2026, 1, 1); tag.year() == 2026; tag = tag.addDays(7))
        feiertage.FeiertagsText(tag);
    for (QDate tag(2026, 3, 1); tag.month() <= 5; tag = tag.addDays(1))
        feiertage.FeiertagsText(tag);
    feiertage.FeiertagsText(QDate(1, 1, 1));
    feiertage.FeiertagsText(QDate(9999, 12, 31));
    fuzz::forgetMessages();
    return 0;
}
