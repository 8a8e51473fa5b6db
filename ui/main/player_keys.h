#pragma once
// The player's keys, window-wide: a key meant for the player acts whatever child of the main
// window has the keyboard focus (the file list, the folder tree, the path box, a button, the
// video's own native window, the map), so that a click somewhere never takes the keyboard
// away from the player. Only a text field being edited keeps its keys; other windows (dialogs,
// menus) keep theirs. The list and the tree keep Up, Down and Enter.

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace tavrilo {

// Whether `key` with `modifiers` is one of the player's keys (whatever it does at the moment).
bool IsPlayerKey(int key, Qt::KeyboardModifiers modifiers);

class PlayerKeys : public QObject {
  public:
    // `handle` runs for every player key pressed inside `window`; the key goes no further.
    PlayerKeys(QWidget& window, std::function<void(int key)> handle);
    ~PlayerKeys() override;

  protected:
    bool eventFilter(QObject* receiver, QEvent* e) override;

  private:
    // The receiver is the main window, one of its children or a native window inside it.
    bool Inside(QObject* receiver) const;

    QWidget& window_;
    std::function<void(int key)> handle_;
};

}  // namespace tavrilo
