#pragma once
// The main window's test fixture: a window on a generated card or recording under the test
// display, and the helpers the window tests share (message answers, picture differences).

#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/c_file_select_dlg.h"
#include "files/c_filer_container_dlg.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "texts/ui_texts.h"
#include "tools/gen/frame_strip.h"
#include "ui/main/c_quovel_dlg.h"
#include "ui/main/layout_rects.h"
#include "video/present/ffmpeg_backend.h"
#include "video/present/frame_presenter.h"
#include "views/c_info_dlg.h"
#include "widgets/c_msg_dlg.h"
#include "widgets/c_skin_button.h"
#include "widgets/c_skin_slider_ctrl.h"

namespace tavrilo::windowtest {

namespace fs = std::filesystem;
using test::Quote;
using test::RunCommand;

inline fs::path TempFolder(std::string name) {
    std::replace(name.begin(), name.end(), '/', '-');  // a parameterised test's name
    const fs::path p =
        fs::temp_directory_path() / ("tavrilo-window-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

inline fs::path Recording(const std::string& name, const std::string& options) {
    static const fs::path folder = TempFolder("recordings");
    const fs::path file = folder / name;
    if (!fs::exists(file)) {
        const auto r =
            RunCommand(std::string(TAVRILO_GEN) + " recording " + Quote(file) + " " + options);
        EXPECT_EQ(r.status, 0) << r.output;
    }
    return file;
}

// No removable drives: the window starts without a source unless the test gives one.
class NoDrives : public DriveSource {
  public:
    std::vector<Volume> Volumes() const override { return {}; }
};

class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "the main window needs a display; the test script runs it under Xvfb";
        }
        folder = TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        window.reset();
        fs::remove_all(folder);
    }
    void Make(bool threeD = true, const std::function<void(MainWindowOptions&)>& adjust = {}) {
        MainWindowOptions o;
        o.startFolder = folder.string();
        o.probe3d = [threeD] { return threeD; };
        o.showError = [this](const QString& text, const QString&) { errors.push_back(text); };
        o.drives = std::make_shared<NoDrives>();
        // No map server: the tests never reach out, and a test that wants a map brings its own.
        MapOptions offline;
        offline.tiles = QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png");
        offline.check = QStringLiteral("http://127.0.0.1:9/");
        offline.cacheFolder = QString::fromStdString((folder / "map-tiles").string());
        o.map = offline;
        if (adjust) {
            adjust(o);
        }
        window = std::make_unique<CquovelDlg>(std::move(o));
        window->move(100, 80);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The window gets the keyboard as a desktop gives it to a window that starts.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QApplication::processEvents();  // the deferred steps of the start
    }
    // A key as the window system delivers it: to the native window that has the keyboard
    // (the main window's, unless another took it), where Qt's focus routing decides which
    // widget sees it. Never straight to a handler.
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWindow* target = QGuiApplication::focusWindow();
        QTest::keyClick(target != nullptr ? target : window->windowHandle(), key, modifiers);
        QApplication::processEvents();
    }
    // A click on a child of the main window, at `at` inside it (its middle when not given),
    // delivered to the window's native window at the window's coordinates: Qt finds the
    // widget under the pointer and moves the focus as its policy says.
    void ClickOn(QWidget* child, QPoint at = QPoint(-1, -1),
                 Qt::MouseButton button = Qt::LeftButton) {
        if (at == QPoint(-1, -1)) {
            at = child->rect().center();
        }
        QTest::mouseClick(window->windowHandle(), button, {}, child->mapTo(window.get(), at));
        QApplication::processEvents();
    }
    // Lets the window's position refresh tick `ticks` times (50 ms each while a recording is
    // open): what a test waits for that shows nothing happens meanwhile.
    bool LetTicksPass(int ticks) {
        const int64_t until = window->refresh().ticks() + ticks;
        return test::WaitUntil([&] {
            QApplication::processEvents();
            return window->refresh().ticks() >= until;
        });
    }
    // Lets the page refresh itself `times` times (once a second): what shows the page's time
    // passing to a test that waits to see nothing change.
    bool LetPageRefresh(int times) {
        const MapHostObject& host = window->ui().mapWrap->host();
        const int until = host.refreshes() + times;
        return Wait([&] { return host.refreshes() >= until; });
    }
    // The frame the view shows, from the strip in the engine's own picture of it (the flat
    // view of the generated recordings).
    std::optional<uint32_t> ShownFrame() {
        EngineContext& ctx = window->engine();
        const EngineOps& ops = GetEngineOps();
        const fs::path file = folder / "shown.jpg";
        fs::remove(file);
        ops.Repaint(&ctx);
        if (ops.SaveSnapshot(&ctx, file.string().c_str()) != 1) {
            return std::nullopt;
        }
        // Back at the recording's own size, where the strip's cells lie on whole pixels.
        int32_t width = 0, height = 0;
        ops.GetVideoSize(&ctx, &width, &height);
        const QImage grey =
            QImage(QString::fromStdString(file.string()))
                .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_Grayscale8);
        return gen::ReadFrameStrip(grey.constBits(), static_cast<int>(grey.bytesPerLine()),
                                   grey.width(), grey.height());
    }
    // Runs the event loop until `done` holds; false when the limit passed first.
    static bool Wait(const std::function<bool()>& done,
                     std::chrono::milliseconds limit = test::kEventLimit) {
        return test::WaitUntil(
            [&] {
                QApplication::processEvents();
                return done();
            },
            limit);
    }
    // Generates a card into the test's folder ("card").
    void MakeCard(const std::string& generatorOptions) {
        const auto r = RunCommand(std::string(TAVRILO_GEN) + " card " + Quote(folder / "card") +
                                  " " + generatorOptions);
        ASSERT_EQ(r.status, 0) << r.output;
    }
    // Starts the window on the test's card.
    void MakeOnMadeCard(const std::function<void(MainWindowOptions&)>& adjust = {}) {
        Make(true, [&](MainWindowOptions& o) {
            o.source = (folder / "card").string();
            o.sourceKind = SourceKind::kCard;
            if (adjust) {
                adjust(o);
            }
        });
    }
    // Generates a card into the test's folder and starts the window on it.
    void MakeOnCard(const std::string& generatorOptions,
                    const std::function<void(MainWindowOptions&)>& adjust = {}) {
        MakeCard(generatorOptions);
        if (!HasFatalFailure()) {
            MakeOnMadeCard(adjust);
        }
    }
    // Joins the list's first and third recordings with the join button, answering the message
    // that ends the job; the messages' texts (empty when the job did not end).
    std::vector<QString> JoinFirstAndThird();
    // Waits until the recording being opened shows its first frame.
    bool WaitLoaded() {
        return Wait([&] {
            return window->flow().loaded() && GetEngineOps().GetPosition(&window->engine()) >= 0;
        });
    }
    // Opens a recording and waits until its first frame is shown.
    void Open(const fs::path& file) {
        ASSERT_TRUE(window->flow().OpenRecording(file.string()));
        ASSERT_TRUE(WaitLoaded());
    }
    void ExpectChildrenOf(int layout) {
        const LayoutRects r = ComputeLayout(layout, false);
        EXPECT_EQ(window->ui().videoContainer->geometry(), r.video) << layout;
        EXPECT_EQ(window->ui().seek->geometry(), r.seekSlider) << layout;
        EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("information panel"))->isVisible(),
                  !r.infoPanel.isEmpty());
        if (!r.infoPanel.isEmpty()) {
            EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("information panel"))->geometry(),
                      r.infoPanel)
                << layout;
        }
        EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("file manager"))->isVisible(),
                  !r.fileManager.isEmpty());
        EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("G-sensor graph"))->isVisible(),
                  !r.graph.isEmpty());
        EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("direction pad"))->isVisible(),
                  !r.pad.isEmpty());
        for (int slot = 0; slot < kButtonCount; ++slot) {
            const QRect want = r.buttons[static_cast<size_t>(slot)];
            EXPECT_EQ(window->ui().barButton(slot)->isVisible(), !want.isEmpty()) << slot;
            if (!want.isEmpty()) {
                EXPECT_EQ(window->ui().barButton(slot)->geometry(), want) << layout << " " << slot;
            }
        }
        EXPECT_EQ(window->ui().volumeSlider->geometry(), r.volume);
        EXPECT_EQ(window->ui().sizeButton->geometry(), r.size);
        EXPECT_EQ(window->ui().sizeButton->toolTip().toStdString(),
                  std::string(GetUiText(SizeTooltipSlot(layout))));
        EXPECT_EQ(window->ui().barButton(11)->imageStrip(), layout == 0 ? 358 : 364);
    }
    void Shot(const std::string& name) {
        // With TAVRILO_SHOTS set, the screen (the video included) is kept for review.
        if (const char* dir = std::getenv("TAVRILO_SHOTS")) {
            QApplication::processEvents();
            // The video drawn again, and the drawing done on its thread, before the grab.
            if (auto* access = dynamic_cast<FfmpegPlayerAccess*>(window->engine().Player.get())) {
                access->presenter().Repaint();
                access->presenter().WithModel([](CSphereModel&) { return 0; });
            }
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QString::fromStdString(std::string(dir) + "/" + name + ".png"));
        }
    }

    fs::path folder;
    std::unique_ptr<CquovelDlg> window;
    std::vector<QString> errors;
};

