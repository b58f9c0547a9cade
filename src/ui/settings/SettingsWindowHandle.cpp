#include "SettingsWindowHandle.h"

#include "ui/settings/SettingsWindow.h"

namespace tirsanel {

SettingsWindow& SettingsWindowHandle::get()
{
    if (!m_window && m_builder)
        m_builder();
    Q_ASSERT(m_window);
    return *m_window;
}

void SettingsWindowHandle::whenBuilt(Wiring wiring)
{
    if (m_window)
        wiring(*m_window);
    else
        m_wiring.append(std::move(wiring));
}

void SettingsWindowHandle::built(SettingsWindow& window)
{
    m_window = &window;
    // Taken out first: a wiring may itself ask for the window.
    const QList<Wiring> wiring = std::exchange(m_wiring, {});
    for (const Wiring& w : wiring)
        w(window);
}

} // namespace tirsanel
