#pragma once

#include <QList>
#include <QPointer>
#include <functional>

namespace tirsanel {

class SettingsWindow;

// The settings window is built the first time someone needs it, not at start: it is
// the largest window, and the options everybody reads live in the settings model.
// The parts that work with the window's pages register their wiring here; it runs
// once the window exists, in the order it was registered.
class SettingsWindowHandle
{
public:
    using Builder = std::function<void()>; // makes the window and hands it to built()
    using Wiring = std::function<void(SettingsWindow& window)>;

    void setBuilder(Builder builder) { m_builder = std::move(builder); }

    // The window, built now when it does not exist yet.
    SettingsWindow& get();
    // The window, or null while nobody has needed it.
    SettingsWindow* ifBuilt() const { return m_window; }
    // Runs at once when the window exists, otherwise right after it is built.
    void whenBuilt(Wiring wiring);
    // Called by the builder with the new window: runs the wiring registered so far.
    void built(SettingsWindow& window);

private:
    Builder m_builder;
    QPointer<SettingsWindow> m_window;
    QList<Wiring> m_wiring;
};

} // namespace tirsanel
