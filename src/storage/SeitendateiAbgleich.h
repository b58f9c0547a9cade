#pragma once

#include <QString>
#include <QStringList>

namespace tirsanel {

// What an editor of a side file does with the file as another program left it. The base
// is the file's lines as the editor last loaded or saved them: an untouched editor takes
// the file, one with unsaved typing gets both changes merged line by line, and where
// both changed the same lines the user has to decide.
class SeitendateiAbgleich
{
public:
    enum class Ergebnis
    {
        Gleich,      // the file is as loaded or saved here
        Uebernommen, // nothing typed here: the editor shows the file
        Vereint,     // both changes merged
        Konflikt,    // both changed the same lines
        Unlesbar,    // the file is there but cannot be read
    };

    // `fehlendLeer`: a missing file holds no line (a day note deleted elsewhere);
    // otherwise a missing file is no change (the next save creates it).
    explicit SeitendateiAbgleich(bool fehlendLeer = false) : m_fehlendLeer(fehlendLeer) {}

    void setBasis(const QStringList& zeilen) { m_basis = zeilen; }
    const QStringList& basis() const { return m_basis; }

    // `lokal` are the editor's lines, `bearbeitet` whether they hold unsaved typing.
    // `platte` gets the file's lines; with Uebernommen and Vereint `neu` gets what the
    // editor shows from now on (still unsaved where it differs from `platte`), and the
    // base becomes the file.
    Ergebnis abgleichen(const QString& pfad, const QStringList& lokal, bool bearbeitet, QStringList& platte,
                        QStringList& neu);

private:
    QStringList m_basis;
    bool m_fehlendLeer;
};

} // namespace tirsanel
