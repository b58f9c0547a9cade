/*
 * A dialog for adding or editing one subscribed calendar. setAbonnement fills the controls from an
 * Abonnement and keeps it as m_abo. abonnement() returns m_abo with the edited fields laid over
 * it, so values that have no control, such as the id and the colour chosen through the button,
 * carry through. The colour and file pickers are static functions returned by reference, so a
 * caller can replace the system dialogs. ausfuehren shows the dialog again and again until the
 * manager accepts the entry or the user cancels.
 */
#include "SubscriptionDialog.h"

#include "platform/UserDialogs.h"
#include "subscriptions/AboVerwaltung.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

QColor alsQColor(qint32 bgr)
{
    // Colours are kept with red in the low byte, so 0x336699 unpacks to red 0x99, green 0x66 and
    // blue 0x33.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace

std::function<bool(QWidget*, qint32&)>& SubscriptionDialog::farbWahl()
{
    // Assigning to farbWahl() replaces the picker for every later dialog. The picker returns false
    // on cancel and then leaves farbe unchanged.
    static std::function<bool(QWidget*, qint32&)> wahl = [](QWidget* parent, qint32& farbe) {
        const QColor c =
            QColorDialog::getColor(alsQColor(farbe), parent, QStringLiteral("Farbe des Kalenders"));
        if (!c.isValid())
            return false;
        // Packs the colour back in the same byte order: red 0x11, green 0x22 and blue 0x33 give
        // 0x332211.
        farbe = c.red() | (c.green() << 8) | (c.blue() << 16);
        return true;
    };
    return wahl;
}

std::function<QString(QWidget*)>& SubscriptionDialog::dateiWahl()
{
    static std::function<QString(QWidget*)> wahl = [](QWidget* parent) {
        // Returns an empty path on cancel, which the button handler treats as nothing chosen.
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Kalenderdatei abonnieren"), QString(),
                                            QStringLiteral("iCalendar-Dateien (*.ics);;Alle Dateien (*)"));
    };
    return wahl;
}

SubscriptionDialog::SubscriptionDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SubscriptionDialog"));
    setWindowTitle(QStringLiteral("Kalender abonnieren"));
    auto* layout = new QVBoxLayout(this);
    auto* hinweis =
        new QLabel(QStringLiteral("Die Termine eines abonnierten Kalenders erscheinen in seiner Farbe "
                                  "neben den eigenen. Sie sind nur zum Lesen da und werden regelmäßig "
                                  "neu abgerufen."));
    hinweis->setWordWrap(true);
    layout->addWidget(hinweis);

    auto* form = new QFormLayout;
    auto* adressZeile = new QHBoxLayout;
    m_adresse = new QLineEdit;
    m_adresse->setObjectName(QStringLiteral("Adresse"));
    m_adresse->setPlaceholderText(QStringLiteral("https://… oder webcal://…"));
    m_adresse->setToolTip(QStringLiteral("Benutzername und Passwort können in der Adresse stehen "
                                         "(https://name:passwort@…). Das Passwort wird sicher abgelegt "
                                         "und nicht wieder angezeigt."));
    m_adresse->setMinimumWidth(360);
    adressZeile->addWidget(m_adresse, 1);
    auto* datei = new QPushButton(QStringLiteral("Datei..."));
    datei->setObjectName(QStringLiteral("Datei"));
    // With autoDefault off, pressing Enter in the line edits triggers OK instead of this button.
    datei->setAutoDefault(false);
    connect(datei, &QPushButton::clicked, this, [this] {
        const QString pfad = dateiWahl()(this);
        if (pfad.isEmpty())
            return;
        m_adresse->setText(pfad);
        // The name is filled from the file only while the name field is empty; completeBaseName
        // drops only the last suffix, so "ferien.schule.ics" gives "ferien.schule".
        if (m_name->text().trimmed().isEmpty())
            m_name->setText(QFileInfo(pfad).completeBaseName());
    });
    adressZeile->addWidget(datei);
    form->addRow(QStringLiteral("&Adresse:"), adressZeile);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("Name"));
    form->addRow(QStringLiteral("&Name:"), m_name);
    m_farbe = new QPushButton;
    m_farbe->setObjectName(QStringLiteral("Farbe"));
    m_farbe->setAutoDefault(false);
    connect(m_farbe, &QPushButton::clicked, this, [this] {
        // The colour lives only in m_abo, not in any control, so abonnement() picks it up from
        // there.
        qint32 farbe = m_abo.farbe;
        if (farbWahl()(this, farbe)) {
            // Masked to the three colour bytes, so any higher bits from the picker are dropped.
            m_abo.farbe = farbe & 0xFFFFFF;
            farbeZeigen();
        }
    });
    form->addRow(QStringLiteral("&Farbe:"), m_farbe);
    m_intervall = new QSpinBox;
    m_intervall->setObjectName(QStringLiteral("Intervall"));
    // From 1 hour up to 720 hours, which is 30 days.
    m_intervall->setRange(1, 24 * 30);
    m_intervall->setSuffix(QStringLiteral(" Stunden"));
    m_intervall->setPrefix(QStringLiteral("alle "));
    form->addRow(QStringLiteral("&Abrufen:"), m_intervall);
    m_wecker = new QCheckBox(QStringLiteral("&Wecker auch für diese Termine"));
    m_wecker->setObjectName(QStringLiteral("Wecker"));
    form->addRow(QString(), m_wecker);
    m_sichtbar = new QCheckBox(QStringLiteral("Termine im Kalender &anzeigen"));
    m_sichtbar->setObjectName(QStringLiteral("Sichtbar"));
    form->addRow(QString(), m_sichtbar);
    layout->addLayout(form);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    knoepfe->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(knoepfe);
    // Starts from a default Abonnement, so every control and the colour button are filled even for
    // a new subscription.
    setAbonnement(Abonnement());
}

