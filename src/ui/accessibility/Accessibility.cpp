/*
 * Hooks the program's own accessible objects into Qt and fills in accessible names that widgets
 * lack. install registers fabrik, which Qt asks for an interface by class name, and an
 * application-wide Aufpasser filter. On polish, tool-tip change and show, that filter names
 * symbol-only buttons from their tool tips, and unlabelled input fields from a nearby label, the
 * tool tip or a group box title. On focus changes it repaints the painted views and, one
 * event-loop turn later, reports the focused day, month or year item. notify passes every event to
 * an optional test listener before Qt, and announce raises a name change and an alert for a
 * message.
 */
#include "Accessibility.h"

#include "DayListAccessible.h"
#include "MonthStripAccessible.h"
#include "TabBarAccessible.h"
#include "YearOverviewAccessible.h"
#include "ui/main/DayList.h"
#include "ui/main/MonthStrip.h"
#include "ui/main/YearOverviewWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>

namespace tirsanel {

namespace {

// Marks names this file gave, so a changed tool tip may replace them but a name set by
// the widget's owner is never touched.
constexpr char kAutoName[] = "tirsanelAutoName";

// Qt calls this with a class name and the object it wants an interface for; a null return leaves
// the object to Qt's own interfaces. Non-widgets are refused before any cast, and the names are
// compared as exact strings.
QAccessibleInterface* fabrik(const QString& klasse, QObject* objekt)
{
    if (!objekt || !objekt->isWidgetType())
        return nullptr;
    if (klasse == QLatin1String(DayList::staticMetaObject.className()))
        return new DayListAccessible(static_cast<DayList*>(objekt));
    if (klasse == QLatin1String(MonthStrip::staticMetaObject.className()))
        return new MonthStripAccessible(static_cast<MonthStrip*>(objekt));
    if (klasse == QLatin1String(YearOverviewWindow::staticMetaObject.className()))
        return new YearOverviewAccessible(static_cast<YearOverviewWindow*>(objekt));
    if (klasse == QLatin1String("QTabBar"))
        return new TabBarAccessible(static_cast<QTabBar*>(objekt));
    return nullptr;
}

// Gives a button whose text has no letters a name taken from its tool tip. A name counts as the
// owner's own when it is non-empty and differs from the one stored under kAutoName; then nothing
// changes. Otherwise a new tool tip replaces an earlier automatic name, e.g. tool tip "Woche
// (Strg+W)" with text "12" gives "Woche, 12".
void nameAusHinweis(QAbstractButton* knopf)
{
    const bool eigenerName = !knopf->accessibleName().isEmpty() &&
                             knopf->accessibleName() != knopf->property(kAutoName).toString();
    if (eigenerName || !Accessibility::symbolOnly(knopf->text()))
        return;
    QString name = Accessibility::nameFromToolTip(knopf->toolTip());
    // An empty first tool-tip line leaves any earlier name as it is.
    if (name.isEmpty())
        return;
    const QString text = knopf->text().trimmed();
    // A symbol such as "⇩" adds nothing to the name, but a number such as a count must still be
    // heard, so any digit keeps the whole trimmed text.
    if (!text.isEmpty() && text.contains(QRegularExpression(QStringLiteral("\\d"))))
        name += QStringLiteral(", ") + text;
    knopf->setAccessibleName(name);
    // The property records exactly the name set here, so the check at the top can tell it from a
    // name set later by other code.
    knopf->setProperty(kAutoName, name);
}

// The editable or scrollable controls that are named from their surroundings when shown; buttons
// take their name from the tool tip instead.
bool istEingabefeld(const QObject* o)
{
    return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QAbstractSpinBox*>(o) ||
           qobject_cast<const QComboBox*>(o) || qobject_cast<const QTextEdit*>(o) ||
           qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QAbstractItemView*>(o) ||
           qobject_cast<const QAbstractSlider*>(o);
}

// The title of the frame around a field that has no label of its own.
QString rahmenTitel(const QWidget* feld)
{
    // Walks up to the enclosing window and stops at the first group box, so an inner box's title
    // wins over an outer one.
    for (const QWidget* w = feld->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* rahmen = qobject_cast<const QGroupBox*>(w))
            return rahmen->title();
    }
    return {};
}

QLabel* alsBeschriftung(QLayoutItem* item)
{
    // A layout item counts as a label only if it holds a QLabel with visible text that is not
    // already some field's buddy; a null or widget-less item gives null.
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label && !label->text().trimmed().isEmpty() && !label->buddy() ? label : nullptr;
}

// The label a sighted user reads the field by: the form's label, the grid cell to its left,
// or the label just before it in a row or column.
QLabel* beschriftungIn(QLayout* layout, QWidget* feld)
{
    if (!layout)
        return nullptr;
    // indexOf finds only direct items of this layout; -1 means the field sits in a nested layout
    // or not here at all.
    const int i = layout->indexOf(feld);
    if (i >= 0) {
        // In a form, the row's label widget is used directly, without the text and buddy checks of
        // alsBeschriftung; a label that is not a QLabel gives null.
        if (auto* form = qobject_cast<QFormLayout*>(layout))
            return qobject_cast<QLabel*>(form->labelForField(feld));
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int zeile = 0, spalte = 0, zeilen = 0, spalten = 0;
            grid->getItemPosition(i, &zeile, &spalte, &zeilen, &spalten);
            // The grid cell to the left is preferred, e.g. a field at row 2, column 1 is named by
            // the item at (2, 0); if that cell is no label the search ends there. Only a field in
            // column 0 looks at the cell above, and one at (0, 0) gets none.
            if (spalte > 0)
                return alsBeschriftung(grid->itemAtPosition(zeile, spalte - 1));
            return zeile > 0 ? alsBeschriftung(grid->itemAtPosition(zeile - 1, spalte)) : nullptr;
        }
        // Box layouts: the item just before the field in layout order.
        return i > 0 ? alsBeschriftung(layout->itemAt(i - 1)) : nullptr;
    }
    // Depth-first search of the nested layouts; widget and spacer items have no layout, which
    // returns null at once.
    for (int k = 0; k < layout->count(); ++k) {
        if (QLabel* l = beschriftungIn(layout->itemAt(k)->layout(), feld))
            return l;
    }
    return nullptr;
}

