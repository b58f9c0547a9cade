/*
 * Keeps the design combo box, the design manager and the settings in step. designListeLaden fills
 * the list, selects the remembered name, reads both the main and the year-overview design, and
 * records a stamp of each file. A choice by the user goes through CBDesignChange, which stores the
 * name under the hint key, reads that file and emits hauptDesignGeladen. While the reload action
 * is checked, the timer compares stamps every three seconds and rereads only a file whose stamp
 * changed. Each read's result is passed to UserDialogs.
 */
#include "DesignSelector.h"

#include "platform/UserDialogs.h"
#include "storage/SettingsStore.h"
#include "storage/WindowSections.h"
#include "view/DesignVerwaltung.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUrl>

namespace tirsanel {

namespace {
// Key in the Main settings section under which the chosen design name is remembered between runs.
const QString kHint = QStringLiteral("CBDesign.Hint");
} // namespace

DesignSelector::DesignSelector(DesignVerwaltung& designs, SettingsStore* settings, QWidget* parent)
    : QComboBox(parent), m_designs(designs), m_settings(settings)
{
    setObjectName(QStringLiteral("CBDesign"));
    setPlaceholderText(QStringLiteral("Design"));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setFocusPolicy(Qt::ClickFocus);

    m_menue = new QMenu(this);
    m_menue->setObjectName(QStringLiteral("PopDesign"));
    m_aendern = m_menue->addAction(QStringLiteral("Aktuelles Design ändern"));
    m_aendern->setObjectName(QStringLiteral("Designndern1"));
    m_neuLaden = m_menue->addAction(QStringLiteral("Design alle 3 Sekunden neu laden"));
    m_neuLaden->setObjectName(QStringLiteral("Alle5SekundenDesignneuladen1"));
    m_neuLaden->setCheckable(true);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("DesignRefreshTimer"));
    m_timer->setInterval(kNeuLadenMs);

    // The default opener hands the file to the desktop's handler for its type; setDateiOeffner can
    // replace it.
    m_oeffner = [](const QString& datei) { return QDesktopServices::openUrl(QUrl::fromLocalFile(datei)); };

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_menue->popup(mapToGlobal(p)); });
    connect(m_aendern, &QAction::triggered, this, &DesignSelector::Designndern1Click);
    // Switching the reload on takes fresh stamps first, so an edit saved before the switch does
    // not trigger a reread on the first tick.
    connect(m_neuLaden, &QAction::toggled, this, [this](bool an) {
        if (an) {
            m_hauptStempel = stempel(currentText());
            m_jahrStempel = stempel(jahresDesignName);
            m_timer->start();
        } else {
            m_timer->stop();
        }
    });
    connect(m_timer, &QTimer::timeout, this, &DesignSelector::DesignRefreshTimerTimer);
    connect(this, &QComboBox::currentIndexChanged, this, &DesignSelector::CBDesignChange);
}

QString DesignSelector::dateiVon(const QString& name) const
{
    return QDir(m_designs.programmordner()).filePath(name + QStringLiteral(".des"));
}

QString DesignSelector::stempel(const QString& name) const
{
    // A missing file gives an empty stamp. An empty stamp differs from a stored one, so a design
    // file that disappears is read once more on the next tick. Example: a file last modified at
    // 1700000000000 ms with 2048 bytes gives "1700000000000/2048".
    const QFileInfo info(dateiVon(name));
    if (!info.exists())
        return {};
    // The size as well: two saves within the file system's time resolution still differ there.
    return QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('/') +
           QString::number(info.size());
}

bool DesignSelector::designListeLaden(int bildschirmDpi)
{
    m_dpi = bildschirmDpi;
    const QStringList namen = m_designs.designs();
    {
        // m_laden stays true until the block ends, including on the early return. The index
        // changes from clear, addItems and setCurrentIndex therefore never reach CBDesignChange;
        // the design is read once below instead.
        const QScopedValueRollback<bool> guard(m_laden, true);
        clear();
        addItems(namen);
        if (namen.isEmpty())
            return false;
        const QString gemerkt = m_settings ? m_settings->value(WindowSections::Main, kHint) : QString();
        const int index = namen.indexOf(gemerkt);
        // A remembered name that is no longer listed, or a missing settings store, falls back to
        // the first design.
        setCurrentIndex(index >= 0 ? index : 0);
    }
    // Wide enough for the longest name in the font actually used: none is cut off, however
    // tight the tool bar gets.
    setMinimumWidth(sizeHint().width());
    m_designs.setDarstellung(m_dpi);
    UserDialogs::instance().tell(m_designs.setDesignFromFile(currentText(), m_designs.hauptDesign()));
    UserDialogs::instance().tell(m_designs.setDesignFromFile(jahresDesignName, m_designs.jahresDesign()));
    m_hauptStempel = stempel(currentText());
    m_jahrStempel = stempel(jahresDesignName);
    return true;
}

void DesignSelector::CBDesignChange(int index)
{
    // Skips the changes made while the list is being filled, and the index -1 of an emptied box.
    if (m_laden || index < 0)
        return;
    const QString name = itemText(index);
    if (m_settings)
        m_settings->setValue(WindowSections::Main, kHint, name);
    UserDialogs::instance().tell(m_designs.setDesignFromFile(name, m_designs.hauptDesign()));
    m_designs.setDarstellung(m_dpi);
    m_hauptStempel = stempel(name);
    Q_EMIT hauptDesignGeladen();
}

void DesignSelector::naechstesDesign()
{
    // With no design or a single one there is nothing to step to. With three designs, index 2
    // wraps to (2 + 1) % 3 = 0.
    if (count() <= 1)
        return;
    setCurrentIndex((currentIndex() + 1) % count());
}

void DesignSelector::Designndern1Click()
{
    const QString datei = dateiVon(currentText());
    // Nothing happens without a selection or when the file is gone; the opener's return value is
    // not used.
    if (currentIndex() < 0 || !QFileInfo::exists(datei))
        return;
    m_oeffner(datei);
}

void DesignSelector::DesignRefreshTimerTimer()
{
    // While the year overview is visible, only its file is checked; the main design is not
    // compared again until the overview is hidden.
    if (m_jahrSichtbar && m_jahrSichtbar()) {
        const QString s = stempel(jahresDesignName);
        if (s == m_jahrStempel)
            return;
        m_jahrStempel = s;
        UserDialogs::instance().tell(m_designs.setDesignFromFile(jahresDesignName, m_designs.jahresDesign()));
        Q_EMIT jahresDesignGeladen();
        return;
    }
    const QString name = currentText();
    const QString s = stempel(name);
    // An empty name means nothing is selected; an unchanged stamp means there is nothing to
    // reread.
    if (name.isEmpty() || s == m_hauptStempel)
        return;
    m_hauptStempel = s;
    UserDialogs::instance().tell(m_designs.setDesignFromFile(name, m_designs.hauptDesign()));
    m_designs.setDarstellung(m_dpi);
    Q_EMIT hauptDesignGeladen();
}

} // namespace tirsanel
