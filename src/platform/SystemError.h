#pragma once

#include <QFileDevice>
#include <QString>

namespace tirsanel {

// The system's reason for a failed file operation in German words. Qt's own error
// strings and strerror() speak English; the user of this program reads German.
namespace SystemError {

// Text for an errno value, e.g. "Zugriff verweigert".
QString text(int errorNumber);

// Text for a failed QFile/QSaveFile operation: the errno of the failure when the
// caller captured it (errno right after the failing call), otherwise a German text
// for Qt's error class.
QString fileText(const QFileDevice& file, int errorNumber = 0);

// Why `path` cannot be read, judged from the file system: missing, a folder, no
// read permission; empty when nothing speaks against reading it.
QString whyUnreadable(const QString& path);

// Why a file cannot be written at `path`, judged from the file system: its folder is
// missing, something on the way is a file, or a folder stands where the file should
// be; empty when nothing speaks against writing it.
QString whyUnwritable(const QString& path);

// Why a file is not read although it could be: it is larger than what the reader
// takes in, e.g. "die Datei ist mit 200,0 MB zu groß; gelesen werden Dateien bis 64 MB".
QString tooLarge(qint64 size, qint64 limit);

} // namespace SystemError

} // namespace tirsanel
