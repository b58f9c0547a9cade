#pragma once

#include <QString>

class QTextDocument;

namespace tirsanel {

// Rich text in the RTF form that the previous version's rich edit controls read and write
// ("MeineHilfe.txt"): paragraphs with their alignment, and characters with font, size,
// bold, italic, underline, strike-out, colour and background. What this form cannot carry
// (pictures, tables, objects) is skipped when reading; the text around it is kept.
class RtfText
{
public:
    // Whether a file's text is RTF: it starts with "{\rtf", blanks and line breaks before it
    // aside.
    static bool isRtf(const QString& text);

    // Replaces the document's content by the RTF text. A text that ends too early (a
    // missing closing brace) is read as far as it goes.
    static void read(const QString& rtf, QTextDocument& document);

    // The document as RTF, 7-bit text with one line per paragraph: characters of Windows-1252
    // as \'hh, all others as \uN with "?" for readers without Unicode.
    static QString write(const QTextDocument& document);
};

} // namespace tirsanel