// Turns label text into a spoken name: strips rich-text tags, the mnemonic '&' and trailing
// colons, e.g. "<b>&Uhrzeit:</b>" becomes "Uhrzeit".
QString ohneZeichen(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.remove(QLatin1Char('&'));
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// Fields laid out beside a label without being its buddy get the label's text as name, so
// a reader says "Uhrzeit, Eingabefeld" instead of only "Eingabefeld".
void feldBenennen(QWidget* feld)
{
    // Any existing name, the owner's or an earlier automatic one, stops here, so unlike a button a
    // field is named only once; without a parent there are no siblings or layout to read.
    if (!feld->accessibleName().isEmpty() || !feld->parentWidget())
        return;
    QLabel* label = nullptr;
    const auto labels = feld->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    // A sibling label with this field as buddy wins over layout position; if several qualify, the
    // last one found is used.
    for (QLabel* l : labels) {
        if (l->buddy() == feld)
            label = l;
    }
    if (!label)
        label = beschriftungIn(feld->parentWidget()->layout(), feld);
    QString name = label ? ohneZeichen(label->text()) : QString();
    // Fallback order: label text, first tool-tip line, then the enclosing group box title; if all
    // are empty the field stays unnamed.
    if (name.isEmpty())
        name = Accessibility::nameFromToolTip(feld->toolTip());
    if (name.isEmpty())
        name = ohneZeichen(rahmenTitel(feld));
    if (name.isEmpty())
        return;
    feld->setAccessibleName(name);
    feld->setProperty(kAutoName, name);
}

// Application-wide event filter that only reads events: it returns false for every event, so each
// one still reaches its widget.
class Aufpasser : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* objekt, QEvent* ereignis) override
    {
        switch (ereignis->type()) {
        // Buttons are renamed on polish, show and each tool-tip change; input fields are named
        // only on Show.
        case QEvent::Polish:
        case QEvent::ToolTipChange:
        case QEvent::Show:
            if (auto* knopf = qobject_cast<QAbstractButton*>(objekt))
                nameAusHinweis(knopf);
            else if (ereignis->type() == QEvent::Show && istEingabefeld(objekt))
                feldBenennen(static_cast<QWidget*>(objekt));
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Focus going in or out is handled alike for repainting; only gaining focus schedules
            // a report.
            fokus(objekt, ereignis->type() == QEvent::FocusIn);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The widget's own focus event goes out first; the day inside it follows, so a screen
    // reader ends on the day, not on "list".
    static void fokus(QObject* objekt, bool hinein)
    {
        if (auto* liste = qobject_cast<DayList*>(objekt)) {
            // Repainted on both gaining and losing focus, so what is drawn matches the new focus
            // state.
            liste->viewport()->update();
            if (hinein)
                QTimer::singleShot(0, liste, [liste] { DayListAccessible::auswahlMelden(liste); });
        } else if (auto* leiste = qobject_cast<MonthStrip*>(objekt)) {
            if (hinein)
                QTimer::singleShot(0, leiste, [leiste] { MonthStripAccessible::fokusMelden(leiste); });
        } else if (auto* jahr = qobject_cast<YearOverviewWindow*>(objekt)) {
            jahr->update();
            if (hinein)
                QTimer::singleShot(0, jahr, [jahr] { YearOverviewAccessible::fokusMelden(jahr); });
        }
    }
};

} // namespace

