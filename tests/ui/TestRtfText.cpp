// Rich text as the previous version's "MeineHilfe.txt" holds it: read into a document,
// written back, read again without losing text or formatting.
#include "ui/common/RtfText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace tirsanel;

namespace {

// The format of the character at `pos` of the document's plain text.
QTextCharFormat formatBei(const QTextDocument& doc, int pos)
{
    // QTextCursor needs a non-const document; the cursor here only reads.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // A cursor's charFormat is the format of the character before its position. So pos + 1 gives
    // the format of the character at pos; for example, pos 0 reads at position 1, which is the
    // first character.
    c.setPosition(pos + 1);
    return c.charFormat();
}

int stelle(const QTextDocument& doc, const QString& wort)
{
    // A missing word gives -1, and formatBei then reads at position 0; the format checks therefore
    // depend on every word being present.
    return static_cast<int>(doc.toPlainText().indexOf(wort));
}

// \cf1 picks the first real entry of the colour table (red 255, 0, 0), and \cf0 returns to the
// automatic colour. The \fs values are half points, so 23 gives 11.5 and 30 gives 15.0. \qc
// centres the second paragraph, and the following \pard resets the alignment.
const char* const kAlteVersion =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fnil\\fcharset0 "
    "Tahoma;}{\\f1\\fnil\\fcharset2 "
    "Symbol;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\r\n"
    "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\f0\\fs23 F\\'fcr \\b wichtige\\b0  "
    "Dinge: \\cf1 rot\\cf0 , \\i schr\\'e4g\\i0 , \\ul unter\\ulnone\\par\r\n"
    "\\qc Mitte \\{mit Klammern\\} und \\\\\\par\r\n"
    "\\pard\\fs30 gro\\'df\\tab Tab\\par\r\n"
    "}\r\n";

} // namespace

