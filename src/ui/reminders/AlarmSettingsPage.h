#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QSpinBox;
class QToolButton;

namespace tirsanel {

struct Einstellungen;

// The page "Wecker" of the settings window: lead time, the exact reminder, the tones,
// ringing every minute, "Später erinnern" and which kinds of appointments ring. The four
// category buttons show "●" when down and "◐" when up, in the colours of the main
// window's category buttons.
class AlarmSettingsPage : public QWidget
{
    Q_OBJECT
public:
    static inline const QString an = QStringLiteral("●");
    static inline const QString aus = QStringLiteral("◐");

    explicit AlarmSettingsPage(QWidget* parent = nullptr);

    void inSteuerelemente(const Einstellungen& e);
    void ausSteuerelementen(Einstellungen& e) const;

    // The font colours of the main window's four category buttons, asked whenever the
    // page is shown. Without it the buttons keep the colours last given.
    void setKategorieFarben(std::function<QList<QColor>()> quelle) { m_farbQuelle = std::move(quelle); }
    void farbenUebernehmen();

    QToolButton* knopf(const QString& name) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* artKnopf(const char* name, const QString& text, const QString& hinweis);
    void ShowRClick(QToolButton* knopf);

    QSpinBox* m_minuten = nullptr;
    QSpinBox* m_spaeter = nullptr;
    QCheckBox* m_genau = nullptr;
    QCheckBox* m_piepsen = nullptr;
    QCheckBox* m_klingeln = nullptr;
    QToolButton* m_normale = nullptr;
    QList<QToolButton*> m_farbKnoepfe; // ShowR ... ShowY
    QToolButton* m_serien = nullptr;
    std::function<QList<QColor>()> m_farbQuelle;
};

} // namespace tirsanel
