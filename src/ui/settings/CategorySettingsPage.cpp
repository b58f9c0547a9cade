/*
 * Lets the user edit the calendar's categories: a list on the left drawn by a custom delegate and
 * buttons on the right, each of which turns the current KategorienBearbeitung into a new one
 * through the category functions and hands it to aendern(). aendern() writes every change straight
 * into the calendar's live category list and emits bearbeitet(), while uebernehmen() saves the
 * files and emits uebernommen() only when saving succeeds. m_kat is the one shared state: it holds
 * the list, the default and the selected row, which the list widget's row changes keep up to date.
 * ausKalender() reloads m_kat from the calendar and anzeigen() redraws the list from it.
 */
#include "CategorySettingsPage.h"

#include "calendar/Kalender.h"
#include "platform/UserDialogs.h"
#include "ui/common/KalenderFragen.h"
#include "ui/settings/SettingsFields.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

// The stored colour keeps red in the lowest byte, green in the next and blue in the one above;
// 0x00FF8000 gives red 0, green 128, blue 255.
QColor alsQColor(qint32 farbe)
{
    return QColor(farbe & 0xFF, (farbe >> 8) & 0xFF, (farbe >> 16) & 0xFF);
}

// Reverses alsQColor(): red 0, green 128, blue 255 packs back to 0x00FF8000. Alpha is dropped.
qint32 alsFarbe(const QColor& c)
{
    return qint32(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Rows of the category list: colour swatch, number, name; the default category bold.
class KategorieDelegate : public QStyledItemDelegate
{
public:
    // Item data roles that anzeigen() fills: the packed colour and whether the row is the default
    // category.
    static constexpr int FarbRolle = Qt::UserRole;
    static constexpr int StandardRolle = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Every row is 18 pixels high, which matches the list's setUniformItemSizes(true).
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 18);
    }

    // Draws from fixed x offsets within the row: the swatch from 4 to 20, the row number from 25
    // to 50 and the name from 50 on. eventFilter() relies on the swatch lying in the first 20
    // pixels.
    void paint(QPainter* maler, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        maler->save();
        maler->fillRect(r,
                        (option.state & QStyle::State_Selected) ? QColor(Qt::lightGray) : QColor(Qt::white));
        maler->fillRect(QRect(r.left() + 4, r.top() + 2, 16, r.height() - 4),
                        alsQColor(index.data(FarbRolle).toInt()));
        QFont f = option.font;
        f.setBold(index.data(StandardRolle).toBool());
        maler->setFont(f);
        maler->setPen(Qt::gray);
        // The shown number is 1-based, so row 0 reads "1.", the same counting that m_kat.standard
        // uses.
        maler->drawText(QRect(r.left() + 25, r.top(), 25, r.height()), Qt::AlignVCenter,
                        QString::number(index.row() + 1) + u'.');
        maler->setPen(Qt::black);
        maler->drawText(QRect(r.left() + 50, r.top(), r.width() - 50, r.height()), Qt::AlignVCenter,
                        index.data(Qt::DisplayRole).toString());
        maler->restore();
    }
};

} // namespace