// The mean difference of two pictures of one size, per channel, 0..255.
inline double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull()) {
        return 255.0;
    }
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) +
                   std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

// Answers the message dialogs as they appear, in order, and keeps their texts.
class MessageAnswers {
  public:
    explicit MessageAnswers(std::vector<int> answers) : answers_(std::move(answers)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<CMsgDlg*>(w);
                if (d == nullptr || !d->isVisible() || d == last_) {
                    continue;
                }
                last_ = d;
                texts.push_back(d->textLabel()->text());
                captions.push_back(d->caption());
                if (const char* dir = std::getenv("TAVRILO_SHOTS")) {
                    d->grab().save(QStringLiteral("%1/message-box.png").arg(dir));
                }
                const bool ok = answers_.empty() || answers_.front() == kMsgOk;
                if (!answers_.empty()) {
                    answers_.erase(answers_.begin());
                }
                QTest::mouseClick(ok ? d->okButton() : d->cancelButton(), Qt::LeftButton);
                return;
            }
        });
        timer_.start();
    }
    std::vector<QString> texts;
    std::vector<QString> captions;

  private:
    std::vector<int> answers_;
    QTimer timer_;
    QPointer<CMsgDlg> last_;
};

// Works the file selection dialog when it appears: `act` checks rows and presses a button.
class SelectionAnswer {
  public:
    explicit SelectionAnswer(std::function<void(CFileSelectDlg&)> act) : act_(std::move(act)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<CFileSelectDlg*>(w);
                if (d != nullptr && d->isVisible() && !done) {
                    done = true;
                    act_(*d);
                    return;
                }
            }
        });
        timer_.start();
    }
    bool done = false;

  private:
    std::function<void(CFileSelectDlg&)> act_;
    QTimer timer_;
};

inline std::vector<QString> MainWindow::JoinFirstAndThird() {
    SelectionAnswer select([](CFileSelectDlg& d) {
        d.ClickRow(0);
        d.ClickRow(2);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
    });
    MessageAnswers answers({kMsgOk});
    QTest::mouseClick(window->ui().barButton(7), Qt::LeftButton);
    if (!Wait([&] { return !window->jobs().running() && !answers.texts.empty(); })) {
        return {};
    }
    return answers.texts;
}

// Every file under `dir`, recursively.
inline std::vector<fs::path> Tree(const fs::path& dir) {
    std::vector<fs::path> files;
    if (fs::exists(dir)) {
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            if (e.is_regular_file()) {
                files.push_back(e.path());
            }
        }
    }
    return files;
}

}  // namespace tavrilo::windowtest
