#pragma once
// What the benchmarks that run the real main window share: the window's options on a card,
// with no removable drives looked at and the messages printed instead of shown.

#include <QApplication>
#include <QDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "ui/main/c_quovel_dlg.h"

namespace tavrilo::bench {

// Runs the event loop until `done` holds, `limit` at most; whether it held.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

class NoDrives : public DriveSource {
  public:
    std::vector<Volume> Volumes() const override { return {}; }
};

// The options of a window on `card`; its settings in a folder of the temporary folder named
// after the benchmark. `messages` counts what the window would have shown (may be null).
inline MainWindowOptions CardWindowOptions(const std::string& card, const std::string& name,
                                           int* messages = nullptr) {
    MainWindowOptions o;
    o.startFolder = QDir::tempPath().toStdString() + "/tavrilo-" + name;
    QDir().mkpath(QString::fromStdString(o.startFolder));
    o.source = card;
    o.sourceKind = SourceKind::kCard;
    o.drives = std::make_shared<NoDrives>();
    o.showError = [messages](const QString& text, const QString&) {
        if (messages != nullptr) {
            ++*messages;
        }
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
    };
    return o;
}

}  // namespace tavrilo::bench
