#include "Accessibility.h"

#include "DayListAccessible.h"
#include "MonthStripAccessible.h"
#include "YearOverviewAccessible.h"
#include "ui/DayList.h"
#include "ui/MonthStrip.h"
#include "ui/YearOverviewWindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QRegularExpression>
#include <QTimer>

namespace tirsanel {

namespace {

// Marks names this file gave, so a changed tool tip may replace them but a name set by
// the widget's owner is never touched.
constexpr char kAutoName[] = "tirsanelAutoName";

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
    return nullptr;
}

void nameAusHinweis(QAbstractButton* knopf)
{
    const bool eigenerName = !knopf->accessibleName().isEmpty() && !knopf->property(kAutoName).toBool();
    if (eigenerName || !Accessibility::symbolOnly(knopf->text()))
        return;
    QString name = Accessibility::nameFromToolTip(knopf->toolTip());
    if (name.isEmpty())
        return;
    const QString text = knopf->text().trimmed();
    if (!text.isEmpty() && text.contains(QRegularExpression(QStringLiteral("\\d"))))
        name += QStringLiteral(", ") + text;
    knopf->setAccessibleName(name);
    knopf->setProperty(kAutoName, true);
}

class Aufpasser : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* objekt, QEvent* ereignis) override
    {
        switch (ereignis->type()) {
        case QEvent::Polish:
        case QEvent::ToolTipChange:
        case QEvent::Show:
            if (auto* knopf = qobject_cast<QAbstractButton*>(objekt))
                nameAusHinweis(knopf);
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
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
            liste->viewport()->update();
            if (hinein)
                QTimer::singleShot(0, liste, [liste] { DayListAccessible::auswahlMelden(liste); });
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
    static bool installiert = false;
    if (installiert || !qApp)
        return;
    installiert = true;
    QAccessible::installFactory(fabrik);
    qApp->installEventFilter(new Aufpasser(qApp));
}

QString Accessibility::nameFromToolTip(const QString& toolTip)
{
    QString zeile = toolTip.section(u'\n', 0, 0).trimmed();
    static const QRegularExpression kuerzel(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    zeile.remove(kuerzel);
    return zeile;
}

bool Accessibility::symbolOnly(const QString& text)
{
    for (const QChar c : text) {
        if (c.isLetter())
            return false;
    }
    return true;
}

void Accessibility::announce(QWidget* widget, const QString& text)
{
    if (!widget || text.trimmed().isEmpty())
        return;
    // The name carries the text, so a reader that follows name changes rather than alerts
    // says it too.
    QAccessibleEvent name(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    QAccessibleEvent alarm(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alarm);
}

} // namespace tirsanel
