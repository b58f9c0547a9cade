/*
 * Checks how SyncAnfrage builds what goes to the sync service: the URLs with their query in a
 * fixed order and the hash of the data password, the copy of a URL with the hashes hidden, the
 * random z value, the Basic credentials, which entries count as unsynchronised and get sent, the
 * escaped and encrypted commit body, and the rules for redirects. konto() gives one fixed account
 * and eintrag() a bare entry with only TUID, Rev and text.
 */
#include "model/HexString.h"
#include "model/KCrypt.h"
#include "model/TerminJson.h"
#include "sync/SyncAnfrage.h"
#include "sync/SyncKonto.h"
#include "syncprotocol/FormEscape.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace tirsanel;

namespace {

// The password holds an umlaut so the credentials test can see UTF-8 bytes.
SyncKonto konto()
{
    SyncKonto k;
    k.server = QStringLiteral("sync.example.org");
    k.zugriffsschluessel = QStringLiteral("AbC123");
    k.benutzername = QStringLiteral("anna");
    k.benutzerpasswort = QStringLiteral("pässwort");
    k.datenpasswort = QStringLiteral("daten");
    return k;
}

TerminPtr eintrag(const QString& tuid, qint32 rev, const QString& text = QStringLiteral("x"))
{
    auto t = std::make_shared<TTermin>();
    t->TUID = tuid;
    t->Rev = rev;
    t->Text = text;
    return t;
}

} // namespace

