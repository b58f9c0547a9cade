/*
 * Tests the JSON object form of entries: writing single entries and lists, writing with encrypted
 * texts, filling one entry from an object, and reading whole arrays with their error counts. Texts
 * travel as hex of their UTF-16 code units, low byte first, so "A" is written as 4100. The
 * identity and the series exceptions are plain JSON strings. The reading tests cover damaged,
 * cut-off and badly encoded input, exact reading of reals, agreement between the compact and
 * spaced input forms, how far a reader may look, independence of loaded texts and reuse of one
 * parser.
 */
#include "model/HexString.h"
#include "model/KCrypt.h"
#include "model/TerminJson.h"

#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <cstdlib>

using namespace tirsanel;

namespace {

// Identity, timestamp and revision are fixed, so every expected object below ends in the same
// TUID, TS and Rev members.
TerminPtr entry(quint8 typ, double datum, const QString& text)
{
    auto t = std::make_shared<TTermin>();
    t->Typ = typ;
    t->DatumZeit = datum;
    t->Text = text;
    t->TUID = QStringLiteral("abcDEF12");
    t->Timestamp = 45000.5;
    t->Rev = 7;
    return t;
}

// Every field the object form carries, for comparing what was read.
QString describe(const TTermin& t)
{
    // Reals use 17 significant digits, so any difference in a double shows in the string.
    return QStringLiteral("Typ=%1 Datum=%2 Ende=%3 TUID=%4 TS=%5 Rev=%6 del=%7 k=%8 checked=%9 checkable=%10 "
                          "TFcolor=%11 STconfi=%12 STconfiN=%13 STException=%14 Text=%15 Links=%16 Liste=%17")
        .arg(t.Typ)
        .arg(t.DatumZeit, 0, 'g', 17)
        .arg(t.DatumZeitEnde, 0, 'g', 17)
        .arg(t.TUID)
        .arg(t.Timestamp, 0, 'g', 17)
        .arg(t.Rev)
        .arg(t.del)
        .arg(t.k)
        .arg(t.checked ? "true" : "false")
        .arg(t.checkable ? "true" : "false")
        .arg(t.TFcolor)
        .arg(t.STconfi)
        .arg(t.STconfiNumber)
        .arg(t.STException, t.Text, t.Links, t.Liste);
}

// Wraps the object in an array. Returns null unless the read was complete and gave exactly one
// entry.
TerminPtr readOne(const QByteArray& object)
{
    const ParseResult result = TerminParser::parseArray("[" + object + "]");
    if (!result.complete() || result.termine.size() != 1)
        return nullptr;
    return result.termine.first();
}

QStringList keysOf(const QString& object)
{
    QStringList keys;
    // A key is a word in quotes, after { or a comma and before a colon. Hex texts hold no quotes,
    // so only member names match.
    static const QRegularExpression key(QStringLiteral("[{,]\"(\\w+)\":"));
    for (const auto& match : key.globalMatch(object))
        keys << match.captured(1);
    return keys;
}

} // namespace

// Lets QTest data columns hold TerminPtr values.
Q_DECLARE_METATYPE(TerminPtr)

class TestTerminJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void write_data()
    {
        QTest::addColumn<TerminPtr>("termin");
        QTest::addColumn<QString>("json");

        // The rows show which members each kind writes. Appointments and tasks write checked and
        // checkable as 0 or 1, a series writes checkable alone, and a holiday writes neither.
        // DatumEnde appears only for multi-day, series and colour entries. TS and Rev appear in
        // every row.
        auto appointment = entry(TerminTyp::Termin, 43230.75, QStringLiteral("A"));
        appointment->checked = true;
        appointment->checkable = true;
        appointment->DatumZeitEnde = 50000; // not part of an appointment
        QTest::newRow("appointment") << appointment
                                     << QStringLiteral(
                                            "{\"Typ\":0,\"Datum\":43230.75,\"checked\":1,\"checkable\":1,"
                                            "\"Termin\":\"4100\",\"TUID\":\"abcDEF12\",\"TS\":45000.5,"
                                            "\"Rev\":7}");

        // Here del 1 and k 2 are written. Other rows leave out k 0, k -4 and del 17.
        auto yearly = entry(TerminTyp::Jaehrlich, 30000, QStringLiteral("ä"));
        yearly->Links = QStringLiteral("x");
        yearly->del = 1;
        yearly->k = 2;
        yearly->Rev = 0;
        yearly->Timestamp = 0;
        QTest::newRow("yearly, deleted, category")
            << yearly
            << QStringLiteral("{\"Typ\":1,\"Datum\":30000,\"Termin\":\"E400\",\"Links\":\"7800\","
                              "\"TUID\":\"abcDEF12\",\"TS\":0,\"Rev\":0,\"del\":1,\"k\":2}");

        // 10.05.2018 18:00 to 12.05.2018 06:00: only the end day is stored.
        auto multiDay = entry(TerminTyp::Mehrtaegig, 43230.75, QString());
        // The end is written as its whole day, so 43232.25 gives 43232.
        multiDay->DatumZeitEnde = 43232.25;
        multiDay->TFcolor = 255;
        QTest::newRow("multi-day") << multiDay
                                   << QStringLiteral("{\"Typ\":2,\"Datum\":43230.75,\"DatumEnde\":43232,"
                                                     "\"TFcolor\":255,\"Termin\":\"\",\"TUID\":\"abcDEF12\","
                                                     "\"TS\":45000.5,\"Rev\":7}");

        auto holiday = entry(TerminTyp::Feiertag, 43232, QStringLiteral("€"));
        holiday->checked = true; // not part of a holiday
        QTest::newRow("holiday") << holiday
                                 << QStringLiteral("{\"Typ\":3,\"Datum\":43232,\"Termin\":\"AC20\","
                                                   "\"TUID\":\"abcDEF12\",\"TS\":45000.5,\"Rev\":7}");

        auto series = entry(TerminTyp::Serie, 43230.4375, QStringLiteral("S"));
        series->DatumZeitEnde = 43300;
        series->STconfi = 2;
        series->STconfiNumber = 3;
        series->STException = QStringLiteral("01.01.2020\"x\\");
        series->checkable = true;
        series->checked = true; // a series has no check box
        QTest::newRow("series") << series
                                << QStringLiteral("{\"Typ\":4,\"Datum\":43230.4375,\"DatumEnde\":43300,"
                                                  "\"STconfi\":2,\"STconfiN\":3,"
                                                  "\"STException\":\"01.01.2020\\\"x\\\\\",\"checkable\":1,"
                                                  "\"Termin\":\"5300\",\"TUID\":\"abcDEF12\",\"TS\":45000.5,"
                                                  "\"Rev\":7}");

        // A negative end is cut towards zero, so -1.5 gives -1, not -2.
        auto colour = entry(TerminTyp::Tagesfarbe, -3, QString());
        colour->DatumZeitEnde = -1.5; // towards zero
        colour->TFcolor = 16711680;
        colour->k = -4;
        QTest::newRow("day colour before 1899")
            << colour
            << QStringLiteral("{\"Typ\":5,\"Datum\":-3,\"DatumEnde\":-1,\"TFcolor\":16711680,\"Termin\":\"\","
                              "\"TUID\":\"abcDEF12\",\"TS\":45000.5,\"Rev\":7}");

        auto task = entry(TerminTyp::Aufgabe, 43232, QStringLiteral("T"));
        QTest::newRow("task without list and category")
            << task
            << QStringLiteral("{\"Typ\":10,\"Datum\":43232,\"checked\":0,\"checkable\":0,\"Termin\":\"5400\","
                              "\"TUID\":\"abcDEF12\",\"TS\":45000.5,\"Rev\":7}");

        auto listedTask = entry(TerminTyp::Aufgabe, 43232, QStringLiteral("T"));
        listedTask->Liste = QStringLiteral("L");
        listedTask->checked = true;
        listedTask->k = 3;
        QTest::newRow("task with list in category 3")
            << listedTask
            << QStringLiteral("{\"Typ\":10,\"Datum\":43232,\"checked\":1,\"checkable\":0,\"Termin\":\"5400\","
                              "\"Liste\":\"4C00\",\"TUID\":\"abcDEF12\",\"TS\":45000.5,\"Rev\":7,\"k\":3}");

        // A kind code outside the named ones writes its Liste but no check members.
        auto unknown = entry(7, 43232, QString());
        unknown->del = 17;
        unknown->Liste = QStringLiteral("L");
        QTest::newRow("other kind code, rejected change")
            << unknown
            << QStringLiteral("{\"Typ\":7,\"Datum\":43232,\"Termin\":\"\",\"Liste\":\"4C00\","
                              "\"TUID\":\"abcDEF12\",\"TS\":45000.5,\"Rev\":7}");

        auto oddIdentity = entry(TerminTyp::Feiertag, 1, QString());
        oddIdentity->TUID = QStringLiteral("a\"b\\c\nä");
        QTest::newRow("identity is masked")
            << oddIdentity
            << QStringLiteral("{\"Typ\":3,\"Datum\":1,\"Termin\":\"\",\"TUID\":\"a\\\"b\\\\c\\u000Aä\","
                              "\"TS\":45000.5,\"Rev\":7}");

        auto quoted = entry(TerminTyp::Termin, 43232, QStringLiteral("\"\\"));
        // A very small date is written in exponent form with a capital E.
        quoted->DatumZeit = 1e-6;
        QTest::newRow("quote in text stays hex, tiny date")
            << quoted
            << QStringLiteral(
                   "{\"Typ\":0,\"Datum\":1E-6,\"checked\":0,\"checkable\":0,\"Termin\":\"22005C00\","
                   "\"TUID\":\"abcDEF12\",\"TS\":45000.5,\"Rev\":7}");
    }

    void write()
    {
        QFETCH(TerminPtr, termin);
        QFETCH(QString, json);
        // The pointer form and the reference form with protection off must agree, and the password
        // is then unused.
        QCOMPARE(TerminToJSONString(termin), json);
        QCOMPARE(TerminToJSONString(*termin, false, QStringLiteral("ignored")), json);

        // Reading back and writing again gives the same bytes (a list name is read
        // for tasks only).
        const TerminPtr back = readOne(json.toUtf8());
        QVERIFY(back);
        // A Liste on a non-task is written but not read back, so only that case cannot be
        // rewritten byte for byte.
        if (termin->Typ == TerminTyp::Aufgabe || termin->Liste.isEmpty())
            QCOMPARE(TerminToJSONString(back), json);
        QCOMPARE(back->Text, termin->Text);
        // STException is read back only for a series.
        QCOMPARE(back->STException, termin->Typ == TerminTyp::Serie ? termin->STException : QString());
    }

    void writeArray()
    {
        // An empty list gives []. Entries are joined by commas with no spaces and returned as
        // UTF-8 bytes.
        QCOMPARE(TermineToJSONArray({}), QByteArray("[]"));
        auto a = entry(TerminTyp::Feiertag, 1, QStringLiteral("A"));
        auto b = entry(TerminTyp::Feiertag, 2, QStringLiteral("ä"));
        QCOMPARE(TermineToJSONArray({a, b}),
                 QString(u'[' + TerminToJSONString(a) + u',' + TerminToJSONString(b) + u']').toUtf8());
    }

    void protectedForm()
    {
        const QString password = QStringLiteral("Datenpasswort");
        auto t = entry(TerminTyp::Aufgabe, 43232, QStringLiteral("Geheimer Text äöü"));
        t->Links = QStringLiteral("https://example.org/ä");
        t->Liste = QStringLiteral("Einkauf");
        t->k = 5;
        const QString plain = TerminToJSONString(t);
        // With protection on, every member name stays and only the values change, so the plain hex
        // of the text must not appear.
        const QString guarded = TerminToJSONString(t, true, password);
        QCOMPARE(keysOf(guarded), keysOf(plain));
        QVERIFY(!guarded.contains(StrToHexString(t->Text)));

        // Read like a plain object: the texts stay protected until decrypted.
        const TerminPtr back = readOne(guarded.toUtf8());
        QVERIFY(back);
        // The text read back is still protected: 24 units of salt and counter come before the
        // cipher units.
        QCOMPARE(back->Text.size(), 24 + t->Text.size());
        QCOMPARE(KDecrypt(back->Text, password), t->Text);
        QCOMPARE(KDecrypt(back->Links, password), t->Links);
        QCOMPARE(KDecrypt(back->Liste, password), t->Liste);
        QCOMPARE(back->k, 5);

        // Empty links and list are left out in the protected form too; an empty text is not.
        auto bare = entry(TerminTyp::Termin, 43232, QString());
        const QString bareGuarded = TerminToJSONString(bare, true, password);
        // An empty text is still protected and decrypts to empty, while empty Links and Liste stay
        // out.
        QCOMPARE(keysOf(bareGuarded), keysOf(TerminToJSONString(bare)));
        QCOMPARE(KDecrypt(readOne(bareGuarded.toUtf8())->Text, password), QString());
    }

    void fill_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("expected");
        const QString base =
            QStringLiteral("Typ=%1 Datum=%2 Ende=%3 TUID=%4 TS=%5 Rev=%6 del=%7 k=%8 checked=%9 "
                           "checkable=%10 TFcolor=%11 STconfi=%12 STconfiN=%13 STException=%14 "
                           "Text=%15 Links=%16 Liste=%17");
        // Fills the seventeen placeholders of base in order from the list.
        auto expect = [&](std::initializer_list<QString> v) {
            QString s = base;
            for (const QString& part : v)
                s = s.arg(part);
            return s;
        };
        // A blank entry filled from an empty object has every field zero or empty, so nothing the
        // object lacks is set.
        QTest::newRow("empty object") << QByteArray("{}")
                                      << expect({"0", "0", "0", "", "0", "0", "0", "0", "false", "false", "0",
                                                 "0", "0", "", "", "", ""});
        // Members may come in any order, and unknown ones are skipped even when they hold arrays
        // and objects. checked 2 counts as true, and Links 7800 reads as x.
        QTest::newRow("appointment, members in any order, unknown keys ignored")
            << QByteArray("{\"Rev\":3,\"x\":[1,{}],\"checkable\":1,\"Termin\":\"4100\",\"Typ\":0,"
                          "\"Datum\":43230.75,\"TUID\":\"abcDEFGH\",\"TS\":45000.5,\"checked\":2,\"k\":4,"
                          "\"del\":1,\"Links\":\"7800\"}")
            << expect({"0", "43230.75", "0", "abcDEFGH", "45000.5", "3", "1", "4", "true", "true", "0", "0",
                       "0", "", "A", "x", ""});
        // Typ 266 keeps its low 8 bits (266 - 256 = 10). A longer identity keeps its first 8
        // characters, and checked 0.5 counts as true.
        QTest::newRow("identity cut to 8, kind code low 8 bits")
            << QByteArray("{\"Typ\":266,\"TUID\":\"0123456789\",\"checked\":0.5}")
            << expect({"10", "0", "0", "01234567", "0", "0", "0", "0", "true", "false", "0", "0", "0", "", "",
                       "", ""});
        // Reals are cut towards zero: 2.9 gives 2, -5.7 gives -5, 43232.9 gives 43232 and 255.5
        // gives 255.
        QTest::newRow("reals in integer members are cut")
            << QByteArray("{\"Typ\":2.9,\"DatumEnde\":43232.9,\"TFcolor\":255.5,\"Rev\":-5.7,\"k\":1.2,"
                          "\"Datum\":43230}")
            << expect({"2", "43230", "43232", "", "0", "-5", "0", "1", "false", "false", "255", "0", "0", "",
                       "", "", ""});
        // A value of the wrong JSON type leaves its member blank, both for strings in number
        // members and for numbers in text members.
        QTest::newRow("strings in number members read as 0")
            << QByteArray("{\"Typ\":\"4\",\"Datum\":\"43230\",\"Rev\":\"9\",\"checked\":\"1\",\"TUID\":5,"
                          "\"Termin\":4100}")
            << expect(
                   {"0", "0", "0", "", "0", "0", "0", "0", "false", "false", "0", "0", "0", "", "", "", ""});
        // STException escapes are decoded. A series does not read TFcolor 9 and ignores checked,
        // but it keeps checkable.
        QTest::newRow("series")
            << QByteArray("{\"Typ\":4,\"Datum\":43230.4375,\"DatumEnde\":43300,\"STconfi\":2,\"STconfiN\":3,"
                          "\"STException\":\"a\\\"b\\\\c\\u00e4\",\"checkable\":1,\"checked\":1,"
                          "\"Termin\":\"5300\",\"TFcolor\":9}")
            << expect({"4", "43230.4375", "43300", "", "0", "0", "0", "0", "false", "true", "0", "2", "3",
                       "a\"b\\cä", "S", "", ""});
        // A colour entry keeps DatumEnde and TFcolor but drops checkable and STconfi.
        QTest::newRow("day colour")
            << QByteArray("{\"Typ\":5,\"Datum\":43230,\"DatumEnde\":43232,\"TFcolor\":65280,\"checkable\":1,"
                          "\"STconfi\":4}")
            << expect({"5", "43230", "43232", "", "0", "0", "0", "0", "false", "false", "65280", "0", "0", "",
                       "", "", ""});
        // Lower-case hex is accepted. A task reads checked as true and reads its list, but not
        // DatumEnde.
        QTest::newRow("task with list")
            << QByteArray("{\"Typ\":10,\"checked\":true,\"checkable\":1,\"Liste\":\"4c00\",\"DatumEnde\":5}")
            << expect(
                   {"10", "0", "0", "", "0", "0", "0", "0", "true", "true", "0", "0", "0", "", "", "", "L"});
        // Kind 0 drops DatumEnde, TFcolor, Liste and STconfi, while this row keeps STException.
        QTest::newRow("members of other kinds are ignored")
            << QByteArray("{\"Typ\":0,\"DatumEnde\":43232,\"TFcolor\":5,\"Liste\":\"4C00\",\"STconfi\":1,"
                          "\"STException\":\"x\"}")
            << expect(
                   {"0", "0", "0", "", "0", "0", "0", "0", "false", "false", "0", "0", "0", "x", "", "", ""});
        // Three hex digits still give one code unit, the one in the expected value.
        QTest::newRow("odd hex text") << QByteArray("{\"Typ\":3,\"Termin\":\"123\"}")
                                      << expect({"3", "0", "0", "", "0", "0", "0", "0", "false", "false", "0",
                                                 "0", "0", "", QString(QChar(0x2301)), "", ""});
        // Out-of-range values do not trap: Typ 1e300 gives 0 and Rev 18446744073709551615 gives
        // -1, while Datum keeps -1e300 as a double.
        QTest::newRow("huge numbers do not overflow")
            << QByteArray("{\"Typ\":1e300,\"Rev\":18446744073709551615,\"Datum\":-1e300}")
            << expect({"0", "-1.0000000000000001e+300", "0", "", "0", "-1", "0", "0", "false", "false", "0",
                       "0", "0", "", "", "", ""});
    }

    void fill()
    {
        QFETCH(QByteArray, object);
        QFETCH(QString, expected);
        // The entry starts blank, so every expected field is exactly what the object sets.
        TTermin t(TTermin::Blank{});
        QVERIFY(FillTermin(object, t));
        QCOMPARE(describe(t), expected);
    }

    void fillKeepsUntouchedFields()
    {
        // Fields the object form does not carry, and end/colour of kinds without them,
        // keep what the entry had.
        TTermin t;
        t.DatumZeitEnde = 12;
        t.TFcolor = 3;
        t.MTTiefe = 2;
        // Kind 0 has no end, so DatumEnde 5 is ignored and the entry keeps its own 12.
        QVERIFY(FillTermin(QByteArray("{\"Typ\":0,\"DatumEnde\":5}"), t));
        QCOMPARE(t.DatumZeitEnde, 12.0);
        QCOMPARE(t.TFcolor, 3);
        QCOMPARE(t.MTTiefe, 2);
        // Input that is not an object, or that is cut off, makes FillTermin return false.
        QVERIFY(!FillTermin(QByteArray("[1]"), t));
        QVERIFY(!FillTermin(QByteArray("{"), t));
    }

    void parseArray_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("identities");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<bool>("readable");

        const QByteArray a = "{\"Typ\":3,\"TUID\":\"A\"}";
        const QByteArray b = "{\"Typ\":3,\"TUID\":\"B\"}";
        // readable means the whole text was a well-formed array. Entries and skipped counts are
        // still reported when it is not.
        QTest::newRow("empty array") << QByteArray("[]") << QStringList{} << 0 << true;
        QTest::newRow("two objects") << "[" + a + "," + b + "]" << QStringList{"A", "B"} << 0 << true;
        // A UTF-8 byte-order mark and trailing line breaks are accepted.
        QTest::newRow("with byte-order mark") << "\xEF\xBB\xBF[" + a + "]\r\n"
                                              << QStringList{"A"} << 0 << true;
        QTest::newRow("white space and line breaks") << "\r\n [ " + a + " ,\n\t" + b + " ] \r\n"
                                                     << QStringList{"A", "B"} << 0 << true;
        // Five of the seven elements are not objects (1, "x", null, [] and true). Each counts as
        // skipped, and the two objects are read.
        QTest::newRow("non-object elements are skipped")
            << "[1," + a + ",\"x\",null,[]," + b + ",true]" << QStringList{"A", "B"} << 5 << true;
        QTest::newRow("not JSON") << QByteArray("Hallo Welt") << QStringList{} << 0 << false;
        QTest::newRow("empty text") << QByteArray() << QStringList{} << 0 << false;
        QTest::newRow("object at the top") << a << QStringList{} << 0 << false;
        QTest::newRow("number at the top") << QByteArray("42") << QStringList{} << 0 << false;
        // Reading stops at the cut: the entries before it are kept, and the cut object counts as
        // skipped.
        QTest::newRow("cut off inside the second object")
            << "[" + a + "," + b.left(10) << QStringList{"A"} << 1 << false;
        // A cut right after a complete element skips nothing but still makes the text unreadable.
        QTest::newRow("cut off after a comma")
            << "[" + a + "," + b + "," << QStringList{"A", "B"} << 0 << false;
        QTest::newRow("cut off inside a string")
            << "[" + a + ",{\"TUID\":\"B" << QStringList{"A"} << 1 << false;
        // A broken element is skipped and reading resumes with the next one. The comma and bracket
        // inside "a,]b" belong to the string and do not end the element.
        QTest::newRow("broken element in the middle")
            << "[" + a + ",{\"Typ\":},{\"TUID\":\"a,]b\"}," + b + "]" << QStringList{"A", "a,]b", "B"} << 1
            << false;
        // Trailing garbage keeps the entries already read but makes the text unreadable.
        QTest::newRow("garbage after the array") << "[" + a + "]xyz" << QStringList{"A"} << 0 << false;
        // Each invalid UTF-8 byte becomes U+FFFD and the entry is kept, but the text is marked
        // unreadable.
        QTest::newRow("bad UTF-8 replaced")
            << "[" + a + ",{\"Typ\":4,\"TUID\":\"X\xFF\xFEY\",\"STException\":\"\xC3\"}," + b + "]"
            << QStringList{"A", QStringLiteral("X\uFFFD\uFFFDY"), "B"} << 0 << false;
        // Writers that copy texts unchanged leave control characters raw in strings.
        QTest::newRow("raw tab and line break in strings")
            << "[" + a + ",{\"Typ\":4,\"STException\":\"1.1.2020\t2.1.2020\r\n\",\"TUID\":\"C\tD\"}," + b +
                   "]"
            << QStringList{"A", "C\tD", "B"} << 0 << true;
        // A raw tab alone is accepted, so in these combinations the cut or the bad byte is what
        // makes the text unreadable.
        QTest::newRow("raw tab and cut off")
            << "[" + a + ",{\"TUID\":\"\t\"}," + b.left(5) << QStringList{"A", "\t"} << 1 << false;
        QTest::newRow("raw tab and bad UTF-8") << "[{\"TUID\":\"\t\xFF\"}," + b + "]"
                                               << QStringList{QStringLiteral("\t\uFFFD"), "B"} << 0 << false;
        QTest::newRow("bad UTF-8 and cut off") << "[" + a + ",{\"TUID\":\"\xFF\"}," + b.left(5)
                                               << QStringList{"A", QStringLiteral("\uFFFD")} << 1 << false;
    }

    void parseArray()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, identities);
        QFETCH(int, skipped);
        QFETCH(bool, readable);
        const ParseResult result = TerminParser::parseArray(text);
        QStringList got;
        for (const TerminPtr& t : result.termine)
            got << t->TUID;
        QCOMPARE(got, identities);
        QCOMPARE(result.skippedElements, skipped);
        QCOMPARE(result.readable, readable);
        // A problem text is present exactly when the result is not complete.
        QCOMPARE(result.problem.isEmpty(), result.complete());
    }

    // Numbers of a clean store are read from their text; every form must give the
    // correctly rounded double that strtod gives.
    void realsAreReadExactly_data()
    {
        // Datum and TS get the same text, so one row checks both members. -0.0 checks that the
        // sign is kept.
        QTest::addColumn<QByteArray>("zahl");
        QTest::newRow("date with half a day") << QByteArray("45000.5");
        QTest::newRow("negative fraction") << QByteArray("-0.25");
        QTest::newRow("one tenth") << QByteArray("0.1");
        QTest::newRow("15 digits") << QByteArray("45123.6543217593");
        QTest::newRow("16 digits") << QByteArray("45123.65432175931");
        QTest::newRow("leading zeros of a fraction") << QByteArray("0.000012");
        QTest::newRow("exponent") << QByteArray("1E-6");
        QTest::newRow("exponent with fraction") << QByteArray("-2.5e+7");
        QTest::newRow("integer") << QByteArray("123456789012345");
        QTest::newRow("negative zero fraction") << QByteArray("-0.0");
        QTest::newRow("15 digits, most of them fraction") << QByteArray("0.12345678901234");
        QTest::newRow("largest 15 digits") << QByteArray("99999.9999999999");
        QTest::newRow("negative 15 digits") << QByteArray("-12345.6789012345");
    }

    // The store's own form (no white space) is read by a reader of its own, anything
    // else by the general parser; both must read every object alike.
    void compactAndSpacedFormsReadAlike_data()
    {
        // Each row is read twice: once as written, and once with a space after each comma before a
        // quote and with white space around the array.
        QTest::addColumn<QByteArray>("objekt");
        QTest::newRow("as written") << QByteArray(
            "{\"Typ\":4,\"Datum\":42419,\"DatumEnde\":43696,\"STconfi\":3004,"
            "\"STconfiN\":3,\"STException\":\"-2016.02.26\",\"checkable\":1,"
            "\"Termin\":\"41004200\",\"TUID\":\"aicuaCzR\",\"TS\":46537."
            "4203784491,\"Rev\":12149,\"k\":1}");
        QTest::newRow("task with list")
            << QByteArray("{\"Typ\":10,\"Datum\":46308,\"checked\":0,\"checkable\":1,"
                          "\"Termin\":\"4D00\",\"Liste\":\"4500\",\"TUID\":\"CJ\"}");
        QTest::newRow("unknown members")
            << QByteArray("{\"Typ\":0,\"neu\":-1.5e3,\"auch\":\"x\",\"TUID\":\"U\"}");
        // Whichever of two equal members wins, both readers must pick the same one.
        QTest::newRow("repeated member") << QByteArray("{\"Typ\":0,\"Rev\":1,\"Rev\":2}");
        QTest::newRow("literals in number members")
            << QByteArray("{\"Typ\":true,\"checked\":true,\"k\":null,\"del\":false}");
        QTest::newRow("text in a number member") << QByteArray("{\"Typ\":\"4\",\"Rev\":\"x\"}");
        QTest::newRow("number in a text member") << QByteArray("{\"Termin\":41,\"TUID\":7}");
        QTest::newRow("reals in integer members")
            << QByteArray("{\"Typ\":2.9,\"Rev\":-3.5,\"DatumEnde\":7.9}");
        QTest::newRow("nested unknown member") << QByteArray("{\"x\":{\"y\":[1,2]},\"TUID\":\"N\"}");
        QTest::newRow("escaped text") << QByteArray("{\"TUID\":\"a\\\"b\",\"Termin\":\"4\\u0031\"}");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("long integer") << QByteArray("{\"Rev\":1234567890123456789,\"TS\":-0}");
        // Names that share a prefix with known keys must not be taken for those keys.
        QTest::newRow("keys that begin like known ones")
            << QByteArray("{\"Typen\":5,\"TSx\":1,\"Termine\":\"41\",\"kk\":3,\"STconfiNo\":2,"
                          "\"checkedX\":1,\"Dat\":7,\"Typ\":4,\"TUID\":\"P\"}");
    }

    // A reader given the text's length must not take anything from behind it, even
    // where the bytes there would complete the text.
    void nothingIsReadBehindTheText_data()
    {
        // Each cut ends the text partway. The bytes behind it are the rest of the real array, so a
        // reader that looked past the end would find a valid completion.
        const QByteArray full = "[{\"TUID\":\"A\"},{\"Typ\":4,\"Rev\":1234,\"checked\":true,\"TUID\":\"B\"}]";
        QTest::addColumn<QByteArray>("full");
        QTest::addColumn<int>("cut");
        QTest::newRow("inside a key") << full << int(full.indexOf("Typ") + 2);
        QTest::newRow("before a key's closing quote") << full << int(full.indexOf("Typ") + 3);
        QTest::newRow("before the colon") << full << int(full.indexOf("Typ") + 4);
        QTest::newRow("inside a number") << full << int(full.indexOf("1234") + 2);
        QTest::newRow("inside a literal") << full << int(full.indexOf("true") + 2);
        QTest::newRow("inside a text") << full << int(full.indexOf("\"B") + 1);
        QTest::newRow("before the last bracket") << full << int(full.size() - 1);
    }

    void nothingIsReadBehindTheText()
    {
        QFETCH(QByteArray, full);
        QFETCH(int, cut);
        // The zero bytes after the full text supply the padding the padded reader needs, while the
        // view itself ends at cut.
        const QByteArray buffer = full + QByteArray(TerminParser::kPadding, '\0');
        TerminParser parser;
        const ParseResult behind = parser.parsePadded(QByteArrayView(buffer.constData(), cut));
        // A copy holding only the cut bytes gives the expected result of the padded read.
        const ParseResult alone = TerminParser::parseArray(full.left(cut));
        QVERIFY(!behind.complete());
        QCOMPARE(behind.termine.size(), alone.termine.size());
        QCOMPARE(behind.skippedElements, alone.skippedElements);
        QCOMPARE(behind.readable, alone.readable);
        for (int i = 0; i < alone.termine.size(); ++i)
            QCOMPARE(describe(*behind.termine[i]), describe(*alone.termine[i]));
    }

    // The texts of many entries are read into shared storage: changing one entry's
    // texts or freeing the others leaves every text as it was read.
    void textsOfLoadedEntriesAreIndependent()
    {
        TerminListe written;
        // Even i makes a task with a list and odd i an appointment; every third entry also gets
        // Links.
        for (int i = 0; i < 200; ++i) {
            TerminPtr t = entry(i % 2 ? TerminTyp::Termin : TerminTyp::Aufgabe, 45000 + i,
                                QStringLiteral("Eintrag %1 für Müller").arg(i));
            t->TUID = QStringLiteral("id%1").arg(i);
            t->Links = i % 3 ? QString() : QStringLiteral("/home/anna/Übersicht %1.pdf").arg(i);
            t->Liste = i % 2 ? QString() : QStringLiteral("Äpfel");
            written.append(t);
        }
        ParseResult result = TerminParser::parseArray(TermineToJSONArray(written));
        QVERIFY(result.complete());
        QCOMPARE(result.termine.size(), written.size());
        // Entries 0, 3, 6 and so on change all four texts in place. fill keeps a Liste's length,
        // so an empty Liste stays empty.
        for (int i = 0; i < written.size(); i += 3) {
            TTermin& t = *result.termine[i];
            t.Text.append(QStringLiteral(" und mehr"));
            t.TUID[0] = u'X';
            t.Links.prepend(u'>');
            t.Liste.fill(u'-');
        }
        // Every fourth entry outlives the list and the others.
        TerminListe kept;
        // Copies of entries 0, 4, 8 and so on are taken before the list is cleared, so their texts
        // must survive the others being freed.
        for (int i = 0; i < written.size(); i += 4)
            kept.append(std::make_shared<TTermin>(*result.termine[i]));
        result.termine.clear();
        for (int k = 0; k < kept.size(); ++k) {
            const int i = 4 * k;
            const TTermin& t = *kept[k];
            const TTermin& w = *written[i];
            // Kept entry k is entry 4k, which was changed when 4k is divisible by 3. For k = 3
            // that is entry 12, which changed; for k = 1 it is entry 4, which did not.
            const bool changed = i % 3 == 0;
            QCOMPARE(t.Text, changed ? w.Text + QStringLiteral(" und mehr") : w.Text);
            QCOMPARE(t.TUID, changed ? QStringLiteral("X") + w.TUID.mid(1) : w.TUID);
            QCOMPARE(t.Links, changed ? u'>' + w.Links : w.Links);
            QCOMPARE(t.Liste, changed ? QString(w.Liste.size(), u'-') : w.Liste);
        }
    }

    void compactAndSpacedFormsReadAlike()
    {
        QFETCH(QByteArray, objekt);
        const ParseResult kompakt = TerminParser::parseArray("[" + objekt + "," + objekt + "]");
        QByteArray gespreizt = objekt;
        // This adds white space, so the array is no longer in the compact form.
        gespreizt.replace(",\"", ", \"");
        const ParseResult allgemein = TerminParser::parseArray("[ " + gespreizt + ",\n" + gespreizt + " ]");
        QVERIFY(kompakt.complete());
        QVERIFY(allgemein.complete());
        QCOMPARE(kompakt.termine.size(), 2);
        QCOMPARE(allgemein.termine.size(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(describe(*kompakt.termine[i]), describe(*allgemein.termine[i]));
    }

    void realsAreReadExactly()
    {
        QFETCH(QByteArray, zahl);
        const ParseResult r = TerminParser::parseArray("[{\"Datum\":" + zahl + ",\"TS\":" + zahl + "}]");
        QVERIFY(r.complete());
        // strtod gives the correctly rounded value. Comparing with == instead of QCOMPARE, which
        // is fuzzy for doubles, keeps the check bit-exact.
        const double erwartet = std::strtod(zahl.constData(), nullptr);
        QVERIFY2(r.termine[0]->DatumZeit == erwartet,
                 qPrintable(QString::number(r.termine[0]->DatumZeit, 'g', 17)));
        // signbit tells -0.0 from 0.0, which == cannot.
        QCOMPARE(std::signbit(r.termine[0]->Timestamp), std::signbit(erwartet));
    }

    void parserIsReusable()
    {
        TerminParser parser;
        const ParseResult first = parser.parse("[{\"TUID\":\"A\"}]");
        // A broken text between two reads must leave nothing behind that changes the third read.
        const ParseResult broken = parser.parse("[{");
        const ParseResult second = parser.parse("[{\"TUID\":\"B\"},{\"TUID\":\"C\"}]");
        QCOMPARE(first.termine.size(), 1);
        QVERIFY(!broken.readable);
        QCOMPARE(second.termine.size(), 2);
        // Results of earlier parses stay valid after the parser is used again.
        QCOMPARE(first.termine.first()->TUID, QStringLiteral("A"));
        QCOMPARE(second.termine.last()->TUID, QStringLiteral("C"));
        // Loaded entries start from the creation values apart from what the object holds.
        QCOMPARE(second.termine.first()->MTTiefe, -1);
        QCOMPARE(second.termine.first()->TFtiefe, -1);
    }
};

QTEST_GUILESS_MAIN(TestTerminJson)
#include "TestTerminJson.moc"