class TestRtfText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recognisesRtf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rtf");
        QTest::newRow("rich edit") << QString::fromLatin1(kAlteVersion) << true;
        QTest::newRow("after a line break") << QStringLiteral("\r\n{\\rtf1 x}") << true;
        QTest::newRow("plain notes") << QStringLiteral("Diese Seite ist für Ihre Notizen") << false;
        // "{\rtf1" in the middle of ordinary text does not count; a leading line break before it
        // does.
        QTest::newRow("plain text about RTF") << QStringLiteral("Ein {\\rtf1} steht hier im Text") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void recognisesRtf()
    {
        QFETCH(QString, text);
        QTEST(RtfText::isRtf(text), "rtf");
    }

    void readsWhatThePreviousVersionWrote()
    {
        QTextDocument doc;
        RtfText::read(QString::fromLatin1(kAlteVersion), doc);
        // Each \par becomes a newline (the last one included) and \tab a tab. The escaped braces
        // and the escaped backslash become literal characters.
        QCOMPARE(doc.toPlainText(), QStringLiteral("Für wichtige Dinge: rot, schräg, unter\n"
                                                   "Mitte {mit Klammern} und \\\n"
                                                   "groß\tTab\n"));
        QCOMPARE(formatBei(doc, stelle(doc, "wichtige")).fontWeight(), int(QFont::Bold));
        QCOMPARE(formatBei(doc, stelle(doc, "Dinge")).fontWeight(), int(QFont::Normal));
        QCOMPARE(formatBei(doc, stelle(doc, "rot")).foreground().color(), QColor(255, 0, 0));
        // After \cf0 the text must carry no foreground property at all, rather than an explicit
        // black.
        QVERIFY(!formatBei(doc, stelle(doc, ", schr")).hasProperty(QTextFormat::ForegroundBrush));
        QVERIFY(formatBei(doc, stelle(doc, "schräg")).fontItalic());
        QVERIFY(formatBei(doc, stelle(doc, "unter")).fontUnderline());
        QCOMPARE(formatBei(doc, stelle(doc, "Für")).fontPointSize(), 11.5);
        QCOMPARE(formatBei(doc, stelle(doc, "groß")).fontPointSize(), 15.0);
        QCOMPARE(formatBei(doc, stelle(doc, "Für")).fontFamilies().toStringList(), QStringList{"Tahoma"});
        // Masking with AlignHorizontal_Mask ignores any vertical alignment flags. Block 1 is the
        // \qc paragraph, and block 2 shows that \pard reset it to left.
        QCOMPARE(doc.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        QCOMPARE(doc.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignLeft);
    }

    void readsUnicodeAndSkipsWhatIsNoText_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("\\u with its stand-in")
            << QStringLiteral("{\\rtf1\\uc1 \\u937?\\u8364?!}") << QStringLiteral("Ω€!");
        QTest::newRow("\\u with two stand-ins")
            << QStringLiteral("{\\rtf1\\uc2 a\\u937\\'3f\\'3fb}") << QStringLiteral("aΩb");
        QTest::newRow("negative \\u") << QStringLiteral("{\\rtf1 \\u-3913?}") << QString(QChar(0xF0B7));
        // Picture data and unknown \* destinations are dropped as whole groups; \pntext is kept as
        // visible text.
        QTest::newRow("picture skipped")
            << QStringLiteral("{\\rtf1 a{\\pict\\wmetafile8 0123abcd}b}") << QStringLiteral("ab");
        QTest::newRow("unknown destination skipped")
            << QStringLiteral("{\\rtf1 a{\\*\\unbekannt text}b}") << QStringLiteral("ab");
        QTest::newRow("bullet text kept")
            << QStringLiteral("{\\rtf1{\\pntext\\'b7\\tab}Punkt}") << QStringLiteral("·\tPunkt");
        QTest::newRow("line break in the source is no text")
            << QStringLiteral("{\\rtf1 ein\r\nWort}") << QStringLiteral("einWort");
        // A missing closing brace still yields the text read so far.
        QTest::newRow("missing closing brace")
            << QStringLiteral("{\\rtf1 abgeschnitten") << QStringLiteral("abgeschnitten");
        QTest::newRow("\\line") << QStringLiteral("{\\rtf1 a\\line b}") << QStringLiteral("a\nb");
    }
    void readsUnicodeAndSkipsWhatIsNoText()
    {
        QFETCH(QString, rtf);
        // Each row reads into a fresh document and checks only the plain text.
        QTextDocument doc;
        RtfText::read(rtf, doc);
        QTEST(doc.toPlainText(), "text");
    }

    // Whatever the editor holds comes back the same after writing and reading.
    void roundTrip()
    {
        QTextDocument doc;
        RtfText::read(QString::fromLatin1(kAlteVersion), doc);
        QTextCursor c(&doc);
        c.movePosition(QTextCursor::End);
        // Background colour and strike-out do not occur in the source text, so writing must add
        // them for the check after re-reading.
        QTextCharFormat gruen;
        gruen.setForeground(QColor(0, 128, 0));
        gruen.setBackground(QColor(255, 255, 0));
        gruen.setFontStrikeOut(true);
        c.insertText(QStringLiteral("Ω und € und \"Zitat\""), gruen);

        const QString rtf = RtfText::write(doc);
        QVERIFY(RtfText::isRtf(rtf));
        // Every character must be below 128, so all other characters must be escaped.
        for (QChar ch : rtf)
            QVERIFY2(ch.unicode() < 128, "RTF is 7-bit text");
        // The umlaut in "Für" is written as a \' hex escape, the same form the source text uses.
        QVERIFY(rtf.contains(QStringLiteral("F\\'fcr")));

        QTextDocument wieder;
        RtfText::read(rtf, wieder);
        QCOMPARE(wieder.toPlainText(), doc.toPlainText());
        // Compares the formats word by word between the edited document and the one read back, so
        // a lost bold, colour or size shows which word it affected.
        for (const char* wort :
             {"Für", "wichtige", "Dinge", "rot", "schräg", "unter", "Mitte", "groß", "Ω"}) {
            const QTextCharFormat a = formatBei(doc, stelle(doc, QString::fromUtf8(wort)));
            const QTextCharFormat b = formatBei(wieder, stelle(wieder, QString::fromUtf8(wort)));
            QVERIFY2(a.fontWeight() == b.fontWeight(), wort);
            QVERIFY2(a.fontItalic() == b.fontItalic(), wort);
            QVERIFY2(a.fontUnderline() == b.fontUnderline(), wort);
            QVERIFY2(a.fontStrikeOut() == b.fontStrikeOut(), wort);
            QVERIFY2(a.foreground().color() == b.foreground().color(), wort);
            QVERIFY2(a.fontPointSize() == b.fontPointSize(), wort);
        }
        // Only the appended text has a background, so only Ω is checked for it.
        QCOMPARE(formatBei(wieder, stelle(wieder, "Ω")).background().color(), QColor(255, 255, 0));
        QCOMPARE(wieder.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
    }
};

QTEST_MAIN(TestRtfText)
#include "TestRtfText.moc"
