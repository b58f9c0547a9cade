#pragma once

#include "calendar/Kategorien.h"
#include "calendar/SerienRegel.h"
#include "calendar/TerminEditor.h"
#include "storage/WindowSections.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace tirsanel {

class CategoryCombo;
class SettingsStore;
class TimeEdit;

// The one editor dialog for every kind of entry. Created once and reused: whatever a
// caller does not set keeps the state of the previous use. It never touches an entry
// itself; the entry commands move values in and out through TerminFormWerte.
class EntryEditor : public QDialog, public TerminEditor
{
    Q_OBJECT
public:
    static inline const QString Fenstername = WindowSections::EntryEditor;

    // settings may be null: then "mit Checkbox" is only kept for this run.
    explicit EntryEditor(QWidget* parent = nullptr, SettingsStore* settings = nullptr);

    // Rebuilds the category selector (item 0 "Keine Kategorie", then the list).
    void setKategorien(const Kategorien& kategorien);

    // TerminEditor
    TerminFormWerte werte() const override;
    void setWerte(const TerminFormWerte& werte) override;
    bool ausfuehren() override;
    int kategorieAnzahl() const override;
    bool mitCheckboxGespeichert() const override { return m_checkableTag; }
    bool farbeWaehlen(qint32& farbe) override;
    bool textAbfragen(const QString& caption, const QString& prompt, QString& text) override;
    bool fragen(const QString& frage) override;
    Antwort bestaetigen(const QString& titel, const QString& frage, const QList<Antwort>& knoepfe) override;
    void melden(const Result& meldung) override;

    // The page shown next (the dialog's tag); applied when the dialog shows.
    int seite() const { return m_seite; }
    void setSeite(int seite);

    // The series page.
    void clearSTClick(const QDate& datum);
    void loadSTTermin(const TTermin& termin);
    void setSTTermin(TTermin& termin) const;
    SerienSeite serienSeite() const;
    void setSerienSeite(const SerienSeite& seite);

    // Replaces the file-open dialog of "Laden..." (tests). It returns the chosen file
    // or an empty text when the user cancelled.
    void setDateiWaehler(std::function<QString()> waehler) { m_dateiWaehler = std::move(waehler); }

    // Writes the stored properties and the placement to the settings.
    void einstellungenSpeichern();

public Q_SLOTS:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void aufbauen();
    QWidget* seiteJaehrlich();
    QWidget* seiteSerie();
    QWidget* seiteAufgabe();
    QWidget* seiteTermin();
    QWidget* seiteMehrtaegig();
    QLabel* titel(const QString& text);
    QLineEdit* textFeld(const QString& name);
    QDateEdit* datumsFeld(const QString& name, const QString& format);
    QComboBox* liste(const QString& name, const QStringList& eintraege);
    QSpinBox* zahlFeld(const QString& name, int minimum, int maximum, const QString& hinweis);

    bool FormKeyDown(QKeyEvent* event);
    bool t_timeKeyPress(QKeyEvent* event);
    void t_textChange(QLineEdit* feld);
    void FormShow();
    void kategorieWaehlen(int index);
    void rechtsAnZeit();
    void anZeitfeld(QKeyEvent& event);
    void BrowseBitBtn1Click();
    void einstellungenLaden();
    // The message when the series page's rule falls on no day (its count empty or 0) and
    // the field to correct; empty when the rule is fine.
    QString serieOhneTag(QWidget** feld) const;

    SettingsStore* m_settings;
    int m_seite = EditorSeite::Termin;
    bool m_checkableTag = false;
    int m_zeitZaehler = 0;
    std::function<QString()> m_dateiWaehler;

    QStackedWidget* Auswahl = nullptr;
    // page 0
    QDateEdit* dateinput = nullptr;
    QLineEdit* textinput = nullptr;
    // page 1
    QButtonGroup* st_RadioGroup1 = nullptr;
    QSpinBox* st_alleTageZahl = nullptr;
    QComboBox* st_TageWochen = nullptr;
    QSpinBox* st_JederAnz = nullptr;
    QComboBox* st_jederWochentag = nullptr;
    QComboBox* st_imMonate = nullptr;
    QSpinBox* st_AmLetztenZahl = nullptr;
    QComboBox* st_AmLetztenTag = nullptr;
    QComboBox* st_AmLetztenIm = nullptr;
    QComboBox* st_EveryWochentag = nullptr;
    QDateEdit* st_startdate = nullptr;
    QCheckBox* st_mitEnde = nullptr;
    QDateEdit* st_enddate = nullptr;
    TimeEdit* st_Zeit = nullptr;
    QLineEdit* st_STermin = nullptr;
    QLineEdit* st_STException = nullptr;
    // page 2
    QCheckBox* a_due = nullptr;
    QDateEdit* a_date = nullptr;
    QLineEdit* a_text = nullptr;
    QCheckBox* a_checked = nullptr;
    QComboBox* CBListe = nullptr;
    // page 3
    QDateEdit* T_date = nullptr;
    TimeEdit* t_time = nullptr;
    QLineEdit* t_text = nullptr;
    QCheckBox* t_checkable = nullptr;
    QCheckBox* t_checked = nullptr;
    // page 4
    QLabel* Label19 = nullptr;
    QDateEdit* mt_startdate = nullptr;
    QDateEdit* mt_enddate = nullptr;
    QLineEdit* mt_text = nullptr;
    // every page
    CategoryCombo* CBKat = nullptr;
    QLabel* Panel1 = nullptr;
    QLineEdit* DocumentLinkEdit = nullptr;
    QPushButton* BrowseBitBtn1 = nullptr;
    QPushButton* OKButton1 = nullptr;
    QPushButton* CancelButton2 = nullptr;
    // entries of a subscribed calendar
    QLabel* NurLesenHinweis = nullptr;
    bool m_nurLesen = false;
    QString m_herkunft;
    void nurLesenSetzen(bool an, const QString& herkunft);
};

} // namespace tirsanel
