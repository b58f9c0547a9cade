/*
 * Checks the password protection of texts against one fixed answer and against a counter-mode
 * cipher built here from OpenSSL calls. In every case tested, a protected text is 8 salt units,
 * then 16 counter units each holding one byte, then one cipher unit per plain unit, so its length
 * is 24 plus the plain length. The data rows walk the counter through carries and a full wrap. The
 * round trips cover empty, surrogate and long texts. The remaining cases pin short inputs, the
 * password digits and how counter units are read.
 */
#include "model/HexString.h"
#include "model/KCrypt.h"

#include <QTest>
#include <memory>
#include <openssl/evp.h>
#include <openssl/sha.h>

using namespace tirsanel;

namespace {

// Each value is cut to its low 8 bits by the char cast, so 0xFF becomes the byte 0xFF.
QByteArray counterOf(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

// Gives the bytes 0 to 15. The last byte is far from a carry, so the counter never carries within
// a text.
QByteArray counting()
{
    QByteArray out;
    for (int i = 0; i < 16; ++i)
        out.append(static_cast<char>(i));
    return out;
}

// Each UTF-16 code unit is written low byte first, so € (0x20AC) gives AC 20. QString iterates
// code units, so a surrogate pair gives two units here.
QByteArray utf16le(const QString& s)
{
    QByteArray out;
    for (QChar c : s) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

// Counter mode done by hand, one AES block at a time, with the counter carried
// from the last byte towards the first.
QByteArray referenceCtr(const QString& salt, const QString& password, QByteArray counter,
                        const QByteArray& data)
{
    // The key is the SHA-256 digest of salt followed by password, both as UTF-16LE bytes. AES-256
    // in ECB mode then turns each 16-byte counter block into 16 bytes of key stream.
    unsigned char key[SHA256_DIGEST_LENGTH];
    const QByteArray material = utf16le(salt + password);
    SHA256(reinterpret_cast<const unsigned char*>(material.constData()), material.size(), key);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key, nullptr);
    // Padding is off because only the raw output of each block is wanted as key stream.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    QByteArray out = data;
    for (qsizetype pos = 0; pos < data.size(); pos += 16) {
        unsigned char stream[16];
        int len = 0;
        EVP_EncryptUpdate(ctx.get(), stream, &len,
                          reinterpret_cast<const unsigned char*>(counter.constData()), 16);
        // The last block may be short. For 17 units (34 bytes), the third pass XORs only bytes 32
        // and 33.
        for (qsizetype i = pos; i < std::min<qsizetype>(pos + 16, data.size()); ++i)
            out[i] = static_cast<char>(out[i] ^ stream[i - pos]);
        // Adds one to the counter as a big-endian number. Byte 15 is raised first, and a byte that
        // wraps to 0 passes the carry on, so ...01 FF becomes ...02 00.
        for (int i = 15; i >= 0; --i) {
            counter[i] = static_cast<char>(static_cast<unsigned char>(counter[i]) + 1);
            if (counter[i] != 0)
                break;
        }
    }
    return out;
}

} // namespace

class TestKCrypt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownAnswer()
    {
        // Salt and counter are fixed, so the result is the same on every run and can be compared
        // as hex.
        const QString protectedText = KEncrypt(QStringLiteral("20:00 Party äöü €"), QStringLiteral("geheim"),
                                               QStringLiteral("abcdEFG1"), counting());
        QCOMPARE(
            StrToHexString(protectedText),
            QStringLiteral("6100620063006400450046004700310000000100020003000400050006000700080009000A000B00"
                           "0C000D000E000F00059318A17620903DDE60227095FB9955224CC3AD885379BFA6C0CB380EB1C7"
                           "8DC81B"));
        // Only the password is passed, since salt and counter travel in the first 24 units.
        QCOMPARE(KDecrypt(protectedText, QStringLiteral("geheim")), QStringLiteral("20:00 Party äöü €"));
    }

    void passwordHash()
    {
        // Pins the exact digits for one input. The loop then bounds only the length and the
        // character class, for empty, non-Latin-1 and near-identical input.
        QCOMPARE(getspecialHashofPassword(QStringLiteral("geheimABCDEF12")),
                 QStringLiteral("27441532281037832248"));
        // Same inputs, same digits: the service compares them.
        QCOMPARE(getspecialHashofPassword(QStringLiteral("x")),
                 getspecialHashofPassword(QStringLiteral("x")));
        for (const QString& input : {QString(), QStringLiteral("ä€"), QStringLiteral("geheimABCDEF13")}) {
            const QString digits = getspecialHashofPassword(input);
            QVERIFY2(digits.size() >= 8 && digits.size() <= 24, qPrintable(digits));
            for (QChar c : digits)
                QVERIFY(c.isDigit());
        }
    }

