#pragma once
// What the benchmarks that run the real main window share: the window's options on a card,
// with no removable drives looked at and the messages printed instead of shown.

#include <QDir>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "ui/main/c_quovel_dlg.h"

namespace tavrilo::bench {

// A field of /proc/self/status ("VmRSS", "VmHWM", "Threads"), in its own unit; -1 without it.
inline long Status(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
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
