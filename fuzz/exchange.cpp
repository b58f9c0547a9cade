// The exchange file ".tir6" and the line files ".tir" of the previous version. A file
// that was read completely must come out of the writer so that it reads the same.
#include "FuzzSupport.h"
#include "TerminText.h"
#include "exchange/AustauschDatei.h"
#include "model/TerminJson.h"

using namespace tirsanel;
using fuzz::alsJson;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

namespace {

void tir6Pruefen(const AustauschDatei::Gelesen& gelesen)
{
    FUZZ_CHECK(gelesen.ok() || gelesen.termine.isEmpty(),
               QStringLiteral("half-read file: ") + gelesen.fehler);
    if (!gelesen.ok())
        return;
    const QByteArray geschrieben = AustauschDatei::tir6Inhalt(gelesen.termine);
    const AustauschDatei::Gelesen wieder = AustauschDatei::tir6AusText(geschrieben, QStringLiteral("x.tir6"));
    FUZZ_CHECK(wieder.ok(), wieder.fehler);
    FUZZ_CHECK(alsJson(wieder.termine) == alsJson(gelesen.termine), QString::fromUtf8(geschrieben));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::input(data, size);
    const QString pfad = fuzz::writeFile(QStringLiteral("austausch.tir6"), bytes);
    tir6Pruefen(AustauschDatei::tir6Lesen(pfad));

    const AustauschDatei::Gelesen tir = AustauschDatei::tirAusText(bytes, QStringLiteral("alt.tir"));
    FUZZ_CHECK(tir.ok() || tir.termine.isEmpty(), QStringLiteral("half-read file: ") + tir.fehler);
    // What came from a ".tir" file leaves in the new form.
    if (tir.ok())
        tir6Pruefen({tir.termine, {}});
    fuzz::forgetMessages();
    return 0;
}
