#pragma once

#include "calendar/TagesNotiz.h"
#include "storage/SeitendateiAbgleich.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QPlainTextEdit;
class QPrinter;
class QPushButton;

namespace tirsanel {

class SettingsStore;
class SideFiles;

// The editor of one day's note (window "Form7"). "Ok" writes the note file, or
// deletes it when the editor holds no line; "Abbrechen" writes nothing. Closing with
// unsaved text asks first. A note whose file could not be read is shown read-only and
// is neither written nor deleted.
class DayNoteWindow : public QDialog
{
    Q_OBJECT
public:
    static inline const QString Frage = QStringLiteral("Möchten Sie die Änderungen der Notiz speichern?");
    static inline const QString Konflikt = QStringLiteral(
        "Die Notiz dieses Tages wurde außerhalb von Tirsanel geändert (von einem anderen Programm oder "
        "Benutzer), während Sie sie bearbeitet haben, und zwar an denselben Stellen.\r\n\r\n"
        "Ja: Ihre Fassung behalten.\r\nNein: die geänderte Fassung übernehmen.\r\n\r\n"
        "Die jeweils andere Fassung wird in die Zwischenablage gelegt.");
    static inline const QString Gesperrt =
        QStringLiteral("Die Notizdatei dieses Tages kann nicht gelesen werden. Sie bleibt unverändert, bis "
                       "sie wieder lesbar ist.");

    DayNoteWindow(const SideFiles& dateien, SettingsStore* settings = nullptr, QWidget* parent = nullptr);

    // Fills the editor (caption, name, text) without showing it.
    void setNotiz(const TagesNotizInhalt& inhalt);
    // Fills it and shows it modally; true when a change reached the disk.
    bool bearbeiten(const TagesNotizInhalt& inhalt);

    const QString& name() const { return m_name; }
    bool geaendert() const { return m_geaendert; }
    bool gesperrt() const { return !m_lesbar; }
    QPlainTextEdit* memo() const { return m_memo; }

    // The memo's lines as they are stored: an empty last line does not count, so an
    // empty memo holds no line at all.
    static QStringList zeilen(const QString& text);

    // Called with the note's name after its file was written or deleted (the day's
    // note flag follows it).
    void setNotizGeaendert(std::function<void(const QString& name)> rueckruf)
    {
        m_notizGeaendert = std::move(rueckruf);
    }

    // Draws the note onto a printer that is already set up; heading on the first page.
    static void drucken(QPrinter& drucker, const QString& ueberschrift, const QStringList& zeilen);

public Q_SLOTS:
    void ok();
    void abbrechen();
    void loeschen();
    void druckenClick();
    void reject() override; // Esc and the close box: the close query
    // Takes over what another program wrote into the open note: shown at once when
    // nothing is typed here, merged with what is, or the user decides. Also the
    // handler of the folder's watch.
    void vonAussen();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString pfad() const;
    SeitendateiAbgleich::Ergebnis abgleichen(QStringList& platte);
    void memoSetzen(const QStringList& zeilen, bool geaendert);
    void beobachten(const QString& pfad);

    const SideFiles& m_dateien;
    SeitendateiAbgleich m_abgleich{true}; // base: the note's lines as loaded or saved here
    QString m_beobachtet;
    SettingsStore* m_settings;
    QPlainTextEdit* m_memo;
    QPushButton* m_okKnopf;
    QPushButton* m_loeschenKnopf;
    QString m_name;
    bool m_lesbar = true;
    bool m_geaendert = false;
    bool m_gespeichert = false;
    std::function<void(const QString&)> m_notizGeaendert;
};

// The day-note steps of the calendar for the window: what they have to tell is shown
// through the dialogs before they return.
TagesNotizInhalt tagesNotizInhalt(const SideFiles& dateien, const QDate& tag);
bool OpenTagesNotiz(Kalender& kalender, const QDate& datum, const TagPtr& tag,
                    const std::function<void(const TagesNotizInhalt&)>& bearbeiten);

} // namespace tirsanel
