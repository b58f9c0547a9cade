#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QWidget;

namespace tirsanel {

struct Einstellungen;

// The backup part of the settings page "Wartung": the row of commands "Als ZIP-Archiv
// sichern...", "Wiederherstellen..." and "Daten aus Tirsanel 5 übernehmen", and the group
// "Automatische Sicherungen" with its folder popup. The commands themselves belong to
// the backup controller, which listens to the signals.
class BackupSettingsSection : public QObject
{
    Q_OBJECT
public:
    // Both folders end with a separator; they replace "$data$\" and "$app$\".
    BackupSettingsSection(const QString& datenordner, const QString& programmordner,
                          QObject* parent = nullptr);

    // The two parts, for the page's layout to take.
    QWidget* befehle() const { return m_befehle; }
    QGroupBox* automatik() const { return m_automatik; }
    QMenu* pathPopup();

    void inSteuerelemente(const Einstellungen& e);
    void ausSteuerelementen(Einstellungen& e) const;

    // The backup folder as the text field names it now, placeholders replaced.
    QString sicherungsordner() const;

    // The folder dialog "Ordner auswählen": start folder in, chosen folder out (empty
    // when cancelled). Tests replace it.
    using OrdnerWahl = std::function<QString(const QString& start)>;
    void setOrdnerWahl(OrdnerWahl wahl) { m_ordnerWahl = std::move(wahl); }

    void Button4Click(); // "Ändern": the popup, 50 pixels above the button
    void Ordnerffnen1Click();
    void OrdnerindemdieTirsanelDatenliegen1Click();
    void Ordnerindemd1Click();
    void Button5Click(); // opens the backup folder

Q_SIGNALS:
    void sichernAngefordert();          // "Als ZIP-Archiv sichern..."
    void wiederherstellenAngefordert(); // "Wiederherstellen..."
    void migrationAngefordert();        // "Daten aus Tirsanel 5 übernehmen"

private:
    QWidget* befehleBauen();
    QGroupBox* automatikBauen();

    QString m_datenordner;
    QString m_programmordner;
    QWidget* m_befehle = nullptr;
    QGroupBox* m_automatik = nullptr;
    QCheckBox* m_aktiv = nullptr;
    QSpinBox* m_tage = nullptr;
    QLabel* m_letzte = nullptr;
    QLineEdit* m_pfad = nullptr;
    QPushButton* m_aendern = nullptr;
    QMenu* m_popup = nullptr;
    int m_letzteTag = 0; // day number of the last automatic backup, kept as the label's tag
    OrdnerWahl m_ordnerWahl;
};

} // namespace tirsanel