CategorySettingsPage::CategorySettingsPage(Kalender& kalender, QWidget* parent)
    : QWidget(parent), m_kalender(kalender)
{
    // The default chooser opens the colour dialog on the current colour. A cancelled dialog gives
    // an invalid QColor and so nothing, which leaves the category unchanged.
    m_farbWaehler = [this](qint32 farbe) -> std::optional<qint32> {
        const QColor c = QColorDialog::getColor(alsQColor(farbe), window());
        if (!c.isValid())
            return std::nullopt;
        return alsFarbe(c);
    };

    auto* l = new QHBoxLayout(this);
    auto* links = new QVBoxLayout;
    links->addWidget(new QLabel(QStringLiteral("Liste der Kategorien:")));
    m_lbKat = new QListWidget;
    m_lbKat->setObjectName(QStringLiteral("LBKat"));
    m_lbKat->setItemDelegate(new KategorieDelegate(m_lbKat));
    m_lbKat->setUniformItemSizes(true);
    // The selected row goes into m_kat, so every button acts on the row selected at that moment.
    // -1 means no row.
    connect(m_lbKat, &QListWidget::currentRowChanged, this, [this](int zeile) { m_kat.auswahl = zeile; });
    connect(m_lbKat, &QListWidget::itemDoubleClicked, this, [this] { titelAendern(); });
    // Clicks are watched on the viewport, where the items are, and not on the list widget itself.
    m_lbKat->viewport()->installEventFilter(this);
    links->addWidget(m_lbKat, 1);
    l->addLayout(links, 1);

    auto* rechts = new QVBoxLayout;
    // Adds each button in turn to the right column, so the call order here is the order on the
    // page.
    auto add = [&](const char* name, const QString& text, const QString& hinweis, auto aktion) {
        QPushButton* b = SettingsFields::knopf(name, text, hinweis);
        connect(b, &QPushButton::clicked, this, aktion);
        rechts->addWidget(b);
    };
    add("BKatHinzufuegen", QStringLiteral("hinzufügen"),
        QStringLiteral("Fügt am Ende der Liste eine neue Kategorie hinzu"), [this] {
            QString name;
            if (UserDialogs::instance().queryText(QStringLiteral("Neue Kategorie"), QStringLiteral("Titel:"),
                                                  name))
                aendern(kategorieHinzufuegen(m_kat, name));
        });
    add("BKatLoeschen", QStringLiteral("löschen"),
        QStringLiteral("Löscht die markierte Kategorie aus der Liste"),
        [this] { aendern(kategorieLoeschen(m_kat)); });
    add("bKatFarbeAendern", QStringLiteral("Farbe ändern"),
        QStringLiteral("Ändert die Farbe der markierten Kategorie. "), [this] { farbeWaehlen(); });
    add("bKatTitelAendern", QStringLiteral("Titel ändern"),
        QStringLiteral("Ändert den Titel der markierten Kategorie"), [this] { titelAendern(); });
    add("bKatNachOben", QStringLiteral("nach oben"),
        QStringLiteral("Verschiebt die markierte Kategorie nach oben"),
        [this] { aendern(kategorieNachOben(m_kat)); });
    add("bKatNachUnten", QStringLiteral("nach unten"),
        QStringLiteral("Verschiebt die markierte Kategorie nach unten"),
        [this] { aendern(kategorieNachUnten(m_kat)); });
    add("bKatAlsStdSetzen", QStringLiteral("Als Standard für neue Termine setzen"),
        QStringLiteral("Setzt die markierte Kategorie als Vorauswahl für neue Termine"),
        [this] { aendern(kategorieAlsStandard(m_kat)); });
    add("bKatStandardZuruecksetzen", QStringLiteral("Standard zurücksetzen"),
        QStringLiteral("Neue Termine werden somit wieder ohne vorausgewählte Kategorie erstellt."),
        [this] { aendern(kategorieStandardZuruecksetzen(m_kat)); });
    // The stretch pushes "Änderungen übernehmen" down to the bottom, apart from the editing
    // buttons.
    rechts->addStretch();
    add("BtnKatUebernehmen", QStringLiteral("Änderungen übernehmen"),
        QStringLiteral("Speichert die vorgenommenen Änderungen an den Kategorien"),
        [this] { uebernehmen(); });
    l->addLayout(rechts);
}

bool CategorySettingsPage::eventFilter(QObject* watched, QEvent* event)
{
    // A click on a colour swatch opens the colour dialog.
    if (watched == m_lbKat->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* maus = static_cast<QMouseEvent*>(event);
        // The release must be with the left button, in the swatch's 20-pixel strip, and on an
        // existing item. Clicks below the last row do nothing.
        if (maus->button() == Qt::LeftButton && maus->position().x() < 20 &&
            m_lbKat->itemAt(maus->position().toPoint()))
            farbeWaehlen();
    }
    return QWidget::eventFilter(watched, event);
}

