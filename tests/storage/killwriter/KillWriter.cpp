// Saves one file of a data folder over and over until it is killed; the crash-safety
// suite kills it with SIGKILL at random moments and starts the next one.
//
//   tirsanel_killwriter termine|einstellungen|todo <data folder>
//   tirsanel_killwriter eintragen <data folder>
//
// Standard output, one line each, flushed at once so that a kill loses none:
//   "gelesen <stand> <anzahl> <vollständig>"  what the program's own reader found at
//       start: the Stand of the content (0: no file), its item count, and 1 when the
//       read reported no problem and every item is the one its Stand should hold;
//   "schreibe <stand>" before and "gespeichert <stand> <ms>" after every save, which
//       writes the next Stand;
//   "fehler <text>" when a save failed (exit status 1).
//
// "eintragen" adds one entry after the other to the store as the calendar does, each
// saved at once, and reports every save confirmed to it:
//   "bestaetigt <TUID> <ns>"  with the system's monotonic clock at the confirmation;
//   "fehler <text>" for a save that failed (it goes on with the next entry).
#include "KillWriter.h"

#include "model/TerminStore.h"
#include "platform/UserDialogs.h"
#include "storage/SettingsStore.h"
#include "storage/SideFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace tirsanel;
using namespace tirsanel::killwriter;

