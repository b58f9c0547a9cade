#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace tirsanel {

// While a sync run works, the main window takes no input: it keeps painting and can
// be moved, but its keys, clicks and shortcuts are held back, as a modal dialog would
// hold them, so nothing is edited under a merge. A run that takes longer shows a small
// window-modal window with "Abbrechen". A message of the run (or any other modal box)
// always stays answerable: while one is open the window steps aside and comes back
// once it is answered.
class SyncFortschritt : public QObject
{
    Q_OBJECT
public:
    static constexpr int kVerzoegerungMs = 700;
    static inline const QString Titel = QStringLiteral("Synchronisation");
    static inline const QString Text = QStringLiteral("Die Termine werden mit dem Server synchronisiert...");
    static inline const QString Abbruch = QStringLiteral("Die Synchronisation wird abgebrochen...");

    explicit SyncFortschritt(QWidget& hauptfenster, QObject* parent = nullptr);
    ~SyncFortschritt() override;

    void beginnen();
    void beenden();
    bool aktiv() const { return m_aktiv; }
    // The window with "Abbrechen"; null until a run took long enough to show it.
    QDialog* fenster() const { return m_fenster; }

Q_SIGNALS:
    void abbrechenAngefordert();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fensterZeigen();
    void abbrechen();
    bool imHauptfenster(QObject* objekt) const;
    bool fremdesModalesFenster(QObject* objekt) const;
    bool meldungOffen() const;
    void zurueckstellen();

    QWidget& m_hauptfenster;
    QTimer* m_verzoegerung;
    QPointer<QDialog> m_fenster;
    QLabel* m_text = nullptr;
    QPushButton* m_abbrechen = nullptr;
    bool m_aktiv = false;
    bool m_abbruchAngefordert = false;
    bool m_zurueckgestellt = false; // hidden for a message, shown again after it
};

} // namespace tirsanel