void CategorySettingsPage::ausKalender()
{
    const int auswahl = m_kat.auswahl;
    m_kat.liste = m_kalender.kategorien().liste();
    m_kat.standard = m_kalender.kategorien().standard();
    // Keeps the selection only if that row still exists. For example, selection 5 with a reloaded
    // list of 3 becomes -1.
    m_kat.auswahl = auswahl < m_kat.liste.size() ? auswahl : -1;
    anzeigen();
}

void CategorySettingsPage::anzeigen()
{
    // clear() would otherwise emit currentRowChanged(-1) and wipe m_kat.auswahl before
    // setCurrentRow can restore it.
    const QSignalBlocker still(m_lbKat);
    m_lbKat->clear();
    for (qsizetype i = 0; i < m_kat.liste.size(); ++i) {
        auto* item = new QListWidgetItem(m_kat.liste.at(i).name, m_lbKat);
        item->setData(KategorieDelegate::FarbRolle, m_kat.liste.at(i).farbe);
        // m_kat.standard is 1-based with 0 for none. Standard 2 makes row 1 bold, and standard 0
        // leaves every row plain.
        item->setData(KategorieDelegate::StandardRolle, m_kat.standard == i + 1);
    }
    m_lbKat->setCurrentRow(m_kat.auswahl);
}

void CategorySettingsPage::aendern(const KategorienBearbeitung& neu)
{
    // An edit that changes nothing, such as "nach oben" on the first row if it returns the state
    // unchanged, neither touches the calendar nor emits bearbeitet().
    if (neu == m_kat)
        return;
    m_kat = neu;
    // The page edits the live list; only "Änderungen übernehmen" writes the files.
    m_kalender.kategorien().setListe(m_kat.liste);
    m_kalender.kategorien().setStandard(m_kat.standard);
    // Reads the default back so that the page shows whatever the calendar holds after
    // setStandard().
    m_kat.standard = m_kalender.kategorien().standard();
    anzeigen();
    Q_EMIT bearbeitet();
}

void CategorySettingsPage::farbeWaehlen()
{
    // Needs a selected row that is still in the list and a chooser. With an empty chooser the
    // swatch click does nothing.
    if (m_kat.auswahl < 0 || m_kat.auswahl >= m_kat.liste.size() || !m_farbWaehler)
        return;
    if (const auto farbe = m_farbWaehler(m_kat.liste.at(m_kat.auswahl).farbe))
        aendern(kategorieFarbeAendern(m_kat, *farbe));
}

void CategorySettingsPage::titelAendern()
{
    if (m_kat.auswahl < 0 || m_kat.auswahl >= m_kat.liste.size())
        return;
    QString name = m_kat.liste.at(m_kat.auswahl).name;
    // Opens the dialog with the current title already filled in. On cancel, nothing is changed.
    if (UserDialogs::instance().queryText(QStringLiteral("Kategorie"), QStringLiteral("Neuer Titel:"), name))
        aendern(kategorieUmbenennen(m_kat, name));
}

void CategorySettingsPage::uebernehmen()
{
    // Writes m_kat into the calendar again before saving, so the files get exactly what the page
    // shows.
    m_kalender.kategorien().setListe(m_kat.liste);
    m_kalender.kategorien().setStandard(m_kat.standard);
    const Result gespeichert = m_kalender.KategorienSpeichern(&kategorienFragen);
    UserDialogs::instance().tell(gespeichert);
    if (!gespeichert)
        return; // the window stays open with the edited list
    // Only after a successful save are the visibility entries rebuilt for the new category count,
    // and only then does uebernommen() fire.
    m_kalender.sichtbarkeit().weitereNeuAufbauen(m_kalender.kategorien().anzahl());
    Q_EMIT uebernommen();
}

} // namespace tirsanel