// The requests as the service reads them.
class TestSyncAnfrage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queryInItsOrder()
    {
        const SyncKonto k = konto();
        // The hash input is the data password followed by the access key: "daten" + "AbC123".
        const QString pwh = getspecialHashofPassword(QStringLiteral("datenAbC123"));
        QCOMPARE(SyncAnfrage::pwh(k), pwh);
        // The query keeps the order r, z, pwh; the access key is a path segment under TirOnline.
        QCOMPARE(SyncAnfrage::commitUrl(k, 17, 123456).toString(QUrl::FullyEncoded),
                 QStringLiteral("https://sync.example.org/TirOnline/AbC123/commit.php?r=17&z=123456&pwh=") +
                     pwh);
        QCOMPARE(SyncAnfrage::updateUrl(k, 0, 0).toString(QUrl::FullyEncoded),
                 QStringLiteral("https://sync.example.org/TirOnline/AbC123/update.php?data=0&z=0&pwh=") +
                     pwh);
        // ohnePwh() puts *** in place of the hash, so the URL can be shown without it.
        QVERIFY(!SyncAnfrage::ohnePwh(SyncAnfrage::commitUrl(k, 17, 1)).contains(pwh));
        QVERIFY(SyncAnfrage::ohnePwh(SyncAnfrage::commitUrl(k, 17, 1)).endsWith(QStringLiteral("&pwh=***")));

        // The change of the data password names the hash it replaces, last.
        const QString alt = getspecialHashofPassword(QStringLiteral("vorherAbC123"));
        // A fourth argument, the former data password, adds oldpwh hashed from "vorher" +
        // "AbC123", after pwh.
        const QUrl wechsel = SyncAnfrage::commitUrl(k, 17, 123456, QStringLiteral("vorher"));
        QCOMPARE(wechsel.toString(QUrl::FullyEncoded),
                 QStringLiteral("https://sync.example.org/TirOnline/AbC123/commit.php?r=17&z=123456&pwh=") +
                     pwh + QStringLiteral("&oldpwh=") + alt);
        QVERIFY(SyncAnfrage::ohnePwh(wechsel).endsWith(QStringLiteral("&pwh=***&oldpwh=***")));
    }

    void randomZStaysInItsRange()
    {
        // A thousand draws: each must give a value and stay below ZGrenze.
        for (int i = 0; i < 1000; ++i) {
            const std::optional<quint32> z = SyncAnfrage::neuesZ();
            QVERIFY(z);
            QVERIFY(*z < SyncAnfrage::ZGrenze);
        }
    }

    void credentialsInUtf8()
    {
        // "ä" turns into the two bytes C3 A4 before Base64, so the password is encoded as UTF-8.
        QCOMPARE(SyncAnfrage::basicZugangsdaten(konto()),
                 QByteArray("Basic ") + QByteArray("anna:p\xC3\xA4sswort").toBase64());
    }

    // Counting and choosing use one rule: Rev 0 or below.
    void countAndSelectionAgree()
    {
        TerminListe liste;
        // Revs are 0, 3, -1, 0, 0: four entries qualify (a, c, d, e); with a limit of 3 the
        // selection keeps list order and stops after a, c, d, skipping b.
        liste << eintrag(QStringLiteral("a"), 0) << eintrag(QStringLiteral("b"), 3)
              << eintrag(QStringLiteral("c"), -1) << eintrag(QStringLiteral("d"), 0)
              << eintrag(QStringLiteral("e"), 0);
        QCOMPARE(SyncAnfrage::anzahlUnsynchronisiert(liste), 4);
        const TerminListe auswahl = SyncAnfrage::zuSenden(liste, 3);
        QCOMPARE(auswahl.size(), 3);
        QCOMPARE(auswahl[0]->TUID, QStringLiteral("a"));
        QCOMPARE(auswahl[1]->TUID, QStringLiteral("c"));
        QCOMPARE(auswahl[2]->TUID, QStringLiteral("d"));
    }

    // The body reads back through the service's strict reverse into protected entries
    // whose texts decrypt to the originals.
    void bodyHoldsProtectedEntries()
    {
        // TUID and text carry _, %, + and &, so the escape has work to do; quotes and a slash go
        // through the JSON.
        auto t = eintrag(QStringLiteral("T_1%+&"), 0, QStringLiteral("Brunch _%+& \"bei\" Anna/Bert"));
        t->Typ = TerminTyp::Aufgabe;
        t->Links = QStringLiteral("https://example.org/?a=1&b=2");
        t->Liste = QStringLiteral("Einkauf");
        const QByteArray body = SyncAnfrage::commitKoerper({t}, QStringLiteral("daten"));
        // The five bytes of "data=" are sliced off before the strict reverse.
        QVERIFY(body.startsWith("data="));
        QByteArray json;
        QVERIFY(unescapeFormText(QByteArrayView(body).sliced(5), json));
        const QJsonObject o = QJsonDocument::fromJson(json).array().first().toObject();
        QCOMPARE(o.value(QLatin1String("TUID")).toString(), t->TUID);
        QCOMPARE(o.value(QLatin1String("Rev")).toInt(), 0);
        // Each protected field is a hex string of the encrypted text: HexStringToStr and then
        // KDecrypt with the data password give the plain text back.
        const auto klartext = [&](const char* feld) {
            return KDecrypt(HexStringToStr(o.value(QLatin1String(feld)).toString()), QStringLiteral("daten"));
        };
        QCOMPARE(klartext("Termin"), t->Text);
        QCOMPARE(klartext("Links"), t->Links);
        QCOMPARE(klartext("Liste"), t->Liste);
    }

    void redirects_data()
    {
        // unsicher is true only for HTTPS down to HTTP; credentials go along only when the host
        // stays the same (in any case), whatever the path or port, or on the upgrade to HTTPS.
        QTest::addColumn<QString>("von");
        QTest::addColumn<QString>("nach");
        QTest::addColumn<bool>("unsicher");
        QTest::addColumn<bool>("zugangsdaten");
        QTest::newRow("same host, other path") << QStringLiteral("https://a.example/x")
                                               << QStringLiteral("https://a.example/y") << false << true;
        QTest::newRow("same host, other port") << QStringLiteral("http://a.example/x")
                                               << QStringLiteral("http://a.example:8080/y") << false << true;
        QTest::newRow("upgrade to HTTPS")
            << QStringLiteral("http://a.example/x") << QStringLiteral("https://a.example/x") << false << true;
        QTest::newRow("host case") << QStringLiteral("https://A.example/x")
                                   << QStringLiteral("https://a.EXAMPLE/x") << false << true;
        QTest::newRow("other host") << QStringLiteral("https://a.example/x")
                                    << QStringLiteral("https://b.example/x") << false << false;
        QTest::newRow("sub-domain") << QStringLiteral("https://a.example/x")
                                    << QStringLiteral("https://x.a.example/x") << false << false;
        QTest::newRow("down to HTTP")
            << QStringLiteral("https://a.example/x") << QStringLiteral("http://a.example/x") << true << false;
    }
    void redirects()
    {
        QFETCH(QString, von);
        QFETCH(QString, nach);
        QFETCH(bool, unsicher);
        QFETCH(bool, zugangsdaten);
        // Both rules are asked of the same pair of URLs, so each row also shows how the two
        // differ.
        QCOMPARE(SyncAnfrage::unsichereWeiterleitung(QUrl(von), QUrl(nach)), unsicher);
        QCOMPARE(SyncAnfrage::zugangsdatenErlaubt(QUrl(von), QUrl(nach)), zugangsdaten);
    }
};

// Runs the suite without a GUI application.
QTEST_GUILESS_MAIN(TestSyncAnfrage)
#include "TestSyncAnfrage.moc"
