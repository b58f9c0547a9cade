#pragma once

#include "storage/SeitendateiAbgleich.h"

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

    static inline const QString Konflikt = QStringLiteral(
        "Ihre Notizen unter \"Meine Hilfe\" wurden außerhalb von Tirsanel geändert (von einem anderen "
        "Programm oder Benutzer), während Sie sie bearbeitet haben, und zwar an denselben Stellen.\r\n\r\n"
        "Ja: Ihre Fassung behalten.\r\nNein: die geänderte Fassung übernehmen.\r\n\r\n"
        "Die jeweils andere Fassung wird in die Zwischenablage gelegt.");
    // Whether the notes hold typing not yet saved.
    bool ungespeichert() const { return m_ungespeichert; }
    // Takes over what another program wrote into "MeineHilfe.txt": shown at once when
    // nothing is typed here, merged with what is (plain notes), or the user decides.
    // Also the handler of the folder's watch.
    void vonAussen();

public Q_SLOTS:
    void onlineHilfe();
    void druckenClick();

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void hilfeLaden(const QString& pfad);
    void meineHilfeLaden();
    QStringList notizZeilen() const;
    void notizenSetzen(const QStringList& zeilen, bool ungespeichert);
    SeitendateiAbgleich::Ergebnis abgleichen(QStringList& platte);

    const SideFiles& m_dateien;
    SettingsStore* m_settings;
    QTabWidget* m_seiten;
    QTextBrowser* m_hilfe;
    QTextEdit* m_meineHilfe;
    int m_marke = 0;
    bool m_rtf = false;
    bool m_ungespeichert = false;
    bool m_setzen = false;          // the text is put in by the program, not typed
    SeitendateiAbgleich m_abgleich; // base: the file's lines as loaded or saved here
};

} // namespace tirsanel
