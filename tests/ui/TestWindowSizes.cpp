// Every window of the calendar, made as small as it lets itself be made: it still has a
// sensible size, and every caption of a label, button or check box in it shows in full.
// CMake runs this suite at 100 % and at 200 % scaling, and with large text (fonts at 150 %).
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "support/ProgrammFixture.h"
#include "support/TestSupport.h"
#include "ui/main/CalendarProgram.h"
#include "ui/main/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

namespace {

const QDate kHeute(2026, 12, 13);

// Room a caption needs to show in full: its text, and for check boxes and radio buttons
// the indicator too. A pixel of the font's descent may go; more hides letters.
QSize needed(QWidget* w, const QString& text)
{
    const QFontMetrics fm = w->fontMetrics();
    const int height = fm.height() - 2;
    if (qobject_cast<QLabel*>(w) || w->inherits("QCheckBox") || w->inherits("QRadioButton"))
        return {w->minimumSizeHint().width(), height};
    QString plain = text;
    plain.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return {fm.horizontalAdvance(plain) + 2, height};
}

bool insideScrolledArea(QWidget* w, QWidget* window)
{
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(p))
            return true;
    return false;
}

// Captions that need more room than their widget has, or that the window cuts off.
QStringList cutCaptions(QWidget* window)
{
    QStringList cut;
    const auto check = [&](QWidget* w, const QString& text) {
        if (text.trimmed().isEmpty() || !w->isVisibleTo(window) || insideScrolledArea(w, window))
            return;
        const QString name = QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" \"") +
                             text + QStringLiteral("\"");
        const QSize need = needed(w, text);
        if (w->width() < need.width() || w->height() < need.height())
            cut << name + QStringLiteral(": %1x%2, braucht %3x%4")
                              .arg(w->width())
                              .arg(w->height())
                              .arg(need.width())
                              .arg(need.height());
        else if (!window->rect().contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size())))
            cut << name + QStringLiteral(" ragt aus dem Fenster");
    };
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!label->wordWrap() && label->pixmap().isNull() && label->textFormat() != Qt::RichText)
            check(label, label->text());
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        check(button, button->text());
    return cut;
}

QString sizeText(const QSize& size)
{
    return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}

// Every page of every tab widget in turn, since only the current page is laid out.
QStringList cutCaptionsOnEveryPage(QWidget* window)
{
    QStringList cut = cutCaptions(window);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            for (const QString& c : cutCaptions(window))
                if (!cut.contains(c))
                    cut << tabs->tabText(i) + QStringLiteral(": ") + c;
        }
        tabs->setCurrentIndex(current);
    }
    return cut;
}

} // namespace

