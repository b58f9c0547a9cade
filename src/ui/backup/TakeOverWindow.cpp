/*
 * Implements a non-modal dialog that reads a backup archive or a data folder into a
 * Datenuebernahme, previews what it found and copies it over the current data. Both sources take
 * the same path: a chooser returns a file or a folder, the Datenuebernahme reads it and reports
 * through UserDialogs, and anzeigen fills the description label, the content list and one list per
 * page. Rows of the content list pick the page shown in the stack. Taking over first backs up the
 * existing data; when any file was copied, it clears the temporary data and emits programmBeenden.
 * Hiding the dialog also clears the temporary data.
 */
#include "TakeOverWindow.h"

#include "platform/UserDialogs.h"
#include "storage/WindowSections.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

QPushButton* aktionsKnopf(const char* name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    // Inside a QDialog push buttons are auto-default unless told otherwise, so Enter would press
    // the focused button, even the one that replaces all data.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TakeOverWindow::TakeOverWindow(Kontext kontext, QWidget* parent)
    : QDialog(parent), m_kontext(std::move(kontext)), m_uebernahme(m_kontext.datenordner)
{
    setObjectName(WindowSections::BackupContent);
    setWindowTitle(QStringLiteral("Dateninhalt"));
    setModal(false);
    m_archivWahl = [this](const QString& start) {
        QFileDialog dialog(this, QStringLiteral("Sicherungsdatei öffnen..."), start,
                           QStringLiteral("ZIP-Archive (*.zip)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("zip"));
        // Only the first selected file counts; a cancelled dialog yields an empty string.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    m_uebernahme.setVorDerMeldung([this] { anzeigen(); });
    m_ordnerWahl = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner auswählen"), start);
    };

    QPushButton* archiv = aktionsKnopf("Button2", QStringLiteral("Eine Tirsanel-Datensicherung (ZIP) öffnen..."));
    QPushButton* ordner = aktionsKnopf("Button1", QStringLiteral("Daten in einem Tirsanel-Verzeichnis suchen*..."));
    m_label2 = new QLabel;
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setWordWrap(true);
    m_inhalt = new QListWidget;
    m_inhalt->setObjectName(QStringLiteral("Inhalt"));
    m_inhalt->setAccessibleName(QStringLiteral("Gefundene Daten"));
    m_copy = aktionsKnopf("copythatdata", QStringLiteral("Alle diese Daten jetzt übernehmen (!)"));
    m_copy->setEnabled(false);
    QPushButton* schliessen = aktionsKnopf("Button3", QStringLiteral("Schließen"));

    m_stapel = new QStackedWidget;
    // There is one list per page, named Seite1 onward; a list's stack index equals its row in the
    // content list, and InhaltClick relies on that.
    for (int i = 0; i < Datenuebernahme::SeitenAnzahl; ++i) {
        auto* liste = new QListWidget;
        liste->setObjectName(QStringLiteral("Seite") + QString::number(i + 1));
        liste->setAccessibleName(QStringLiteral("Inhalt der gewählten Daten"));
        m_seiten << liste;
        m_stapel->addWidget(liste);
    }

    auto* links = new QVBoxLayout;
    links->addWidget(archiv);
    links->addWidget(ordner);
    links->addWidget(new QLabel(QStringLiteral("* z.B. zur Datenübernahme aus V.4 ")));
    links->addWidget(m_label2);
    links->addWidget(m_inhalt, 1);
    links->addWidget(m_copy);
    links->addWidget(schliessen);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(links, 1);
    layout->addWidget(m_stapel, 2);
    resize(760, 460);

    connect(archiv, &QPushButton::clicked, this, &TakeOverWindow::Button2Click);
    connect(ordner, &QPushButton::clicked, this, &TakeOverWindow::Button1Click);
    connect(m_copy, &QPushButton::clicked, this, &TakeOverWindow::copythatdataClick);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_inhalt, &QListWidget::currentRowChanged, this, &TakeOverWindow::InhaltClick);
}

void TakeOverWindow::Button2Click()
{
    QString start;
    // Without a settings callback, or when the automatic backup folder does not exist, the archive
    // dialog starts with an empty folder.
    if (m_kontext.einstellungen) {
        const QString ordner = Sicherung::ordnerAufloesen(m_kontext.einstellungen().autobackupPath,
                                                          m_kontext.datenordner, m_kontext.programmordner);
        if (!ordner.isEmpty() && QFileInfo(ordner).isDir())
            start = ordner;
    }
    const QString datei = m_archivWahl(start);
    // A cancelled choice, or a path that is no existing file, leaves the current preview and the
    // button as they were.
    if (datei.isEmpty() || !QFileInfo(datei).isFile())
        return;
    // The button stays off while reading, so a failed read cannot leave it enabled for the
    // previous source; anzeigen decides again.
    m_copy->setEnabled(false);
    // The window filled its preview before a number found is told (setVorDerMeldung).
    UserDialogs::instance().tell(m_uebernahme.archivOeffnen(datei));
    anzeigen();
}

void TakeOverWindow::Button1Click()
{
    // Older versions kept their data in the previous version's folder.
    const QString start =
        QFileInfo(m_kontext.vorversionsordner).isDir() ? m_kontext.vorversionsordner : QDir::homePath();
    const QString ordner = m_ordnerWahl(start);
    if (ordner.isEmpty() || !QFileInfo(ordner).isDir())
        return;
    DatenImVerzeichnisEinlesen(ordner);
}

void TakeOverWindow::DatenImVerzeichnisEinlesen(const QString& ordner, const QString& archivName)
{
    m_copy->setEnabled(false);
    // The archive name is passed on as given; when the call comes from Button1Click it is empty.
    UserDialogs::instance().tell(m_uebernahme.DatenImVerzeichnisEinlesen(ordner, archivName));
    anzeigen();
}

void TakeOverWindow::anzeigen()
{
    m_label2->setText(m_uebernahme.beschreibung());
    m_label2->setToolTip(m_uebernahme.quellordner());
    {
        // currentRowChanged is blocked while the list is emptied and refilled, so InhaltClick does
        // not see the passing row numbers; the explicit row change below fires normally.
        const QSignalBlocker still(m_inhalt);
        m_inhalt->clear();
        m_inhalt->addItems(m_uebernahme.inhalt());
    }
    for (int i = 0; i < Datenuebernahme::SeitenAnzahl; ++i) {
        QListWidget* liste = m_seiten.at(i);
        liste->clear();
        liste->addItems(m_uebernahme.seite(i));
        // Each page makes its last line current; on an empty page count() - 1 is -1, which means
        // no current row.
        liste->setCurrentRow(liste->count() - 1);
    }
    // With no content the window title keeps its previous text and no row is selected.
    if (!m_uebernahme.inhalt().isEmpty()) {
        setWindowTitle(m_uebernahme.fensterTitel());
        m_inhalt->setCurrentRow(0);
    }
    m_stapel->setCurrentIndex(0);
    m_copy->setEnabled(m_uebernahme.uebernahmeMoeglich());
}

void TakeOverWindow::InhaltClick(int zeile)
{
    // currentRowChanged sends -1 when the list has no current row; that value, and rows beyond the
    // pages, leave the stack where it is.
    if (zeile >= 0 && zeile < m_stapel->count())
        m_stapel->setCurrentIndex(zeile);
}

void TakeOverWindow::copythatdataClick()
{
    UserDialogs& d = UserDialogs::instance();
    if (!m_uebernahme.uebernahmeMoeglich())
        return;
    if (d.question(QStringLiteral("Wollen Sie die gefundenen Daten wirklich übernehmen und die derzeitig im "
                                  "Tirsanel vorhandenen Termine, Notizen usw. damit ersetzen?")) !=
        UserDialogs::Answer::Yes)
        return;
    // Any answer but Yes, including a cancelled question, takes over the data without the
    // settings.
    const bool mitEinstellungen =
        d.question(
            QStringLiteral("Möchten Sie zu den Daten auch noch die Programmeinstellungen übernehmen?")) ==
        UserDialogs::Answer::Yes;

    QString fehler;
    // Without a settings callback, a default Einstellungen decides where the backup before the
    // take-over goes.
    const Einstellungen e = m_kontext.einstellungen ? m_kontext.einstellungen() : Einstellungen();
    const std::optional<QString> ordner =
        Sicherung::vorUebernahmeOrdner(e, m_kontext.datenordner, m_kontext.programmordner, &fehler);
    // When no backup folder can be had, nothing is copied; the error text from Sicherung is shown
    // with one more sentence added.
    if (!ordner) {
        d.message(fehler +
                      QStringLiteral(".\r\nOhne eine Sicherung der bisherigen Daten wird nichts übernommen."),
                  UserDialogs::Icon::Error);
        return;
    }
    const Datenuebernahme::Ergebnis r =
        m_uebernahme.uebernehmen(mitEinstellungen, *ordner, m_kontext.sichern);
    // r.fehler is told before the success or warning message; a partial copy still counts as
    // copied and ends the program.
    d.tell(r.fehler);
    if (r.vollstaendig)
        d.message(
            QStringLiteral("Daten übernommen. Tirsanel wird jetzt beendet, damit die Änderungen wirksam "
                           "werden.\r\n\r\nDie bisherigen Daten wurden vorher gesichert in:\r\n") +
            QDir::toNativeSeparators(r.sicherung));
    else if (r.kopiert)
        d.message(
            QStringLiteral("Tirsanel wird jetzt beendet, damit die übernommenen Dateien wirksam werden."),
            UserDialogs::Icon::Warning);
    m_copy->setEnabled(m_uebernahme.uebernahmeMoeglich());
    // When nothing was copied the window stays open and the temporary data is kept for another
    // try.
    if (!r.kopiert)
        return;
    ggfTmpDatenLoeschen();
    // The signal is emitted after the temporary data is gone, so the listener can end the program
    // at once.
    Q_EMIT programmBeenden();
}

void TakeOverWindow::ggfTmpDatenLoeschen()
{
    // Once the temporary data is deleted nothing is left to take over, so the button is switched
    // off first.
    m_copy->setEnabled(false);
    m_uebernahme.ggfTmpDatenLoeschen();
}

void TakeOverWindow::hideEvent(QHideEvent* event)
{
    // Closing, whether by reject or by the window frame, hides the dialog, so the temporary data
    // is removed on every close.
    ggfTmpDatenLoeschen();
    QDialog::hideEvent(event);
}

} // namespace tirsanel
