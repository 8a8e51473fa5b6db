#pragma once
// The player's keys, window-wide: a key meant for the player acts whatever child of the main
// window has the keyboard focus (the file list, the folder tree, the path box, a button, the
// video's own native window, the map), so that a click somewhere never takes the keyboard
// away from the player. Only a text field being edited keeps its keys; other windows (dialogs,
// menus) keep theirs. The list and the tree keep Up, Down and Enter.

#include <QObject>
#include <functional>
#include <span>

class QKeyEvent;
class QWidget;

namespace tavrilo {

class PlayerKeys : public QObject {
  public:
    // `handle` runs for every press of one of `keys` inside `window` (whatever the key does at
    // the moment); the key goes no further. `keys` outlives this.
    PlayerKeys(QWidget& window, std::span<const int> keys, std::function<void(int key)> handle);
    ~PlayerKeys() override;

  protected:
    bool eventFilter(QObject* receiver, QEvent* e) override;

  private:
    // The receiver is the main window, one of its children or a native window inside it.
    bool Inside(QObject* receiver) const;
    // `key` with `modifiers` is one of the player's.
    bool IsPlayerKey(int key, Qt::KeyboardModifiers modifiers) const;

    QWidget& window_;
    std::span<const int> keys_;
    std::function<void(int key)> handle_;
};

}  // namespace tavrilo