void SubscriptionDialog::setAbonnement(const Abonnement& abo)
{
    m_abo = abo;
    // The password stays where it is kept; a new one typed into the address replaces it.
    m_adresse->setText(abo.adresseMitBenutzer());
    m_name->setText(abo.name);
    m_intervall->setValue(abo.intervallStunden);
    m_wecker->setChecked(abo.wecker);
    m_sichtbar->setChecked(abo.sichtbar);
    farbeZeigen();
}

Abonnement SubscriptionDialog::abonnement() const
{
    Abonnement a = m_abo;
    a.adresse = m_adresse->text().trimmed();
    a.benutzer = Abonnement::hatZugang(a.adresse) ? QUrl(a.adresse).userName() : QString();
    a.name = m_name->text().trimmed();
    a.intervallStunden = m_intervall->value();
    a.wecker = m_wecker->isChecked();
    a.sichtbar = m_sichtbar->isChecked();
    return a;
}

void SubscriptionDialog::farbeZeigen()
{
    const QColor c = alsQColor(m_abo.farbe);
    m_farbe->setText(QStringLiteral("#") + Abonnement::farbeText(m_abo.farbe));
    // The text colour depends on the fill's lightness: below 128 the text is white, otherwise
    // black, so the hex code stays readable.
    m_farbe->setStyleSheet(
        QStringLiteral("background-color: %1; color: %2;")
            .arg(c.name(), c.lightness() < 128 ? QStringLiteral("white") : QStringLiteral("black")));
}

bool SubscriptionDialog::ausfuehren(SubscriptionDialog& dialog, AboVerwaltung& verwaltung, bool neu)
{
    // A rejected entry shows the error and reopens the dialog with the user's input still in
    // place; only Cancel ends the loop, returning false.
    while (dialog.exec() == QDialog::Accepted) {
        QString fehler;
        const Abonnement a = dialog.abonnement();
        if (neu ? verwaltung.hinzufuegen(a, &fehler) : verwaltung.aendern(a, &fehler)) {
            // The first fetch, or one from the new address; it runs without waiting.
            const Abonnement gespeichert = verwaltung.abo(a.name);
            // A new subscription is always fetched at once. An edited one is fetched only when its
            // stored last fetch time is not valid.
            if (neu || !gespeichert.letzterAbruf.isValid())
                verwaltung.aktualisieren(gespeichert.id);
            return true;
        }
        UserDialogs::instance().message(fehler, UserDialogs::Icon::Warning);
    }
    return false;
}

bool SubscriptionDialog::abonnieren(QWidget* parent, AboVerwaltung& verwaltung)
{
    SubscriptionDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Kalender abonnieren"));
    return ausfuehren(dialog, verwaltung, true);
}

bool SubscriptionDialog::bearbeiten(QWidget* parent, AboVerwaltung& verwaltung, const QString& id)
{
    const Abonnement abo = verwaltung.abo(id);
    // An unknown id returns false without showing the dialog.
    if (abo.id.isEmpty())
        return false;
    SubscriptionDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Abonnement ändern"));
    dialog.setAbonnement(abo);
    return ausfuehren(dialog, verwaltung, false);
}

} // namespace tirsanel
