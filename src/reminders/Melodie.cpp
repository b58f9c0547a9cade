/*
 * Reads the alarm melody. laden uses the built-in tones when the file is missing, and the same
 * tones with a fault text when the file cannot be read; otherwise ausZeilen parses three lines per
 * tone through zahlLesen.
 */
#include "Melodie.h"

#include "storage/TextDatei.h"

#include <QFileInfo>

namespace tirsanel {

namespace {

const QString kNurDavor = QStringLiteral(" Der Wecker spielt nur die Töne vor dieser Zeile.");

QString dateiText()
{
    return QStringLiteral("Die Melodie-Datei \"") + Melodie::dateiname +
           QStringLiteral("\" enthält in Zeile ");
}

// The value of one line, or the German reason why it is none.
bool zahlLesen(const QString& zeile, int nummer, int max, int& wert, QString& fehler)
{
    bool ok = false;
    // Surrounding spaces are ignored; an empty line is not a number.
    const qlonglong z = zeile.trimmed().toLongLong(&ok);
    if (!ok) {
        fehler = dateiText() + QString::number(nummer) + QStringLiteral(" keine ganze Zahl (\"") + zeile +
                 QStringLiteral("\").") + kNurDavor;
        return false;
    }
    if (z < 0 || z > max) {
        fehler = dateiText() + QString::number(nummer) + QStringLiteral(" den Wert ") + QString::number(z) +
                 QStringLiteral(", erlaubt sind 0 bis ") + QString::number(max) + u'.' + kNurDavor;
        return false;
    }
    wert = int(z);
    return true;
}

} // namespace

QList<Ton> Melodie::standard()
{
    return {{528, 200, 50}, {660, 200, 50}, {792, 200, 50}, {1056, 500, 0}};
}

Melodie Melodie::ausZeilen(const QStringList& zeilen)
{
    Melodie m;
    const int grenzen[3] = {maxFrequenz, maxDauerMs, maxDauerMs};
    // The condition i + 2 < size takes only whole groups: 7 lines give two tones, and the seventh
    // line is ignored.
    for (int i = 0; i + 2 < zeilen.size(); i += 3) {
        int werte[3] = {0, 0, 0};
        for (int j = 0; j < 3; ++j) {
            // Line numbers in the message are 1-based. At the first bad value, the tones parsed so
            // far are returned together with the fault.
            if (!zahlLesen(zeilen[i + j], i + j + 1, grenzen[j], werte[j], m.fehler))
                return m;
        }
        m.toene.append({werte[0], werte[1], werte[2]});
    }
    return m;
}

Melodie Melodie::laden(const QString& datenordner)
{
    const QString pfad = datenordner + dateiname;
    // Without the file there is no fault to report.
    if (!QFileInfo::exists(pfad))
        return {standard(), {}};
    QStringList zeilen;
    QString grund;
    if (!TextDatei::readLines(pfad, zeilen, &grund)) {
        return {standard(), QStringLiteral("Die Melodie-Datei \"") + pfad +
                                QStringLiteral("\" kann nicht gelesen werden: ") + grund +
                                QStringLiteral(". Der Wecker spielt die eingebaute Melodie.")};
    }
    // An empty but readable file gives no tones and no fault.
    return ausZeilen(zeilen);
}

} // namespace tirsanel
