#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

namespace tirsanel {

// One watch on a data folder for every side file that this process shows: the to-do
// note, the user's help notes, an open day note, the category files. Another program's
// write (the command line, another user of a shared folder) is reported once the
// writer's rename has settled, for each watched file whose bytes changed; a file that
// appears or disappears counts as changed. The process's own writes are reported too:
// an editor compares the file with what it last loaded or saved.
class SeitendateiWaechter : public QObject
{
    Q_OBJECT
public:
    // The one watcher of this data folder in this process; it lives as long as the
    // application object.
    static SeitendateiWaechter& fuer(const QString& datenordner);

    explicit SeitendateiWaechter(const QString& datenordner, QObject* parent = nullptr);

    // Several editors may watch one file; each beobachten() wants one vergessen().
    void beobachten(const QString& pfad);
    void vergessen(const QString& pfad);
    bool beobachtet(const QString& pfad) const { return m_zaehler.contains(pfad); }

Q_SIGNALS:
    void geaendert(const QString& pfad);
    // Something in the folder changed (a note file appeared or went, for instance).
    void ordnerGeaendert();

private:
    void ereignis();
    void nachsehen();
    static QByteArray fingerabdruck(const QString& pfad);

    QString m_ordner;
    QFileSystemWatcher* m_watcher;
    QTimer* m_verzoegerung;
    QHash<QString, int> m_zaehler;
    QHash<QString, QByteArray> m_stand;
};

} // namespace tirsanel