    // The counter block is one 128-bit big-endian number: carries run from the last
    // byte towards the first, and all-ones wraps to zero.
    void counterCarry_data()
    {
        // Forty units are 80 bytes, or five blocks, so each counter below is stepped four times
        // within one text. ...01 FE goes to 01 FF and then 02 00. 41 FF FF FE reaches 42 00 00 00
        // on its second step. 7F FF... reaches 80 00... on its first step, and all FF becomes all
        // zero.
        QTest::addColumn<QByteArray>("counter");
        QTest::addColumn<QString>("text");
        const QString fortyUnits = QStringLiteral("Vierzig Zeichen: äöüß € und noch etwas T");
        QTest::newRow("counting") << counting() << fortyUnits;
        QTest::newRow("carry 15 to 14")
            << counterOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xFE}) << fortyUnits;
        QTest::newRow("carry over three bytes")
            << counterOf({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0x41, 0xFF, 0xFF, 0xFE}) << fortyUnits;
        QTest::newRow("carry into byte 0") << counterOf({0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})
                                           << fortyUnits;
        QTest::newRow("all ones wraps to zero") << QByteArray(16, '\xFF') << fortyUnits;
        // Seventeen units are 34 bytes: two full blocks and a 2-byte tail.
        QTest::newRow("17 units: two blocks and 2 bytes")
            << counting() << QStringLiteral("siebzehn Zeichen!");
        // A single unit uses only 2 bytes of the first key-stream block.
        QTest::newRow("one unit") << QByteArray(16, '\xFF') << QStringLiteral("€");
    }

    void counterCarry()
    {
        QFETCH(QByteArray, counter);
        QFETCH(QString, text);
        const QString salt = QStringLiteral("Zz09aB7q");
        const QString password = QStringLiteral("Pässwort");
        const QString result = KEncrypt(text, password, salt, counter);
        QCOMPARE(result.size(), 24 + text.size());
        QCOMPARE(result.first(8), salt);
        // Each counter unit holds one counter byte read as unsigned, so 0xFF shows as 255, not as
        // a negative value.
        for (int i = 0; i < 16; ++i)
            QCOMPARE(result.at(8 + i).unicode(), static_cast<unsigned char>(counter[i]));
        // Turned back into bytes, the cipher part must equal the hand-built counter mode for the
        // same salt, password and starting counter.
        QCOMPARE(utf16le(result.sliced(24)), referenceCtr(salt, password, counter, utf16le(text)));
        QCOMPARE(KDecrypt(result, password), text);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << QStringLiteral("Zahnarzt");
        QTest::newRow("umlauts and euro") << QStringLiteral("Grüße € ß");
        QTest::newRow("surrogate pair") << QStringLiteral("Geburtstag 🎂");
        QTest::newRow("control and zero") << QString(QStringLiteral("a\r\nb")) + QChar(0) + QChar(0xFFFF);
        QTest::newRow("long") << QString(1000, QChar(u'x'));
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        const QString password = QStringLiteral("geheim");
        // The form without salt and counter draws both itself; value() reads its result.
        const QString first = KEncrypt(text, password).value();
        const QString second = KEncrypt(text, password).value();
        QCOMPARE(first.size(), 24 + text.size());
        // Fresh salt and counter on every call.
        QVERIFY(first != second);
        QCOMPARE(KDecrypt(first, password), text);
        // The hex encoding and decoding must keep every unit, including counter units up to 255
        // and text units such as 0xFFFF.
        QCOMPARE(KDecrypt(HexStringToStr(StrToHexString(first)), password), text);
        // Salt from the identity alphabet, counter bytes as 0..255.
        static const QString alphabet =
            QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        for (int i = 0; i < 8; ++i)
            QVERIFY(alphabet.contains(first.at(i)));
        for (int i = 8; i < 24; ++i)
            QVERIFY(first.at(i).unicode() <= 255);
        // Empty text is skipped, because it decrypts to empty whatever the password.
        if (!text.isEmpty()) {
            const QString wrong = KDecrypt(first, QStringLiteral("falsch"));
            // A wrong password still gives one unit per cipher unit; only the content differs.
            QCOMPARE(wrong.size(), text.size());
            QVERIFY(wrong != text);
        }
    }

    void shortInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Below 24 units there is no room for salt and counter, so the fixed error text comes
        // back. Exactly 24 units is an empty cipher part and gives an empty string, even when the
        // units are above 255.
        QTest::newRow("empty") << QString() << QStringLiteral("decrypt error");
        QTest::newRow("23 units") << QString(23, QChar(u'a')) << QStringLiteral("decrypt error");
        QTest::newRow("24 units") << QString(24, QChar(u'a')) << QString();
        QTest::newRow("24 units beyond 255") << QString(24, QChar(0x4242)) << QString();
    }

    void shortInput()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(KDecrypt(input, QStringLiteral("geheim")), expected);
    }

    // Counter code units above 255 count modulo 256.
    void counterUnitsTakenModulo256()
    {
        const QString text = QStringLiteral("Termin");
        QString protectedText = KEncrypt(text, QStringLiteral("pw"), QStringLiteral("abcdEFG1"), counting());
        for (int i = 8; i < 24; ++i)
            protectedText[i] = QChar(static_cast<char16_t>(protectedText.at(i).unicode() | 0x1200));
        QCOMPARE(KDecrypt(protectedText, QStringLiteral("pw")), text);
    }
};

QTEST_GUILESS_MAIN(TestKCrypt)
#include "TestKCrypt.moc"
