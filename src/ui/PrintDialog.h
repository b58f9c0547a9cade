#pragma once

#include "ui/MarkedDaysPicture.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace tirsanel {

class SettingsStore;

// "Drucken..." / "JPEG-Export...": in its first stage how the picture of the marked days
// is made; in the second the A4 sheet (one pixel per millimetre) with title, subtitle,
// the picture and the panels of to-do note, day notes and tasks, moved with the left and
// sized with the right mouse button; until then they are laid out so that nothing covers
// the picture, the subtitle or another panel. The window keeps its choices between uses and, with
// a settings store, across runs: they are restored when it is made and stored whenever it
// closes.
class TForm9 : public QDialog
{
    Q_OBJECT
public:
    static inline const QString DruckenTitel = QStringLiteral("Drucken...");
    static inline const QString JpegTitel = QStringLiteral("JPEG-Export...");
    static inline const QString Fenster = QStringLiteral("Form9");

    explicit TForm9(QWidget* parent = nullptr, SettingsStore* settings = nullptr);

    // The stored properties of section "Form9": arrangement, orientation, gray, both
    // colour options, zoom, the three print check boxes, the font size and the place and
    // size of the four sheet panels.
    void einstellungenLaden(const SettingsStore& settings);
    void einstellungenSpeichern(SettingsStore& settings) const;

    // Shows the first stage; false when it was not left with "Weiter".
    bool ersteStufe(const QString& titel);
    MarkedDaysPicture::Optionen optionen() const;

    // Shows the second stage for the picture; false when it was not left with "OK".
    bool zweiteStufe(const QImage& bild, const QString& titel, const QString& untertitel);

    // What the second stage holds.
    QString titel() const;
    QString untertitel() const;
    bool querformat() const;
    int zoom() const;
    QSize blatt() const;
    QRect bildPanel() const;
    QRect todoPanel() const;
    QRect notizenPanel() const;
    QRect aufgabenPanel() const;
    bool todoDrucken() const;
    bool notizenDrucken() const;
    bool aufgabenDrucken() const;
    int schriftgroesse() const;

    // "Zurücksetzen": the layout a fresh dialog has, which follows the picture, the
    // orientation and the shown panels until the user arranges the sheet himself.
    void zuruecksetzen();
    bool eigeneAnordnung() const { return m_eigeneAnordnung; }
    void setQuerformat(bool quer);
    void setZoom(int zoom);

    QRadioButton* nebeneinander() const { return m_nebeneinander; }
    QRadioButton* untereinander() const { return m_untereinander; }
    QCheckBox* moFrOhneColor() const { return m_moFr; }
    QCheckBox* saSoOhneColor() const { return m_saSo; }
    QCheckBox* graustufen() const { return m_grau; }
    QWidget* sheet() const { return m_blatt; }
    QLabel* panelImg() const { return m_panelImg; }
    QLabel* untertitelVorschau() const { return m_untertitelVorschau; }
    // The small pictures beside " Ausrichtung " that choose portrait and landscape.
    QToolButton* hochformatBild() const { return m_hochBild; }
    QToolButton* querformatBild() const { return m_querBild; }

    void done(int ergebnis) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* baueErsteStufe();
    QWidget* baueZweiteStufe();
    QLabel* bauePanel(const QString& name, const QString& text, const QColor& farbe);
    void stufeZeigen(int stufe);
    void blattAnpassen();
    void zoomAnwenden();
    void standardAnordnen();
    QList<QWidget*> blattPanels() const;

    QStackedWidget* m_stufen;
    QRadioButton* m_nebeneinander;
    QRadioButton* m_untereinander;
    QCheckBox* m_moFr;
    QCheckBox* m_saSo;
    QCheckBox* m_grau;

    QLineEdit* m_titel;
    QLineEdit* m_untertitel;
    QWidget* m_blatt;
    QLabel* m_titelVorschau;
    QLabel* m_untertitelVorschau;
    QLabel* m_panelImg;
    QLabel* m_panelToDo;
    QLabel* m_panelNotizen;
    QLabel* m_panelAufgaben;
    QSlider* m_zoom;
    QLabel* m_zoomText;
    QCheckBox* m_todoDrucken;
    QCheckBox* m_notizenDrucken;
    QCheckBox* m_aufgabenDrucken;
    QSpinBox* m_schrift;
    QRadioButton* m_hoch;
    QRadioButton* m_quer;
    QToolButton* m_hochBild;
    QToolButton* m_querBild;
    SettingsStore* m_settings;
    QImage m_bild;
    // Set once the user moves, sizes or zooms; stored as the sheet's tag 17.
    static constexpr int kEigeneAnordnung = 17;
    bool m_eigeneAnordnung = false;
    // Dragging: the panel, the button and where the mouse took hold.
    QWidget* m_gezogen = nullptr;
    Qt::MouseButton m_knopf = Qt::NoButton;
    QPoint m_griff;
};

} // namespace tirsanel