void Accessibility::install()
{
    // A static flag makes a second call a no-op, so no second factory or filter is added; without
    // a QApplication nothing is installed and the flag stays unset, so a later call can still
    // succeed. The filter is parented to qApp and lives as long as the application does.
    static bool installiert = false;
    if (installiert || !qApp)
        return;
    installiert = true;
    QAccessible::installFactory(fabrik);
    qApp->installEventFilter(new Aufpasser(qApp));
}

QString Accessibility::nameFromToolTip(const QString& toolTip)
{
    // Only the first line counts, and one trailing bracketed part, round or square, is removed
    // together with the spaces around it. E.g. "Suche [F3]\nDetails" gives "Suche", and "A (B)
    // (C)" keeps "A (B)". A tool tip that is only such a part gives an empty name.
    QString zeile = toolTip.section(u'\n', 0, 0).trimmed();
    static const QRegularExpression kuerzel(QStringLiteral("\\s*(\\([^()]*\\)|\\[[^\\[\\]]*\\])\\s*$"));
    zeile.remove(kuerzel);
    return zeile;
}

bool Accessibility::symbolOnly(const QString& text)
{
    // True for empty text and for text of digits, punctuation or symbols only; a single letter
    // anywhere makes it false.
    for (const QChar c : text) {
        if (c.isLetter())
            return false;
    }
    return true;
}

std::function<void(QAccessibleEvent&)>& zuhoerer()
{
    // Function-local static, created on the first call, so notify and setListener share one
    // listener.
    static std::function<void(QAccessibleEvent&)> z;
    return z;
}

void Accessibility::notify(QAccessibleEvent& event)
{
    // The listener sees every event, even when no assistive technology is active; Qt is told in
    // every case afterwards.
    if (zuhoerer())
        zuhoerer()(event);
    QAccessible::updateAccessibility(&event);
}

void Accessibility::setListener(std::function<void(QAccessibleEvent&)> listener)
{
    // Passing an empty function removes the listener.
    zuhoerer() = std::move(listener);
}

void Accessibility::announce(QWidget* widget, const QString& text)
{
    // A null widget or blank text sends nothing. Otherwise a NameChanged and then an Alert event
    // for the widget go through notify, so a test listener sees both in that order.
    if (!widget || text.trimmed().isEmpty())
        return;
    // The name carries the text, so a reader that follows name changes rather than alerts
    // says it too.
    QAccessibleEvent name(widget, QAccessible::NameChanged);
    notify(name);
    QAccessibleEvent alarm(widget, QAccessible::Alert);
    notify(alarm);
}

} // namespace tirsanel
