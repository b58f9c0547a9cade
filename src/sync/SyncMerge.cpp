#include "SyncMerge.h"

#include "model/KCrypt.h"
#include "model/TerminJson.h"
#include "sync/SyncAntwort.h"

#include <QHash>
#include <vector>

namespace tirsanel {

namespace {

constexpr qsizetype kGeschuetzterKopf = 24; // salt and counter block

bool entschluesselt(const QString& geschuetzt, const QString& passwort, QString& klartext)
{
    if (geschuetzt.size() < kGeschuetzterKopf)
        return false;
    klartext = KDecrypt(geschuetzt, passwort);
    return SyncMerge::lesbar(klartext);
}

// Identities compare byte for byte. Those of up to eight ASCII characters, all that
// NeueUID makes, pack exactly into 64 bits (length, then 7 bits per character), which
// hash far faster than text; any other identity is numbered above that range.
class Identitaeten
{
public:
    quint64 schluessel(QStringView tuid)
    {
        if (tuid.size() <= 8) {
            quint64 k = static_cast<quint64>(tuid.size());
            bool ascii = true;
            for (const QChar c : tuid) {
                ascii = ascii && c.unicode() < 128;
                k = (k << 7) | (c.unicode() & 0x7F);
            }
            if (ascii)
                return k;
        }
        const auto it = m_andere.constFind(tuid);
        if (it != m_andere.cend())
            return *it;
        const quint64 k = kAndere + static_cast<quint64>(m_andere.size());
        m_andere.insert(tuid, k);
        return k;
    }

private:
    static constexpr quint64 kAndere = quint64(1) << 60;
    // The texts stay alive in the entries while the merge runs.
    QHash<QStringView, quint64> m_andere;
};

QString konfliktMeldung(const QString& text, const TTermin* lokal)
{
    const QString anfang = QStringLiteral("Konflikt bei der Synchronisierung: Ihr ");
    if (lokal && lokal->del == 1)
        return anfang + QStringLiteral("gelöschter Termin [") + text +
               QStringLiteral("] wurde zwischenzeitlich schon von einem anderen Teilnehmer geändert und "
                              "konnte darum nicht gelöscht werden. Die geänderte Fassung bleibt erhalten.");
    QString meldung = anfang + QStringLiteral("geänderter Termin [") + text +
                      QStringLiteral("] wurde zwischenzeitlich schon von einem anderen Teilnehmer geändert "
                                     "und konnte nicht in die Datenbank eingetragen werden.");
    if (lokal)
        meldung += QStringLiteral(" Ihre Fassung bleibt als eigener, noch nicht synchronisierter Termin "
                                  "erhalten.");
    return meldung;
}

// How much a decrypted text looks typed: the average weight of its characters, highest
// for ASCII, then letters of European alphabets, then the common blocks of East Asian
// scripts. A wrong password gives code units spread over the whole range, which a short
// text may have without failing lesbar(), but hardly ever from these blocks alone.
double getippt(const TTermin& t)
{
    const QString text = t.Text + t.Links + t.Liste;
    if (text.isEmpty())
        return 3.0;
    const auto gewicht = [](char16_t c) {
        if ((c >= 0x20 && c < 0x7F) || c == u'\t' || c == u'\n' || c == u'\r')
            return 3;
        if ((c >= 0xA0 && c < 0x250) || (c >= 0x370 && c < 0x530))
            return 2;
        if ((c >= 0x2000 && c < 0x2070) || (c >= 0x3000 && c < 0x3100) || (c >= 0x4E00 && c < 0xA000) ||
            (c >= 0xAC00 && c < 0xD7A4) || (c >= 0xFF00 && c < 0xFFF0))
            return 1;
        return 0;
    };
    qint64 summe = 0;
    for (const QChar c : text)
        summe += gewicht(c.unicode());
    return double(summe) / double(text.size());
}

// Tries both passwords; where both give readable texts, the one that looks typed wins.
bool mitEinemDerBeiden(TTermin& termin, const QString& passwort, const QString& vorheriges,
                       QSet<QString>& mitVorherigem)
{
    TTermin jetzt = termin;
    TTermin vorher = termin;
    const bool mitJetzt = SyncMerge::entschluesseln(jetzt, passwort);
    const bool mitVorher = SyncMerge::entschluesseln(vorher, vorheriges);
    if (!mitJetzt && !mitVorher)
        return false;
    if (mitVorher && (!mitJetzt || getippt(vorher) > getippt(jetzt))) {
        termin = vorher;
        mitVorherigem.insert(termin.TUID);
    } else {
        termin = jetzt;
    }
    return true;
}

// Entries this calendar had received and then removed (cleaned up, not deleted) come
// back as deletions, so that they go to the service again without showing up here.
void alsLoeschungen(const TerminListe& termine, const TerminListe& empfangen, qint32 entferntBis)
{
    QSet<QString> vorhanden;
    vorhanden.reserve(termine.size());
    for (const TerminPtr& t : termine)
        vorhanden.insert(t->TUID);
    for (const TerminPtr& t : empfangen) {
        if (t->Rev <= entferntBis && t->del != 1 && !vorhanden.contains(t->TUID))
            t->del = 1;
    }
}

} // namespace

bool SyncMerge::lesbar(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !text[i + 1].isLowSurrogate())
                return false;
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
        if (c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (QChar::isNonCharacter(c))
            return false;
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Other_Surrogate:
            return false;
        default:
            break;
        }
    }
    return true;
}

