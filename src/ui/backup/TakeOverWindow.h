#pragma once

#include "storage/Datenuebernahme.h"
#include "storage/Einstellungen.h"

#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace tirsanel {

// The window "Form11" (caption "Dateninhalt"): opens a backup archive or a data folder,
// shows what it holds on eight pages and takes it over. Taking over replaces the
// entries and the to-do note of the data folder (the settings on request) after backing
// the current data up, and then the program has to end at once, so that nothing of the
// closing sequence writes over the copied files.
class TakeOverWindow : public QDialog
{
    Q_OBJECT
public:
    struct Kontext
    {
        QString datenordner;    // with trailing separator
        QString programmordner; // with trailing separator
        QString vorversionsordner;
        std::function<Einstellungen()> einstellungen; // where backups go
        Sicherung::Sichern sichern = Sicherung::sofortSichern;
    };

    explicit TakeOverWindow(Kontext kontext, QWidget* parent = nullptr);

    // The open dialog for an archive and the folder dialog: start folder in, choice out
    // (empty when cancelled). Tests replace them.
    using Wahl = std::function<QString(const QString& start)>;
    void setArchivWahl(Wahl wahl) { m_archivWahl = std::move(wahl); }
    void setOrdnerWahl(Wahl wahl) { m_ordnerWahl = std::move(wahl); }

    void Button1Click(); // search a folder
    void Button2Click(); // open a backup archive
    void copythatdataClick();
    void InhaltClick(int zeile);
    void DatenImVerzeichnisEinlesen(const QString& ordner, const QString& archivName = {});
    void ggfTmpDatenLoeschen();

    Datenuebernahme& uebernahme() { return m_uebernahme; }
    QListWidget* inhalt() const { return m_inhalt; }
    QListWidget* seite(int index) const { return m_seiten.at(index); }
    QStackedWidget* seiten() const { return m_stapel; }
    QPushButton* uebernehmenKnopf() const { return m_copy; }
    QLabel* quelle() const { return m_label2; }

Q_SIGNALS:
    void programmBeenden(); // end at once, without the closing sequence

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void anzeigen();

    Kontext m_kontext;
    Datenuebernahme m_uebernahme;
    Wahl m_archivWahl;
    Wahl m_ordnerWahl;
    QLabel* m_label2 = nullptr;
    QListWidget* m_inhalt = nullptr;
    QStackedWidget* m_stapel = nullptr;
    QList<QListWidget*> m_seiten;
    QPushButton* m_copy = nullptr;
};

} // namespace tirsanel
