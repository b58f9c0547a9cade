#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace tirsanel {

struct Einstellungen;

// The page "Als Desktophintergrund" of the settings window: the template's thumbnail
// with "Vorlage ändern...", "Vorschau" and the options of the wallpaper calendar. The
// work behind the buttons is done by the WallpaperController.
class WallpaperSettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit WallpaperSettingsPage(QWidget* parent = nullptr);

    void inSteuerelemente(const Einstellungen& e);
    void ausSteuerelementen(Einstellungen& e) const;

    // Shows the thumbnail file; a missing file leaves the picture empty.
    void setVorschauBild(const QString& pfad);

Q_SIGNALS:
    void vorschauAngefordert();               // "Vorschau"
    void vorlageAendernAngefordert();         // "Vorlage ändern..." or a double click on the thumbnail
    void aktivierenGeaendert(bool aktiviert); // the user changed "Aktivieren"

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    QLabel* m_bild = nullptr;
    QCheckBox* m_aktivieren = nullptr;
    QRadioButton* m_belassen = nullptr;
    QRadioButton* m_wiederherstellen = nullptr;
    QSpinBox* m_x = nullptr;
    QSpinBox* m_y = nullptr;
    QSpinBox* m_breite = nullptr;
    QSpinBox* m_alpha = nullptr;
    QSpinBox* m_tage = nullptr;
    QCheckBox* m_verlaufX = nullptr;
    QCheckBox* m_verlaufY = nullptr;
    QSpinBox* m_heute = nullptr;
    QCheckBox* m_notizen = nullptr;
    QSpinBox* m_notizX = nullptr;
    QSpinBox* m_notizY = nullptr;
    QSpinBox* m_notizB = nullptr;
    QCheckBox* m_aufgaben = nullptr;
    QSpinBox* m_aufgabenX = nullptr;
    QSpinBox* m_aufgabenY = nullptr;
    QSpinBox* m_aufgabenB = nullptr;
    QLineEdit* m_listen = nullptr;
    QSpinBox* m_proZeile = nullptr;
    QSpinBox* m_yAbstand = nullptr;
};

} // namespace tirsanel