bool SyncMerge::entschluesseln(TTermin& termin, const QString& passwort)
{
    QString text;
    QString links;
    QString liste;
    if (!termin.Text.isEmpty() && !entschluesselt(termin.Text, passwort, text))
        return false;
    if (!termin.Links.isEmpty() && !entschluesselt(termin.Links, passwort, links))
        return false;
    if (!termin.Liste.isEmpty() && !entschluesselt(termin.Liste, passwort, liste))
        return false;
    termin.Text = text;
    termin.Links = links;
    termin.Liste = liste;
    return true;
}

QList<SyncMerge::Wirkung> SyncMerge::einfuegen(TerminListe& liste, const TerminListe& empfangen,
                                               TerminListe* ersetzt)
{
    // The entries keep their slots; a replaced one leaves a hole that is closed once at
    // the end, so no removal moves the rest of a long list. Per TUID a chain links its
    // slots in list order: the first of the chain is what a search from the start finds.
    struct Kette
    {
        qsizetype erster;
        qsizetype letzter;
    };
    const qsizetype n = liste.size();
    TerminListe plaetze = std::move(liste);
    plaetze.reserve(n + empfangen.size());
    std::vector<qsizetype> naechster(static_cast<size_t>(n + empfangen.size()), -1);
    Identitaeten identitaeten;
    QHash<quint64, Kette> ketten;
    ketten.reserve(n + empfangen.size());
    for (qsizetype i = 0; i < n; ++i) {
        const quint64 k = identitaeten.schluessel(plaetze[i]->TUID);
        const auto it = ketten.find(k);
        if (it == ketten.end()) {
            ketten.insert(k, Kette{i, i});
        } else {
            naechster[static_cast<size_t>(it->letzter)] = i;
            it->letzter = i;
        }
    }

    const auto anhaengen = [&](const TerminPtr& t, quint64 k, Kette* kette) {
        const qsizetype neu = plaetze.size();
        plaetze.append(t);
        if (!kette) {
            ketten.insert(k, Kette{neu, neu});
        } else if (kette->erster < 0) {
            *kette = Kette{neu, neu};
        } else {
            naechster[static_cast<size_t>(kette->letzter)] = neu;
            kette->letzter = neu;
        }
    };

    QList<Wirkung> wirkungen;
    wirkungen.reserve(empfangen.size());
    // Replaced entries stay alive until the end: the table of other identities points
    // into their texts.
    TerminListe verdraengt;
    for (const TerminPtr& e : empfangen) {
        const quint64 k = identitaeten.schluessel(e->TUID);
        const auto it = ketten.find(k);
        if (it == ketten.end() || it->erster < 0) {
            anhaengen(e, k, it == ketten.end() ? nullptr : &*it);
            wirkungen.append(Wirkung::Hinzugefuegt);
            continue;
        }
        const qsizetype platz = it->erster;
        TerminPtr& gespeichert = plaetze[platz];
        if (e->Rev <= gespeichert->Rev) {
            wirkungen.append(Wirkung::Verworfen);
            continue;
        }
        verdraengt.append(std::move(gespeichert));
        it->erster = naechster[static_cast<size_t>(platz)];
        anhaengen(e, k, &*it);
        wirkungen.append(Wirkung::Aktualisiert);
    }
    if (!verdraengt.isEmpty())
        plaetze.removeIf([](const TerminPtr& t) { return !t; });
    liste = std::move(plaetze);
    if (ersetzt)
        ersetzt->append(verdraengt);
    return wirkungen;
}

