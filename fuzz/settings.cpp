// "settings41.ini": the INI reader, every typed read, and the promise that a write
// keeps what was read: after one change the file reads back with every other key and
// value as before.
#include "FuzzSupport.h"
#include "storage/SettingsStore.h"

using namespace tirsanel;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

namespace {

using Inhalt = QList<std::pair<QString, QList<std::pair<QString, QString>>>>;

Inhalt inhalt(const SettingsStore& store)
{
    Inhalt out;
    for (const QString& section : store.sections()) {
        QList<std::pair<QString, QString>> werte;
        for (const QString& key : store.keys(section))
            werte.append({key, store.value(section, key)});
        out.append({section, werte});
    }
    return out;
}

// Control characters as \uXXXX, so that a report is not cut at the first NUL.
QString sichtbar(const QString& s)
{
    QString out;
    for (const QChar c : s)
        out += c.unicode() < 0x20 || c.unicode() == 0x7f
                   ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                   : QString(c);
    return out;
}

QString beschreibung(const Inhalt& inhalt)
{
    QString out;
    for (const auto& [section, werte] : inhalt) {
        out += QLatin1Char('[') + sichtbar(section) + QStringLiteral("]\n");
        for (const auto& [key, value] : werte)
            out += sichtbar(key) + QStringLiteral(" = <") + sichtbar(value) + QStringLiteral(">\n");
    }
    return out;
}

// The content without the probe key, and without its section when that is left empty.
Inhalt ohneProbe(Inhalt inhalt, const QString& probeSection, const QString& probeKey)
{
    for (auto& [section, werte] : inhalt) {
        if (section.compare(probeSection, Qt::CaseInsensitive) == 0)
            werte.removeIf(
                [&](const auto& w) { return w.first.compare(probeKey, Qt::CaseInsensitive) == 0; });
    }
    inhalt.removeIf([&](const auto& s) {
        return s.second.isEmpty() && s.first.compare(probeSection, Qt::CaseInsensitive) == 0;
    });
    return inhalt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::input(data, size);
    const QString ordner = fuzz::freshFolder(QStringLiteral("settings"));
    const QString pfad = fuzz::writeFile(QStringLiteral("settings41.ini"), bytes, ordner);

    SettingsStore store(pfad);
    Inhalt vorher = inhalt(store);
    for (const auto& [section, werte] : vorher) {
        store.geometry(section);
        for (const auto& [key, value] : werte) {
            store.boolValue(section, key, false);
            store.intValue(section, key, 0);
            FUZZ_CHECK(store.contains(section, key), section + QLatin1Char('/') + key);
        }
    }
    store.toText();

    const QString probeSection = QStringLiteral("FuzzProbe");
    const QString probeKey = QStringLiteral("Neu.Wert");
    FUZZ_CHECK(store.setValue(probeSection, probeKey, QStringLiteral("1")), QStringLiteral("write failed"));
    const SettingsStore wieder(pfad);
    FUZZ_CHECK(wieder.value(probeSection, probeKey) == QLatin1String("1"), wieder.toText());
    const Inhalt nachher = ohneProbe(inhalt(wieder), probeSection, probeKey);
    vorher = ohneProbe(vorher, probeSection, probeKey);
    FUZZ_CHECK(nachher == vorher, QStringLiteral("before:\n") + beschreibung(vorher) +
                                      QStringLiteral("after:\n") + beschreibung(nachher));
    fuzz::forgetMessages();
    return 0;
}
