/*
 * Builds the settings tab for the reminder alarm: two minute spin boxes, three check boxes and a
 * row of checkable buttons that choose which kinds of entry the alarm covers. inSteuerelemente
 * copies an Einstellungen into the widgets, and ausSteuerelementen copies the values back field by
 * field. The four category buttons sit in m_farbKnoepfe in the order R, G, B, Y, and both copy
 * methods rely on that order by index. ShowRClick keeps the text of each category button in step
 * with its checked state, and on every show farbenUebernehmen colours those buttons from
 * m_farbQuelle.
 */
#include "AlarmSettingsPage.h"

#include "storage/Einstellungen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

QLabel* ueberschrift(const QString& text)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

AlarmSettingsPage::AlarmSettingsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheet4"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(ueberschrift(QStringLiteral("Wecker")));

    m_minuten = new QSpinBox;
    m_minuten->setObjectName(QStringLiteral("WeckerMinuten"));
    // The range clamps loaded values: loading 0 shows 1.
    m_minuten->setRange(1, 1000000);
    m_minuten->setToolTip(QStringLiteral(
        "Der Wecker (im Hauptfenster aktivierbar) kann Sie an heutige Termine mit einer Meldung "
        "erinnern. Dazu muss der Termin mit einer Uhrzeit beginnen - z.B. \"09:45 Uni\"."));
    auto* minuten = new QHBoxLayout;
    minuten->addWidget(m_minuten);
    minuten->addWidget(new QLabel(QStringLiteral("Minuten im Voraus an die heutigen Termine erinnern")));
    minuten->addStretch();
    l->addLayout(minuten);

    m_genau = check("WeckerZumGenauenTermin", QStringLiteral("zum genauen Terminzeitpunkt auch erinnern"),
                    QStringLiteral("Erinnert auch noch einmal exakt dann an den Termin wenn er fällig ist."));
    m_piepsen =
        check("DoAkustikBeepPCSpeaker", QStringLiteral("akustische Erinnerung auch über PC-Speaker"),
              QStringLiteral("Spielt bei der Terminerinnerung nicht nur die wecker.wav ab sondern piepst "
                             "mit dem PC-Speaker."));
    m_klingeln =
        check("KlingelbisKlick", QStringLiteral("minütlich klingeln bis Meldung weggeklickt wird"),
              QStringLiteral("Klingelt bei fälligem Termin jede Minute bis die Meldung weggeklickt wid."));
    l->addWidget(m_genau);
    l->addWidget(m_piepsen);
    l->addWidget(m_klingeln);

    m_spaeter = new QSpinBox;
    m_spaeter->setObjectName(QStringLiteral("WeckerSpaeter"));
    // From 1 minute to one day; a stored 2000 would load as 1440.
    m_spaeter->setRange(1, 1440);
    m_spaeter->setToolTip(
        QStringLiteral("Nach so vielen Minuten erinnert der Wecker erneut, wenn Sie in seiner "
                       "Meldung \"Später erinnern\" wählen."));
    auto* spaeter = new QHBoxLayout;
    spaeter->addWidget(new QLabel(QStringLiteral("\"Später erinnern\" nach")));
    spaeter->addWidget(m_spaeter);
    spaeter->addWidget(new QLabel(QStringLiteral("Minuten")));
    spaeter->addStretch();
    l->addLayout(spaeter);

    l->addSpacing(8);
    l->addWidget(new QLabel(QStringLiteral("Den Wecker für die folgenden Terminarten nutzen:")));
    auto* arten = new QHBoxLayout;
    arten->setSpacing(2);
    m_normale = artKnopf("ShowN", QStringLiteral("○"), QStringLiteral("normale Termine"));
    arten->addWidget(m_normale);
    // The object names match the setting names without the Wecker prefix, and index i here is the
    // same index the copy methods use for R, G, B and Y.
    const char* namen[4] = {"ShowR", "ShowG", "ShowB", "ShowY"};
    const QStringList hinweise{
        QStringLiteral("Termine der ersten Kategorie"), QStringLiteral("Termine der zweiten Kategorie"),
        QStringLiteral("Termine der dritten Kategorie"), QStringLiteral("Termine der vierten Kategorie")};
    for (int i = 0; i < 4; ++i) {
        QToolButton* k = artKnopf(namen[i], an, hinweise[i]);
        QFont f = k->font();
        // Larger font for the category buttons; the minimum size is raised again because artKnopf
        // computed it for the default font.
        f.setPixelSize(24);
        k->setFont(f);
        k->setMinimumSize(k->minimumSize().expandedTo(k->sizeHint()));
        // A click toggles the checked state first, then this lambda refreshes the text of that one
        // button.
        connect(k, &QToolButton::clicked, this, [this, k] { ShowRClick(k); });
        m_farbKnoepfe.append(k);
        arten->addWidget(k);
    }
    m_serien = artKnopf("ShowST", QStringLiteral("Serie"), QStringLiteral("Serientermine"));
    arten->addWidget(m_serien);
    arten->addStretch();
    l->addLayout(arten);
    l->addStretch();
}