class TestWindowSizes : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ProgrammFixture> m_fixture;
    CalendarProgram* m_programm = nullptr;
    double m_textFaktor = 0;
    double m_grundgroesse = 0;

    QWidget* zeigen(int id)
    {
        QWidget* window = m_programm->windows().window(WindowId(id));
        if (window)
            window->show();
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The desktop's large text reaches the program as a larger application font (the
        // platform theme's); the offscreen platform has no theme, so the suite sets it.
        m_textFaktor = qEnvironmentVariable("TIRSANEL_TEST_TEXT_SCALE").toDouble();
        m_grundgroesse = QApplication::font().pointSizeF();
        if (m_textFaktor > 0) {
            QFont gross = QApplication::font();
            gross.setPointSizeF(m_grundgroesse * m_textFaktor);
            QApplication::setFont(gross);
        }
        m_fixture = std::make_unique<test::ProgrammFixture>(QDateTime(kHeute, QTime(10, 0)));
        m_programm = &m_fixture->programm();
        QVERIFY(m_fixture->starten());
        if (m_textFaktor > 0)
            QCOMPARE(m_programm->mainWindow().font().pointSizeF(), m_grundgroesse * m_textFaktor);
    }

    void cleanupTestCase()
    {
        m_programm = nullptr;
        m_fixture.reset();
    }

    void smallestSizeShowsEverything_data()
    {
        QTest::addColumn<int>("id");
        for (const WindowInfo& info : ProgramWindows::table())
            QTest::newRow(qPrintable(info.objectName)) << int(info.id);
    }

    void smallestSizeShowsEverything()
    {
        QFETCH(int, id);
        QWidget* window = zeigen(id);
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        if (window->layout())
            window->layout()->activate();
        const QSize smallest = window->minimumSize();
        // Never collapsed to nothing, and small enough for a 1280 × 720 screen (a small
        // laptop, or a 2560 × 1440 screen at 200 %).
        QVERIFY2(smallest.width() >= 200 && smallest.height() >= 90, qPrintable(sizeText(smallest)));
        QVERIFY2(smallest.width() <= 1280 && smallest.height() <= 720, qPrintable(sizeText(smallest)));

        window->resize(smallest);
        QApplication::processEvents();
        const QStringList cut = cutCaptionsOnEveryPage(window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        window->hide();
    }

    // Lists and tables grow their rows with the font (large text, 200 %), so no row of text
    // is cut at its foot; and fields are as tall as their font asks for.
    void rowsGrowWithTheFont_data() { smallestSizeShowsEverything_data(); }
    void rowsGrowWithTheFont()
    {
        QFETCH(int, id);
        QWidget* window = zeigen(id);
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        QStringList zuKlein;
        for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
            if (!view->isVisibleTo(window) || !view->model() || view->model()->rowCount() == 0)
                continue;
            const QModelIndex erste = view->model()->index(0, 0, view->rootIndex());
            const int hoehe = view->visualRect(erste).height();
            const QString text = erste.data().toString();
            const QFont font = erste.data(Qt::FontRole).canConvert<QFont>()
                                   ? erste.data(Qt::FontRole).value<QFont>()
                                   : view->font();
            if (!text.isEmpty() && hoehe > 0 && hoehe < QFontMetrics(font).height())
                zuKlein << QStringLiteral("%1 \"%2\": Zeile %3, Schrift %4")
                               .arg(QString::fromLatin1(view->metaObject()->className()), text)
                               .arg(hoehe)
                               .arg(QFontMetrics(font).height());
        }
        for (QWidget* feld : window->findChildren<QWidget*>()) {
            if (!feld->isVisibleTo(window) ||
                !(qobject_cast<QLineEdit*>(feld) || qobject_cast<QComboBox*>(feld) ||
                  qobject_cast<QAbstractSpinBox*>(feld)))
                continue;
            if (feld->height() < feld->fontMetrics().height())
                zuKlein << QStringLiteral("%1 %2: %3 hoch, Schrift %4")
                               .arg(QString::fromLatin1(feld->metaObject()->className()), feld->objectName())
                               .arg(feld->height())
                               .arg(feld->fontMetrics().height());
        }
        QVERIFY2(zuKlein.isEmpty(), qPrintable(zuKlein.join(u'\n')));
        window->hide();
    }

    // Texts that a window sets in a font of its own grow with the desktop's large text as
    // well: none is smaller than the smallest design size (8 pt) times the text factor.
    void textsGrowWithTheFont_data() { smallestSizeShowsEverything_data(); }
    void textsGrowWithTheFont()
    {
        QFETCH(int, id);
        QWidget* window = zeigen(id);
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        const double faktor = m_textFaktor > 0 ? m_textFaktor : 1.0;
        const double kleinste = 8 * faktor * window->logicalDpiY() / 72.0 - 1;
        QStringList zuKlein;
        const auto pruefen = [&](QWidget* w, const QString& text) {
            if (text.trimmed().isEmpty() || !w->isVisibleTo(window) || w->property("miniatur").toBool())
                return;
            const int pixel = QFontInfo(w->font()).pixelSize();
            if (pixel < kleinste)
                zuKlein << QStringLiteral("%1 %2 \"%3\": %4 px, mindestens %5")
                               .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                                    text.left(30))
                               .arg(pixel)
                               .arg(kleinste, 0, 'f', 1);
        };
        for (QLabel* l : window->findChildren<QLabel*>())
            pruefen(l, l->text());
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            pruefen(b, b->text());
        for (QLineEdit* e : window->findChildren<QLineEdit*>())
            pruefen(e, e->text() + e->placeholderText() + QStringLiteral("x"));
        QVERIFY2(zuKlein.isEmpty(), qPrintable(zuKlein.join(u'\n')));
        window->hide();
    }
};

QTEST_MAIN(TestWindowSizes)
#include "TestWindowSizes.moc"
