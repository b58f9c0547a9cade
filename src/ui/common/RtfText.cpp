/*
 * Converts between RTF text and a QTextDocument. Reader makes one pass over the string: '{' pushes
 * the whole GroupState, '}' pops it, and control words go through apply to change it. Plain
 * characters collect in m_pending until a format change, paragraph or group end inserts them with
 * the format then current. The font and colour tables fill lookups used by later \f, \cf and
 * \highlight words, so they only affect words read after them. Writer walks blocks and fragments,
 * writes each fragment's full format after \plain, and builds the header last, since the body
 * fills its font and colour lists.
 */
#include "RtfText.h"

#include "storage/Cp1252.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <optional>

namespace tirsanel {

namespace {

// Destinations whose content is no text of the document.
bool isSkippedDestination(const QString& word)
{
    // Checked only for the first control word of a group; apply turns fonttbl and colortbl into
    // table modes and skips the group of any other name.
    static const QStringList skipped{QStringLiteral("fonttbl"),
                                     QStringLiteral("colortbl"),
                                     QStringLiteral("stylesheet"),
                                     QStringLiteral("info"),
                                     QStringLiteral("pict"),
                                     QStringLiteral("object"),
                                     QStringLiteral("header"),
                                     QStringLiteral("footer"),
                                     QStringLiteral("headerl"),
                                     QStringLiteral("headerr"),
                                     QStringLiteral("footerl"),
                                     QStringLiteral("footerr"),
                                     QStringLiteral("footnote"),
                                     QStringLiteral("field"),
                                     QStringLiteral("fldinst"),
                                     QStringLiteral("listtable"),
                                     QStringLiteral("listoverridetable"),
                                     QStringLiteral("rsidtbl"),
                                     QStringLiteral("generator"),
                                     QStringLiteral("themedata"),
                                     QStringLiteral("latentstyles"),
                                     QStringLiteral("pn"),
                                     QStringLiteral("xmlnstbl"),
                                     QStringLiteral("datastore")};
    return skipped.contains(word);
}

struct GroupState
{
    QTextCharFormat format;
    Qt::Alignment alignment = Qt::AlignLeft;
    int unicodeSkip = 1;
    bool skip = false;
    bool fontTable = false;
    bool colourTable = false;
};

class Reader
{
public:
    // The document is emptied first; the char format of a cursor on the empty document is the base
    // that \plain goes back to.
    Reader(const QString& rtf, QTextDocument& document) : m_text(rtf), m_cursor(&document)
    {
        document.clear();
        m_cursor = QTextCursor(&document);
        m_baseFormat = m_cursor.charFormat();
    }

    void run()
    {
        m_state.format = m_baseFormat;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c == u'{') {
                m_stack.append(m_state);
                // Lets apply know that the next control word opens this group.
                m_groupStart = true;
                continue;
            }
            if (c == u'}') {
                endGroup();
                continue;
            }
            if (c == u'\\') {
                controlWord();
                m_groupStart = false;
                continue;
            }
            m_groupStart = false;
            // Bare line breaks in RTF are not text; paragraphs come from \par or an escaped line
            // break.
            if (c == u'\r' || c == u'\n')
                continue;
            character(c);
        }
        // Text still pending, also when braces were left open, is inserted before the end.
        flushText();
        // The last paragraph gets its alignment even when no \par closed it.
        applyAlignment();
    }

private:
    void endGroup()
    {
        flushText();
        // A font entry whose name was not ended by ';' is stored when its group closes.
        if (m_state.fontTable && !m_fontName.isEmpty())
            storeFontName();
        // A '}' without a matching '{' only flushes; the state stays as it is.
        if (m_stack.isEmpty())
            return;
        m_state = m_stack.takeLast();
        m_groupStart = false;
    }