QCheckBox* AlarmSettingsPage::check(const char* name, const QString& text, const QString& hinweis)
{
    auto* b = new QCheckBox(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hinweis);
    return b;
}

QToolButton* AlarmSettingsPage::artKnopf(const char* name, const QString& text, const QString& hinweis)
{
    auto* k = new QToolButton;
    k->setObjectName(QString::fromLatin1(name));
    k->setText(text);
    k->setToolTip(hinweis);
    k->setCheckable(true);
    // At least 30 × 30, and never below what its text needs in a font with taller lines.
    k->setMinimumSize(QSize(30, 30).expandedTo(k->sizeHint()));
    return k;
}

// Looks a button up by object name, such as "ShowST"; returns null for an unknown name.
QToolButton* AlarmSettingsPage::knopf(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

// Sets the button's text from its checked state.
void AlarmSettingsPage::ShowRClick(QToolButton* knopf)
{
    knopf->setText(knopf->isChecked() ? an : aus);
}

void AlarmSettingsPage::inSteuerelemente(const Einstellungen& e)
{
    // The spin boxes clamp out-of-range settings silently, so loading and then saving can change
    // stored values.
    m_minuten->setValue(e.WeckerMinuten);
    m_spaeter->setValue(e.WeckerSpaeterMinuten);
    m_genau->setChecked(e.WeckerZumGenauenTermin);
    m_piepsen->setChecked(e.DoAkustikBeepPCSpeaker);
    m_klingeln->setChecked(e.KlingelbisKlick);
    m_normale->setChecked(e.WeckerShowN);
    const bool farben[4] = {e.WeckerShowR, e.WeckerShowG, e.WeckerShowB, e.WeckerShowY};
    for (int i = 0; i < 4; ++i) {
        m_farbKnoepfe[i]->setChecked(farben[i]);
        // setChecked does not emit clicked, so the text is refreshed here by hand.
        ShowRClick(m_farbKnoepfe[i]);
    }
    m_serien->setChecked(e.WeckerShowST);
}

void AlarmSettingsPage::ausSteuerelementen(Einstellungen& e) const
{
    e.WeckerMinuten = m_minuten->value();
    e.WeckerSpaeterMinuten = m_spaeter->value();
    e.WeckerZumGenauenTermin = m_genau->isChecked();
    e.DoAkustikBeepPCSpeaker = m_piepsen->isChecked();
    e.KlingelbisKlick = m_klingeln->isChecked();
    e.WeckerShowN = m_normale->isChecked();
    // Indices 0 to 3 are R, G, B and Y, the order in which the constructor filled m_farbKnoepfe.
    e.WeckerShowR = m_farbKnoepfe[0]->isChecked();
    e.WeckerShowG = m_farbKnoepfe[1]->isChecked();
    e.WeckerShowB = m_farbKnoepfe[2]->isChecked();
    e.WeckerShowY = m_farbKnoepfe[3]->isChecked();
    e.WeckerShowST = m_serien->isChecked();
}

void AlarmSettingsPage::farbenUebernehmen()
{
    // Without a colour source the list is empty and the palettes stay as they are; with fewer than
    // four colours only the first buttons change.
    const QList<QColor> farben = m_farbQuelle ? m_farbQuelle() : QList<QColor>();
    for (int i = 0; i < 4 && i < farben.size(); ++i) {
        QPalette pal = m_farbKnoepfe[i]->palette();
        pal.setColor(QPalette::ButtonText, farben[i]);
        m_farbKnoepfe[i]->setPalette(pal);
    }
    // The texts are refreshed for all four buttons, whether or not a colour arrived for them.
    for (QToolButton* k : std::as_const(m_farbKnoepfe))
        ShowRClick(k);
}

void AlarmSettingsPage::showEvent(QShowEvent* event)
{
    // The base class runs first, then the colours, so each showing picks up categories changed in
    // the meantime.
    QWidget::showEvent(event);
    farbenUebernehmen();
}

} // namespace tirsanel
