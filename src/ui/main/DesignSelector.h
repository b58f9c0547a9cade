#pragma once

#include <QComboBox>
#include <functional>

class QAction;
class QMenu;
class QTimer;

namespace tirsanel {

class DesignVerwaltung;
class SettingsStore;

// The design combo box of the top toolbar (`CBDesign`) with its menu (`PopDesign`): the names
// of the design files beside the program, F2 to step to the next one, "Aktuelles Design
// ändern" to open the file in the text editor, and the 3-second reload while a design is
// being edited.
class DesignSelector : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int kNeuLadenMs = 3000;
    static inline const QString jahresDesignName = QStringLiteral("Jahresuebersicht");

    DesignSelector(DesignVerwaltung& designs, SettingsStore* settings, QWidget* parent = nullptr);

    // Lists the designs, selects the remembered one (`CBDesign.Hint`, else the first) and
    // reads it and "Jahresuebersicht". False when there is no design file at all: the
    // program shows "Fehler: Keine Design-Datei (*.des) gefunden." and ends.
    bool designListeLaden(int bildschirmDpi = 96);

    // F2: the next design (after the last the first), only when there is more than one.
    void naechstesDesign();
    // "Aktuelles Design ändern": the current design file in the text editor, if it exists.
    void Designndern1Click();

    QAction* aendernAktion() const { return m_aendern; }
    QAction* neuLadenAktion() const { return m_neuLaden; }
    QMenu* PopDesign() const { return m_menue; }
    QTimer* DesignRefreshTimer() const { return m_timer; }

    // Whether the year overview is on screen (the reload then reads its design).
    void setJahresuebersichtSichtbar(std::function<bool()> sichtbar) { m_jahrSichtbar = std::move(sichtbar); }
    // Opens a file in the text editor; defaults to the desktop's handler.
    void setDateiOeffner(std::function<bool(const QString&)> oeffner) { m_oeffner = std::move(oeffner); }

    // One tick of the reload timer; reads a design only when its file changed since it was read.
    void DesignRefreshTimerTimer();

Q_SIGNALS:
    // The main design was read anew: clear the day cache, refill and focus the list.
    void hauptDesignGeladen();
    // The year-overview design was read anew: repaint the overview.
    void jahresDesignGeladen();

private:
    void CBDesignChange(int index);
    QString dateiVon(const QString& name) const;
    QString stempel(const QString& name) const;

    DesignVerwaltung& m_designs;
    SettingsStore* m_settings;
    QMenu* m_menue;
    QAction* m_aendern;
    QAction* m_neuLaden;
    QTimer* m_timer;
    std::function<bool()> m_jahrSichtbar;
    std::function<bool(const QString&)> m_oeffner;
    QString m_hauptStempel; // modification time and size of the file last read
    QString m_jahrStempel;
    int m_dpi = 96;
    bool m_laden = false;
};

} // namespace tirsanel