    void character(QChar c)
    {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        if (m_state.skip)
            return;
        if (m_state.fontTable) {
            // A name runs up to ';', which stores it under the last \f number.
            if (c == u';')
                storeFontName();
            else
                m_fontName += c;
            return;
        }
        if (m_state.colourTable) {
            if (c == u';') {
                // A bare ';', such as the first entry of the table, makes an invalid colour, which
                // setColour treats as the automatic colour.
                m_colours.append(m_colourSet ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colourSet = false;
            }
            return;
        }
        m_pending += c;
    }

    void storeFontName()
    {
        // A repeated number replaces the earlier name; trimming drops blanks and line breaks
        // around the name.
        m_fonts.insert(m_fontNumber, m_fontName.trimmed());
        m_fontName.clear();
    }

    void controlWord()
    {
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text.at(m_pos);
        if (!c.isLetter()) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        QString word;
        while (m_pos < m_text.size() && m_text.at(m_pos).isLetter() && m_text.at(m_pos).unicode() < 128)
            word += m_text.at(m_pos++);
        std::optional<int> parameter;
        const qsizetype start = m_pos;
        // The parameter is an optional '-' and digits: \fs24 gives 24, \b0 gives 0.
        if (m_pos < m_text.size() && (m_text.at(m_pos) == u'-' || m_text.at(m_pos).isDigit())) {
            ++m_pos;
            while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                ++m_pos;
            parameter = m_text.mid(start, m_pos - start).toInt();
        }
        // One blank ends the control word and belongs to it.
        if (m_pos < m_text.size() && m_text.at(m_pos) == u' ')
            ++m_pos;
        apply(word, parameter);
    }

    void controlSymbol(QChar c)
    {
        switch (c.unicode()) {
        case '\'': {
            // Two hex digits give one Windows-1252 byte, decoded to a single character that then
            // goes through character like any other.
            const int byte = m_text.mid(m_pos, 2).toInt(nullptr, 16);
            m_pos += 2;
            const char b = static_cast<char>(byte);
            const QString decoded = Cp1252::decode(QByteArrayView(&b, 1));
            if (!decoded.isEmpty())
                character(decoded.at(0));
            return;
        }
        case '*':
            // An optional destination this reader does not know: skipped with its group.
            m_state.skip = true;
            return;
        // \~ is a non-breaking space and \_ a non-breaking hyphen.
        case '~':
            character(QChar(0x00A0));
            return;
        case '_':
            character(QChar(0x2011));
            return;
        case '-':
            return; // optional hyphen
        // A backslash before a line break ends a paragraph, like \par.
        case '\r':
        case '\n':
            paragraph();
            return;
        default:
            character(c); // \\, \{, \}
        }
    }

    void apply(const QString& word, std::optional<int> parameter)
    {
        // A word without parameter counts as 1, so \b alone turns bold on.
        const int n = parameter.value_or(1);
        // Example: in {\fonttbl{\f0 Arial;}} the first word sets font-table mode; the inner group
        // inherits it, and the outer '}' ends it.
        if (m_groupStart && isSkippedDestination(word)) {
            flushText();
            if (word == QLatin1String("fonttbl"))
                m_state.fontTable = true;
            else if (word == QLatin1String("colortbl"))
                m_state.colourTable = true;
            else
                m_state.skip = true;
            m_groupStart = false;
            return;
        }
        // In the font table only \f counts: it sets the number the next name is stored under.
        if (m_state.fontTable) {
            if (word == QLatin1String("f"))
                m_fontNumber = n;
            return;
        }
        if (m_state.colourTable) {
            // Any word in an entry makes it a real colour, so \red0\green0\blue0; gives black
            // rather than the automatic colour.
            m_colourSet = true;
            if (word == QLatin1String("red"))
                m_red = n;
            else if (word == QLatin1String("green"))
                m_green = n;
            else if (word == QLatin1String("blue"))
                m_blue = n;
            return;
        }
        if (word == QLatin1String("u")) {
            character(QChar(static_cast<char16_t>(n < 0 ? n + 65536 : n)));
            m_pendingSkip = m_state.unicodeSkip;
            return;
        }
        if (word == QLatin1String("uc")) {
            m_state.unicodeSkip = n;
            return;
        }
        if (m_state.skip)
            return;
        if (word == QLatin1String("par")) {
            paragraph();
        } else if (word == QLatin1String("line")) {
            character(QChar::LineSeparator);
        } else if (word == QLatin1String("tab")) {
            character(u'\t');
        } else if (word == QLatin1String("pard")) {
            // \pard resets only the alignment; the character format stays.
            m_state.alignment = Qt::AlignLeft;
        } else if (word == QLatin1String("ql")) {
            m_state.alignment = Qt::AlignLeft;
        } else if (word == QLatin1String("qr")) {
            m_state.alignment = Qt::AlignRight;
        } else if (word == QLatin1String("qc")) {
            m_state.alignment = Qt::AlignHCenter;
        } else if (word == QLatin1String("qj")) {
            m_state.alignment = Qt::AlignJustify;
        } else {
            characterFormat(word, parameter, n);
        }
    }

    void characterFormat(const QString& word, std::optional<int> parameter, int n)
    {
        QTextCharFormat& f = m_state.format;
        // \b and \b1 turn on, \b0 turns off.
        const bool on = !parameter || *parameter != 0;
        if (word == QLatin1String("plain")) {
            flushText();
            f = m_baseFormat;
            return;
        }
        // Pending text is inserted first, so it keeps the format it was written under; this
        // happens for unknown words too.
        flushText();
        if (word == QLatin1String("b"))
            f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        else if (word == QLatin1String("i"))
            f.setFontItalic(on);
        else if (word == QLatin1String("ul"))
            f.setFontUnderline(on);
        else if (word == QLatin1String("ulnone"))
            f.setFontUnderline(false);
        else if (word == QLatin1String("strike"))
            f.setFontStrikeOut(on);
        else if (word == QLatin1String("fs") && n > 0)
            f.setFontPointSize(n / 2.0);
        else if (word == QLatin1String("f") && m_fonts.contains(n))
            f.setFontFamilies({m_fonts.value(n)});
        else if (word == QLatin1String("cf"))
            setColour(f, n, false);
        else if (word == QLatin1String("highlight") || word == QLatin1String("cb"))
            setColour(f, n, true);
    }

    void setColour(QTextCharFormat& f, int index, bool background)
    {
        // Entry 0 and numbers beyond the table give the automatic colour: with
        // ;\red255\green0\blue0; in the table, \cf1 sets that colour and \cf0 clears the
        // foreground.
        const QColor c = index > 0 && index < m_colours.size() ? m_colours.at(index) : QColor();
        if (background) {
            if (c.isValid())
                f.setBackground(c);
            else
                f.clearBackground();
        } else {
            if (c.isValid())
                f.setForeground(c);
            else
                f.clearForeground();
        }
    }

    void flushText()
    {
        if (m_pending.isEmpty())
            return;
        m_cursor.insertText(m_pending, m_state.format);
        m_pending.clear();
    }

    void applyAlignment()
    {
        // Sets the alignment on the block the cursor is in, the paragraph being ended.
        QTextBlockFormat b = m_cursor.blockFormat();
        b.setAlignment(m_state.alignment);
        m_cursor.setBlockFormat(b);
    }

    void paragraph()
    {
        // Reached from an escaped line break; a \par word in a skipped group is already stopped in
        // apply.
        if (m_state.skip)
            return;
        flushText();
        applyAlignment();
        // The paragraph gets the alignment in force at its end, so a \qc still in force at \par
        // centres all of it; the new block starts with a default block format.
        m_cursor.insertBlock(QTextBlockFormat(), m_state.format);
    }

    // Refers to the caller's string, which must outlive the reader.
    const QString& m_text;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;
    QTextCharFormat m_baseFormat;
    GroupState m_state;
    QList<GroupState> m_stack;
    bool m_groupStart = false;
    QString m_pending;
    int m_pendingSkip = 0;
    QHash<int, QString> m_fonts;
    int m_fontNumber = 0;
    QString m_fontName;
    QList<QColor> m_colours;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourSet = false;
};

// --- writing ------------------------------------------------------------------------------

QString escaped(const QString& text)
{
    // Produces 7-bit RTF for one run of text: '{' becomes \{, and a tab becomes \tab with the
    // blank that ends the word.
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += u'\\';
            out += c;
        } else if (u == '\t') {
            out += QStringLiteral("\\tab ");
        } else if (u == QChar::LineSeparator) {
            out += QStringLiteral("\\line ");
        } else if (u == 0x00A0) {
            out += QStringLiteral("\\~");
        } else if (u >= 0x20 && u < 0x80) {
            out += c;
        } else if (u < 0x20 || u == QChar::ObjectReplacementCharacter) {
            // Other control characters and the object replacement character of embedded objects
            // are left out.
            continue;
        } else if (Cp1252::canEncode(QStringView(&c, 1))) {
            const QByteArray b = Cp1252::encode(QStringView(&c, 1));
            // Windows-1252 characters as two lowercase hex digits.
            out += QStringLiteral("\\'%1").arg(static_cast<uchar>(b.at(0)), 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u%1?").arg(static_cast<qint16>(u));
        }
    }
    return out;
}

