/*
 * Recognises the circumflex key in its several key-event forms. On X11 builds it also installs a
 * native filter that offers a press of that key to a focused input-method field as a
 * dead-circumflex key event, before Qt's input handling sees it. matches checks the Qt key code
 * first and falls back to the scan code when the code was lost. install needs a running
 * QGuiApplication on the xcb platform and adds one filter per application object.
 */
#include "CircumflexKey.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>

#if defined(TIRSANEL_WITH_XCB) && QT_CONFIG(xcb)
#include <cstdlib>
#include <xcb/xcb.h>
// This is defined only when the build asks for XCB and Qt has it; without it install does nothing
// and only matches is left.
#define TIRSANEL_CIRCUMFLEX_NATIVE 1
#endif

namespace tirsanel {

namespace {

bool isDeadKey(int key)
{
    // Qt numbers its dead keys in one contiguous block, so this range check covers all of them.
    return key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay;
}

#ifdef TIRSANEL_CIRCUMFLEX_NATIVE

constexpr quint32 kDeadCircumflexSym = 0xfe52;
constexpr quint32 kAsciiCircumSym = 0x5e;

// Whether the focus takes its text through an input method: only there can the key get lost.
bool takesInputMethod(QObject* target)
{
    QInputMethodQueryEvent query(Qt::ImEnabled);
    // The focus object itself is asked; an object without input method support answers false and
    // keeps the key as a plain dead key.
    QCoreApplication::sendEvent(target, &query);
    return query.value(Qt::ImEnabled).toBool();
}

Qt::KeyboardModifiers modifiersOf(quint16 state)
{
    Qt::KeyboardModifiers m;
    if (state & XCB_MOD_MASK_SHIFT)
        m |= Qt::ShiftModifier;
    if (state & XCB_MOD_MASK_CONTROL)
        m |= Qt::ControlModifier;
    if (state & XCB_MOD_MASK_1)
        m |= Qt::AltModifier;
    if (state & XCB_MOD_MASK_4)
        m |= Qt::MetaModifier;
    return m;
}

// The symbol of the key's first level in the active layout group, as the server maps it now.
quint32 keysymOf(xcb_connection_t* connection, xcb_keycode_t code, quint16 state)
{
    xcb_get_keyboard_mapping_reply_t* reply =
        xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, code, 1), nullptr);
    if (!reply)
        return 0;
    const int perCode = reply->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    // Bits 13 and 14 of the state hold the group. For state 0x2000 (group 1) with at least three
    // symbols per code, the third symbol is taken; every other case takes the first.
    const int group = (state >> 13) & 3;
    const int index = group == 1 && perCode > 2 ? 2 : 0;
    const quint32 sym = perCode > index ? syms[index] : 0;
    std::free(reply);
    return sym;
}

class NativeFilter : public QAbstractNativeEventFilter
{
public:
    explicit NativeFilter(xcb_connection_t* connection) : m_connection(connection) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* generic = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client, so it is masked off before the
        // type is compared.
        if ((generic->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        QObject* target = QGuiApplication::focusObject();
        if (!target || !takesInputMethod(target))
            return false;
        const auto* press = static_cast<const xcb_key_press_event_t*>(message);
        const quint32 sym = keysymOf(m_connection, press->detail, press->state);
        if (sym != kDeadCircumflexSym && sym != kAsciiCircumSym)
            return false;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Dead_Circumflex, modifiersOf(press->state), press->detail,
                      sym, press->state, QString());
        // The event starts unaccepted, so it is marked only by a handler that really takes the
        // key; returning true then keeps the native press away from Qt.
        key.setAccepted(false);
        QCoreApplication::sendEvent(target, &key);
        // Nobody wanted it: the input method gets the key as usual and may put an accent on
        // the next letter.
        return key.isAccepted();
    }

private:
    xcb_connection_t* m_connection;
};

#endif

} // namespace

bool CircumflexKey::matches(const QKeyEvent& event)
{
    const int key = event.key();
    if (key == Qt::Key_AsciiCircum || key == Qt::Key_Dead_Circumflex)
        return true;
    const bool keyLost = key == 0 || key == Qt::Key_unknown || isDeadKey(key);
    // For example, a press reported as Qt::Key_Dead_Grave with scan code 49 on Linux still
    // matches, since only the position is trusted in that case.
    return keyLost && event.nativeScanCode() == scanCode;
}

void CircumflexKey::install()
{
#ifdef TIRSANEL_CIRCUMFLEX_NATIVE
    static QCoreApplication* installedFor = nullptr;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // installedFor makes repeated calls for the same application do nothing, while a new
    // application object gets its own filter.
    if (!app || installedFor == app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    // Lives as long as the application; removed from it when the application goes.
    auto* filter = new NativeFilter(x11->connection());
    app->installNativeEventFilter(filter);
    // The lambda has no context object, so the connection lasts until the application is
    // destroyed.
    QObject::connect(app, &QObject::destroyed, [filter] { delete filter; });
    installedFor = app;
#endif
}

} // namespace tirsanel
