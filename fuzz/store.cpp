// The entry store "termine.dat": the JSON reader on its own, the loader through the
// file, and the promise that whatever was loaded is saved so that it loads again
// completely and unchanged. The days of the loaded entries are built as the calendar
// would show them.
#include "FuzzSupport.h"
#include "TerminText.h"
#include "calendar/Kalender.h"
#include "model/DateValue.h"
#include "model/TerminJson.h"
#include "model/TerminStore.h"

#include <QDate>

using namespace tirsanel;
using fuzz::alsJson;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

namespace {

void tageBauen(Kalender& kalender)
{
    const QDate heute(2026, 3, 15);
    for (int i = -3; i <= 3; ++i)
        kalender.GetTag(heute.addDays(i));
    int gezeigt = 0;
    for (const TerminPtr& t : kalender.termine()) {
        if (++gezeigt > 16)
            break;
        if (istDarstellbar(t->DatumZeit))
            kalender.GetTag(dateOf(t->DatumZeit));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::input(data, size);
    {
        TerminParser parser;
        const ParseResult direkt = parser.parse(bytes);
        FUZZ_CHECK(direkt.complete() || !direkt.problem.isEmpty(), QStringLiteral("damage without a word"));
    }

    const QString ordner = fuzz::freshFolder(QStringLiteral("store"));
    fuzz::writeFile(QStringLiteral("termine.dat"), bytes, ordner);
    QStringList geladen;
    {
        Kalender kalender(ordner, nullptr);
        kalender.TermineLaden();
        geladen = alsJson(kalender.termine());
        tageBauen(kalender);
        // The first save keeps a damaged original aside and writes what was read.
        FUZZ_CHECK(kalender.TermineSpeichern(), QStringLiteral("save failed"));
    }
    TerminStore wieder(ordner);
    TerminListe termine;
    FUZZ_CHECK(wieder.TermineLaden(termine), wieder.problem());
    const QStringList gespeichert = alsJson(termine);
    FUZZ_CHECK(gespeichert == geladen, QStringLiteral("loaded:\n") + geladen.join('\n') +
                                           QStringLiteral("\nsaved:\n") + gespeichert.join('\n'));
    fuzz::forgetMessages();
    return 0;
}
