#pragma once

#include <QDialog>

class QPrinter;
class QTabWidget;
class QTextBrowser;
class QTextEdit;

namespace tirsanel {

class SettingsStore;
class SideFiles;

// The help window "Form6": the help text shipped beside the program (page "Hilfe") and
// the user's own notes about the program (page "Meine Hilfe", "MeineHilfe.txt" in the
// data folder, saved by itself when the window closes after a change). Modeless. Notes
// that the previous version wrote as rich text (RTF) are shown and saved as rich text;
// plain notes stay plain.
class HelpWindow : public QDialog
{
    Q_OBJECT
public:
    static inline const QString Hilfedatei = QStringLiteral("help/ProgrammHilfe.html");

    // programFolder with trailing separator.
    HelpWindow(const QString& programFolder, const SideFiles& dateien, SettingsStore* settings = nullptr,
               QWidget* parent = nullptr);

    // Shows the window modeless and brings it to the front.
    void zeigen();

    QTabWidget* seiten() const { return m_seiten; }
    QTextBrowser* hilfe() const { return m_hilfe; }
    QTextEdit* meineHilfe() const { return m_meineHilfe; }
    // Whether the notes are rich text (RTF) and are saved so.
    bool meineHilfeIstRtf() const { return m_rtf; }
    // 19 after the notes were changed during this run, else 0.
    int aenderungsmarke() const { return m_marke; }

    // Writes "MeineHilfe.txt" when the notes were changed (also called at program end).
    bool meineHilfeSpeichern();

    static QStringList standardNotizen();

public Q_SLOTS:
    void onlineHilfe();
    void druckenClick();

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void hilfeLaden(const QString& pfad);
    void meineHilfeLaden();

    const SideFiles& m_dateien;
    SettingsStore* m_settings;
    QTabWidget* m_seiten;
    QTextBrowser* m_hilfe;
    QTextEdit* m_meineHilfe;
    int m_marke = 0;
    bool m_rtf = false;
};

} // namespace tirsanel
