#include "TextDatei.h"

#include "platform/UserDialogs.h"
#include "storage/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace tirsanel::TextDatei {

namespace {

QString decodeUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

} // namespace

QString decode(const QByteArray& bytes, Encoding* detected)
{
    Encoding found = Encoding::Cp1252;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        found = Encoding::Utf8Bom;
        text = QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        found = Encoding::Utf16LeBom;
        text = decodeUtf16(QByteArrayView(bytes).sliced(2), QStringConverter::Utf16LE);
    } else if (bytes.startsWith("\xFE\xFF")) {
        found = Encoding::Utf16BeBom;
        text = decodeUtf16(QByteArrayView(bytes).sliced(2), QStringConverter::Utf16BE);
    } else {
        text = Cp1252::decode(bytes);
    }
    if (detected)
        *detected = found;
    return text;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QByteArray encodeLines(const QStringList& lines, Encoding* chosen)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    if (Cp1252::canEncode(text)) {
        if (chosen)
            *chosen = Encoding::Cp1252;
        return Cp1252::encode(text);
    }
    if (chosen)
        *chosen = Encoding::Utf8Bom;
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool readLines(const QString& path, QStringList& lines, QString* error)
{
    lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    lines = splitLines(decode(file.readAll()));
    return true;
}

bool writeBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // On file systems without atomic rename (some network shares) write in place
    // rather than not at all.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

QString writeErrorText(const QString& path, const QString& reason)
{
    QString text = QStringLiteral("Fehler: Die Datei \"") + QDir::toNativeSeparators(path) +
                   QStringLiteral("\" konnte nicht gespeichert werden!");
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n(") + reason + QLatin1Char(')');
    return text;
}

bool writeLines(const QString& path, const QStringList& lines)
{
    QString error;
    if (writeBytes(path, encodeLines(lines), &error))
        return true;
    UserDialogs::instance().message(writeErrorText(path, error), UserDialogs::Icon::Error);
    return false;
}

} // namespace tirsanel::TextDatei