class Writer
{
public:
    explicit Writer(const QTextDocument& document) : m_document(document)
    {
        // The default font is entry 0, matching \deff0 in the header.
        m_fonts.append(document.defaultFont().family());
    }

    QString run()
    {
        QString body;
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
            // Each paragraph starts from \pard; left alignment adds nothing.
            body += QStringLiteral("\\pard") + alignment(block.blockFormat().alignment());
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.isValid())
                    body += format(fragment.charFormat()) + escaped(fragment.text());
            }
            // \par only between blocks, so reading back adds no empty last paragraph.
            if (block.next().isValid())
                body += QStringLiteral("\\par\n");
        }
        // The header is built after the body because the body's format calls fill m_fonts and
        // m_colours.
        QString head = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
        for (int i = 0; i < m_fonts.size(); ++i)
            head += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(escaped(m_fonts.at(i)));
        // The leading ';' is entry 0, the automatic colour, hence the +1 in colourIndex.
        head += QStringLiteral("}\n{\\colortbl ;");
        for (const QColor& c : std::as_const(m_colours))
            head += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
        head += QStringLiteral("}\n\\uc1");
        return head + body + QStringLiteral("\n}\n");
    }

private:
    static QString alignment(Qt::Alignment a)
    {
        // Centre is tested before justify and right, so a value with several horizontal flags gets
        // the first match.
        if (a & Qt::AlignHCenter)
            return QStringLiteral("\\qc");
        if (a & Qt::AlignJustify)
            return QStringLiteral("\\qj");
        if (a & Qt::AlignRight)
            return QStringLiteral("\\qr");
        return QString();
    }

    int fontIndex(const QString& family)
    {
        // Fonts are matched by exact family name.
        qsizetype i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts.append(family);
            i = m_fonts.size() - 1;
        }
        return static_cast<int>(i);
    }

    int colourIndex(const QColor& c)
    {
        qsizetype i = m_colours.indexOf(c);
        if (i < 0) {
            m_colours.append(c);
            i = m_colours.size() - 1;
        }
        return static_cast<int>(i) + 1; // entry 0 is the automatic colour
    }

    // Every fragment states its whole format, so nothing depends on the one before.
    QString format(const QTextCharFormat& f)
    {
        const QFont font = f.font();
        // Only what the text has of its own; the rest is the editor's font.
        QString s = QStringLiteral("\\plain");
        const QStringList familien = f.fontFamilies().toStringList();
        if (!familien.isEmpty())
            s += QStringLiteral("\\f%1").arg(fontIndex(familien.first()));
        if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
            s += QStringLiteral("\\fs%1").arg(qRound(f.fontPointSize() * 2));
        if (font.bold())
            s += QStringLiteral("\\b");
        if (font.italic())
            s += QStringLiteral("\\i");
        if (font.underline())
            s += QStringLiteral("\\ul");
        if (font.strikeOut())
            s += QStringLiteral("\\strike");
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            s += QStringLiteral("\\cf%1").arg(colourIndex(f.foreground().color()));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            s += QStringLiteral("\\highlight%1").arg(colourIndex(f.background().color()));
        // The blank ends the last control word so that text right after it is not read as part of
        // it; Reader takes that one blank as the word's end.
        return s + u' ';
    }

    const QTextDocument& m_document;
    QStringList m_fonts;
    QList<QColor> m_colours;
};

} // namespace

bool RtfText::isRtf(const QString& text)
{
    qsizetype i = 0;
    // Leading whitespace and U+FEFF byte-order marks are skipped.
    while (i < text.size() && (text.at(i).isSpace() || text.at(i) == QChar(0xFEFF)))
        ++i;
    return QStringView(text).mid(i).startsWith(QLatin1String("{\\rtf"));
}

void RtfText::read(const QString& rtf, QTextDocument& document)
{
    Reader reader(rtf, document);
    reader.run();
}

QString RtfText::write(const QTextDocument& document)
{
    return Writer(document).run();
}

} // namespace tirsanel
