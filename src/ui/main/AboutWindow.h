#pragma once

#include "platform/Version.h"

#include <QDialog>

class QLabel;
class QTimer;

namespace tirsanel {

// The about window "Form2": version, what the program costs ("Happyware") and links to
// the maker's web pages. Modal; shown at start it closes itself after 20 seconds.
class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    static inline const QString Version = QStringLiteral(TIRSANEL_VERSION_TEXT);
    static constexpr int SchliessenNachMs = 20000;

    // host: the configured host of the web pages (empty: the built-in one).
    explicit AboutWindow(const QString& host = {}, QWidget* parent = nullptr);

    void setHost(const QString& host);
    // Shown from the tool bar: stays until "OK", Enter or Esc.
    void zeigen();
    // Shown at program start: closes itself after 20 seconds.
    void zeigenMitTimer();

    QTimer* closeTimer() const { return m_closeTimer; }

public Q_SLOTS:
    void schliessen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void linkOeffnen(const QString& ziel);

    QString m_host;
    QTimer* m_closeTimer;
};

} // namespace tirsanel