SyncMerge::Bericht SyncMerge::UpdateDB(const TerminListe& termine, QByteArrayView daten,
                                       const QString& datenpasswort)
{
    return UpdateDB(termine, daten, datenpasswort, Optionen());
}

SyncMerge::Bericht SyncMerge::UpdateDB(const TerminListe& termine, QByteArrayView daten,
                                       const QString& datenpasswort, const Optionen& optionen)
{
    Bericht b;
    QByteArrayView text = daten;
    if (SyncAntwort::hoechstensZweiZeichen(text)) {
        text = QByteArrayView("[]");
    } else {
        // Up to four characters of whatever may precede the array.
        for (int i = 0; i < 4 && !text.isEmpty() && text.front() != '['; ++i)
            text = text.sliced(1);
    }

    const TerminParser::ParseResult gelesen = TerminParser().parse(text);
    if (!gelesen.readable) {
        b.ergebnis = Ergebnis::KeinJson;
        return b;
    }
    if (gelesen.skippedElements > 0) {
        b.ergebnis = Ergebnis::Verarbeitungsfehler;
        return b;
    }

    b.elemente = static_cast<int>(gelesen.termine.size());
    TerminListe gesammelt;
    TerminListe abgelehnt;
    gesammelt.reserve(gelesen.termine.size());
    for (const TerminPtr& t : gelesen.termine) {
        b.tuids.insert(t->TUID);
        (t->del == 17 ? abgelehnt : gesammelt).append(t);
    }
    // All or nothing: one text that does not decrypt means the password differs from
    // the one the entries were protected with, and none of them may replace anything.
    for (const TerminPtr& t : gesammelt) {
        if (optionen.vorherigesPasswort.isEmpty()
                ? entschluesseln(*t, datenpasswort)
                : mitEinemDerBeiden(*t, datenpasswort, optionen.vorherigesPasswort, b.mitVorherigemPasswort))
            continue;
        b.ergebnis = Ergebnis::FalschesPasswort;
        return b;
    }
    if (optionen.entferntBis >= 0)
        alsLoeschungen(termine, gesammelt, optionen.entferntBis);

    TerminListe neu = termine;
    TerminListe ersetzt;
    const QList<Wirkung> wirkungen = einfuegen(neu, gesammelt, &ersetzt);
    for (qsizetype i = 0; i < gesammelt.size(); ++i) {
        const TTermin& t = *gesammelt[i];
        if (t.Rev > b.hoechsteRev || b.hoechsteTuid.isEmpty()) {
            b.hoechsteRev = std::max(b.hoechsteRev, t.Rev);
            b.hoechsteTuid = t.TUID;
        }
        if (wirkungen[i] == Wirkung::Aktualisiert)
            b.logZeilen.append(QStringLiteral("Termin [") + t.Text + QStringLiteral("] aktualisiert"));
        else if (wirkungen[i] == Wirkung::Hinzugefuegt)
            b.logZeilen.append(QStringLiteral("Termin [") + t.Text + QStringLiteral("] hinzugefügt"));
    }

    if (!abgelehnt.isEmpty()) {
        // The local version that the service's newer one just replaced is kept beside it.
        QHash<QString, TerminPtr> verdraengt;
        for (const TerminPtr& t : ersetzt) {
            if (t->Rev <= 0 && !verdraengt.contains(t->TUID))
                verdraengt.insert(t->TUID, t);
        }
        for (const TerminPtr& k : abgelehnt) {
            const TerminPtr lokal = verdraengt.take(k->TUID);
            QString lesbarerText;
            if (lokal)
                lesbarerText = lokal->Text;
            else if (QString klartext; entschluesselt(k->Text, datenpasswort, klartext))
                lesbarerText = klartext;
            b.konfliktMeldungen.append(konfliktMeldung(lesbarerText, lokal.get()));
            if (lokal && lokal->del != 1) {
                auto kopie = std::make_shared<TTermin>(*lokal);
                kopie->TUID = NeueUID();
                kopie->changed();
                neu.append(kopie);
            }
        }
    }

    b.empfangen = static_cast<int>(gesammelt.size());
    if (b.empfangen > 0)
        b.logZeilen.append(QStringLiteral("Aktueller Stand: Rev. ") + QString::number(b.hoechsteRev));
    b.termine = std::move(neu);
    return b;
}

} // namespace tirsanel