namespace {

void zeile(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

struct Befund
{
    int stand = 0;
    int anzahl = 0;
    bool vollstaendig = true;
};

// ---- termine.dat: 30000 entries of every kind, the Stand in Rev ----

QString tuid(int i)
{
    static const QString zeichen =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QString s = QStringLiteral("K");
    for (int n = i; s.size() < 8; n /= 62)
        s += zeichen[n % 62];
    return s;
}

QString eintragText(int i)
{
    return QStringLiteral("Eintrag %1: Zahnarzt Müller „Grüße“ \\ \"Kino\" 50 €").arg(i);
}

TerminPtr eintrag(int i)
{
    static const quint8 arten[] = {TerminTyp::Termin,     TerminTyp::Termin,    TerminTyp::Aufgabe,
                                   TerminTyp::Mehrtaegig, TerminTyp::Jaehrlich, TerminTyp::Serie,
                                   TerminTyp::Tagesfarbe, TerminTyp::Feiertag};
    auto t = std::make_shared<TTermin>(TTermin::Blank{});
    t->Typ = arten[i % 8];
    t->TUID = tuid(i);
    t->DatumZeit = 45000 + i % 3000 + (i % 4) / 4.0;
    t->DatumZeitEnde = 45000 + i % 3000 + 3;
    t->Timestamp = 45500.25;
    t->Text = eintragText(i);
    if (i % 10 == 0)
        t->Links = QStringLiteral("/home/anna/Dokumente/Übersicht %1.pdf").arg(i);
    return t;
}

// Reads the store the way the calendar does at its start and keeps it for the saves.
std::function<bool(int)> termineSchreiber(const QString& ordner, Befund& befund)
{
    auto store = std::make_shared<TerminStore>(ordner);
    auto termine = std::make_shared<TerminListe>();
    {
        ScopedHeadlessDialogs dialogs;
        befund.vollstaendig = store->TermineLaden(*termine) && dialogs->messages.isEmpty();
    }
    befund.anzahl = int(termine->size());
    befund.stand = termine->isEmpty() ? 0 : termine->first()->Rev;
    for (int i = 0; i < termine->size(); ++i) {
        const TTermin& t = *termine->at(i);
        if (t.Rev != befund.stand || t.TUID != tuid(i) || t.Text != eintragText(i))
            befund.vollstaendig = false;
    }
    // The entries read serve the saves (they are the ones a save writes, when complete),
    // so a round costs little more than the load the calendar makes at its start.
    auto alle = std::make_shared<TerminListe>(befund.vollstaendig ? *termine : TerminListe());
    for (qsizetype i = alle->size(); i < anzahl(Art::Termine, 1); ++i)
        alle->append(eintrag(int(i)));
    return [store, termine, alle](int stand) {
        *termine = alle->mid(0, anzahl(Art::Termine, stand));
        for (const TerminPtr& t : *termine)
            t->Rev = stand;
        return store->TermineSpeichern(*termine);
    };
}

// What the side files and the settings handed back for the user since the start.
QStringList& gemeldet()
{
    static QStringList liste;
    return liste;
}

// ---- settings41.ini: the window section "Form1" ----

const QString kFenster = QStringLiteral("Form1");

QString wert(int stand, int i)
{
    return QStringLiteral("Stand %1, Wert %2: Größe \"Ü\" = 1;2").arg(stand).arg(i);
}

Befund einstellungenLesen(const QString& datei)
{
    ScopedHeadlessDialogs dialogs;
    const SettingsStore settings(datei);
    Befund b;
    const QStringList schluessel = settings.keys(kFenster);
    b.anzahl = int(schluessel.size());
    b.stand = settings.intValue(kFenster, QStringLiteral("Stand"), 0);
    const int werte = anzahl(Art::Einstellungen, 1) - 2;
    for (int i = 0; i < werte && b.stand > 0; ++i) {
        if (settings.value(kFenster, QStringLiteral("Wert%1").arg(i)) != wert(b.stand, i))
            b.vollstaendig = false;
    }
    if (settings.contains(kFenster, QStringLiteral("Zusatz")) != (b.stand % 2 == 1))
        b.vollstaendig = false;
    b.vollstaendig = b.vollstaendig && dialogs->messages.isEmpty();
    return b;
}

std::function<bool(int)> einstellungenSchreiber(const QString& datei)
{
    auto settings = std::make_shared<SettingsStore>(datei);
    settings->setFailureReport([](const Result& r) { gemeldet().append(r.texts()); });
    return [settings](int stand) {
        SettingsStore::Batch batch(*settings);
        settings->setInt(kFenster, QStringLiteral("Stand"), stand);
        for (int i = 0; i < anzahl(Art::Einstellungen, 1) - 2; ++i)
            settings->setValue(kFenster, QStringLiteral("Wert%1").arg(i), wert(stand, i));
        if (stand % 2 == 1)
            settings->setValue(kFenster, QStringLiteral("Zusatz"), QStringLiteral("ungerade"));
        else
            settings->remove(kFenster, QStringLiteral("Zusatz"));
        return batch.commit();
    };
}

// ---- Todo.txt: the first line names the Stand ----

QString todoZeile(int stand, int i)
{
    return i == 0 ? QStringLiteral("Stand %1").arg(stand)
                  : QStringLiteral("Zeile %1 von Stand %2 – Äpfel, Birnen, „Grüße“").arg(i).arg(stand);
}

Befund todoLesen(const SideFiles& dateien)
{
    Befund b;
    if (!TextDatei::exists(dateien.path(DateiNamen::Todo)))
        return b;
    Result gelesen;
    const std::optional<QStringList> zeilen = dateien.loadTodo(&gelesen);
    if (!zeilen || zeilen->isEmpty() || !zeilen->first().startsWith(QStringLiteral("Stand "))) {
        b.vollstaendig = false;
        b.stand = -1;
        return b;
    }
    b.stand = zeilen->first().mid(6).toInt();
    b.anzahl = int(zeilen->size());
    for (int i = 0; i < zeilen->size(); ++i) {
        if (zeilen->at(i) != todoZeile(b.stand, i))
            b.vollstaendig = false;
    }
    b.vollstaendig = b.vollstaendig && gelesen.texts().isEmpty();
    return b;
}

std::function<bool(int)> todoSchreiber(const QString& ordner)
{
    auto dateien = std::make_shared<SideFiles>(ordner);
    return [dateien](int stand) {
        QStringList zeilen;
        for (int i = 0; i < anzahl(Art::Todo, stand); ++i)
            zeilen << todoZeile(stand, i);
        const Result r = dateien->saveTodo(zeilen);
        gemeldet().append(r.texts());
        return r.ok();
    };
}

// ---- eintragen: entries added one by one, as a user or script of the calendar does ----

qint64 monotonNs()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

[[noreturn]] void eintragen(const QString& ordner)
{
    ScopedHeadlessDialogs dialogs;
    TerminStore store(ordner);
    TerminListe termine;
    store.TermineLaden(termine);
    zeile(QStringLiteral("gelesen 0 %1 1").arg(termine.size()));
    const QString wer = QString::number(QCoreApplication::applicationPid());
    for (int n = 1;; ++n) {
        auto t = std::make_shared<TTermin>();
        t->Typ = TerminTyp::Termin;
        t->DatumZeit = 46000 + n % 365;
        t->Text = QStringLiteral("Schreiber %1, Eintrag %2").arg(wer).arg(n);
        t->changed();
        termine.append(t);
        dialogs->messages.clear();
        if (store.TermineSpeichern(termine))
            zeile(QStringLiteral("bestaetigt %1 %2").arg(t->TUID).arg(monotonNs()));
        else
            zeile(QStringLiteral("fehler ") + dialogs->messages.join(u' ').simplified());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("Aufruf: tirsanel_killwriter termine|einstellungen|todo|eintragen <Datenordner>\n",
                   stderr);
        return 2;
    }
    const QString art = args.at(1);
    const QString ordner = QDir(args.at(2)).absolutePath() + u'/';
    if (art == QStringLiteral("eintragen"))
        eintragen(ordner);

    Befund befund;
    std::function<bool(int)> speichern;
    if (art == name(Art::Termine)) {
        speichern = termineSchreiber(ordner, befund);
    } else if (art == name(Art::Einstellungen)) {
        befund = einstellungenLesen(ordner + DateiNamen::Einstellungen);
        speichern = einstellungenSchreiber(ordner + DateiNamen::Einstellungen);
    } else if (art == name(Art::Todo)) {
        befund = todoLesen(SideFiles(ordner));
        speichern = todoSchreiber(ordner);
    } else {
        std::fprintf(stderr, "Unbekannte Art: %s\n", qPrintable(art));
        return 2;
    }
    zeile(QStringLiteral("gelesen %1 %2 %3").arg(befund.stand).arg(befund.anzahl).arg(befund.vollstaendig));

    ScopedHeadlessDialogs dialogs;
    for (int stand = qMax(befund.stand, 0) + 1;; ++stand) {
        zeile(QStringLiteral("schreibe %1").arg(stand));
        QElapsedTimer uhr;
        uhr.start();
        if (!speichern(stand)) {
            zeile(QStringLiteral("fehler ") + (dialogs->messages + gemeldet()).join(u' ').simplified());
            return 1;
        }
        zeile(QStringLiteral("gespeichert %1 %2").arg(stand).arg(uhr.elapsed()));
    }
}
