#include "ui/main/player_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>

namespace tavrilo {
namespace {

// A field whose text the user types into: it keeps every key it takes.
bool EditsText(QObject* receiver) {
    if (auto* line = qobject_cast<QLineEdit*>(receiver)) {
        return !line->isReadOnly();
    }
    if (auto* text = qobject_cast<QTextEdit*>(receiver)) {
        return !text->isReadOnly();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(receiver)) {
        return !plain->isReadOnly();
    }
    if (auto* combo = qobject_cast<QComboBox*>(receiver)) {
        return combo->isEditable();
    }
    return qobject_cast<QAbstractSpinBox*>(receiver) != nullptr;
}

QWindow* NativeWindowOf(QObject* o) {
    if (auto* w = qobject_cast<QWidget*>(o)) {
        return w->window()->windowHandle();
    }
    return qobject_cast<QWindow*>(o);
}

}  // namespace

bool PlayerKeys::IsPlayerKey(int key, Qt::KeyboardModifiers modifiers) const {
    // Shift gives '+' on most keyboards, and the keypad's keys carry their own flag; a key
    // held with Ctrl, Alt or Meta belongs to someone else.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

PlayerKeys::PlayerKeys(QWidget& window, std::span<const int> keys,
                       std::function<void(int key)> handle)
    : QObject(&window), window_(window), keys_(keys), handle_(std::move(handle)) {
    qApp->installEventFilter(this);
}

PlayerKeys::~PlayerKeys() {
    qApp->removeEventFilter(this);
}

bool PlayerKeys::Inside(QObject* receiver) const {
    if (auto* w = qobject_cast<QWidget*>(receiver); w != nullptr && w->window() == &window_) {
        return true;
    }
    // A native window embedded in the main window (the video, the map's page) has the main
    // window's among its parents.
    const QWindow* main = window_.windowHandle();
    for (QWindow* w = NativeWindowOf(receiver); w != nullptr && main != nullptr; w = w->parent()) {
        if (w == main) {
            return true;
        }
    }
    return false;
}

bool PlayerKeys::eventFilter(QObject* receiver, QEvent* e) {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(e);
    if (!IsPlayerKey(key->key(), key->modifiers()) || EditsText(receiver) || !Inside(receiver)) {
        return false;
    }
    if (e->type() == QEvent::ShortcutOverride) {
        // Ours before any shortcut of a child: the key press follows and is handled below.
        key->accept();
        return true;
    }
    handle_(key->key());
    return true;
}

}  // namespace tavrilo
