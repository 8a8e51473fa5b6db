// The viewer on a desktop: the real main window with the real engine on a generated card,
// driven with real X events (the XTest extension) under a window manager (openbox, started by
// this program's main), so that the X server, the window manager and Qt decide together which
// window and which widget each key and click reach, as they do for a user. Every player key is
// tried after each of the clicks a user makes first; the table of what worked is printed.

#include <QLineEdit>
#include <QStyleHints>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>
#include <map>

#include "files/c_filer_container_dlg.h"
#include "maintenance/c_setting_dlg.h"
#include "tests/support/x_input.h"
#include "tests/ui/main_window_fixture.h"
#include "widgets/slider_geometry.h"

namespace tavrilo {
namespace {

using namespace windowtest;

class Desktop : public MainWindow {
  protected:
    void SetUp() override {
        MainWindow::SetUp();
        if (IsSkipped()) {
            return;
        }
        if (std::getenv("TAVRILO_WINDOW_MANAGER") == nullptr) {
            GTEST_SKIP() << "needs the window manager this program's main starts";
        }
        ASSERT_TRUE(x.ready()) << "no XTest extension on the display";
    }
    EngineContext& ctx() { return window->engine(); }
    const EngineOps& ops = GetEngineOps();
    int32_t Position() { return ops.GetPosition(&ctx()); }
    // Lets Qt take in what the X server sent, until `done` or the limit.
    bool Settle(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(3)) {
        return Wait(done, limit);
    }
    bool Open(size_t row) {
        return Settle(
            [&] {
                return window->flow().loaded() && !window->flow().busy() &&
                       window->flow().currentIndex() == static_cast<int>(row) &&
                       ctx().Track.Path == window->ui().files->rows()[row].Path && Position() >= 0;
            },
            std::chrono::seconds(10));
    }
    QPoint Screen(QWidget* w, QPoint at) { return w->mapToGlobal(at); }
    QPoint Middle(QWidget* w) { return w->mapToGlobal(w->rect().center()); }
    QPoint Row(QTreeWidget* view) {
        return view->viewport()->mapToGlobal(view->visualItemRect(view->currentItem()).center());
    }
    QPoint Picture() { return Middle(window->ui().videoContainer); }

    test::XInput x;
    // The X calls take screen points.
    void Click(QPoint p, unsigned button = 1) { x.Click(p.x(), p.y(), button); }
    void MoveTo(QPoint p) { x.MoveTo(p.x(), p.y()); }
    void WheelAt(QPoint p, int notches) { x.Wheel(p.x(), p.y(), notches); }
    // Past the double-click time with the picture at rest, so that the next click is a click
    // of its own.
    bool PastDoubleClick() {
        const int ms = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        return LetTicksPass(ms / 50 + 2) && Settle([&] {
                   return !window->ui().movie->coasting() &&
                          !window->ui().movie->singleClickPending();
               });
    }
};

struct KeyTry {
    const char* name;
    std::function<bool()> run;  // true when the key did what it should
};

TEST_F(Desktop, EveryPlayerKeyWorksAfterEveryFirstClick) {
    MakeOnCard("--size 256 --seconds 5 --folders 2 --per-folder 3");
    CFilerContainerDlg* files = window->ui().files;
    ASSERT_TRUE(Open(0));

    const std::vector<std::pair<const char*, std::function<void()>>> situations = {
        {"window started", [] {}},
        {"list clicked", [&] { Click(Row(files->list())); }},
        {"tree clicked", [&] { Click(Row(files->tree())); }},
        {"path clicked", [&] { Click(Middle(files->pathEdit())); }},
        {"picture clicked",
         [&] {
             Click(Picture());
             ASSERT_TRUE(PastDoubleClick());  // the click's zoom step is taken
         }},
        {"picture dragged",
         [&] {
             const QPoint from = Picture();
             MoveTo(from);
             x.Button(1, true);
             for (int step = 1; step <= 6; ++step) {
                 MoveTo(from + QPoint(step * 12, step * 3));
                 ASSERT_TRUE(LetTicksPass(1));  // a move of its own for the window
             }
             x.Button(1, false);
             ASSERT_TRUE(PastDoubleClick());
         }},
        {"seek thumb clicked",
         [&] {
             const CSkinSliderCtrl* s = window->ui().seek;
             const SliderGeometry g{s->width(), s->minimum(), s->maximum(), 25};
             Click(Screen(window->ui().seek, QPoint(g.ThumbX(s->pos()) + 12, 5)));
         }},
        {"seek track clicked",
         [&] { Click(Screen(window->ui().seek, QPoint(window->ui().seek->width() / 3, 5))); }},
        {"volume clicked", [&] { Click(Middle(window->ui().volumeSlider)); }},
        {"filter clicked twice",
         [&] {
             // The second once the first's opening is over: the filters wait for it. The
             // first was taken in when its button shows it; the list's notices come queued
             // behind it.
             Click(Middle(files->filterButton(0)));
             ASSERT_TRUE(Settle([&] { return !files->filterButton(0)->isChecked(); }));
             QApplication::processEvents();
             ASSERT_TRUE(Settle([&] { return !window->flow().busy() && window->flow().loaded(); },
                                std::chrono::seconds(10)));
             Click(Middle(files->filterButton(0)));
         }},
        {"next button clicked", [&] { Click(Middle(window->ui().barButton(5))); }},
    };

    const std::vector<KeyTry> keys = {
        {"Right",
         [&] {
             const int32_t at = Position();
             x.Key("Right");
             return Settle([&] { return Position() == at + 1; });
         }},
        {"Left",
         [&] {
             const int32_t at = Position();
             x.Key("Left");
             return Settle([&] { return Position() == at - 1; });
         }},
        {"Home",
         [&] {
             x.Key("Home");
             return Settle([&] { return Position() == 0; });
         }},
        {"Space plays",
         [&] {
             x.Key("space");
             return Settle([&] { return ctx().PlayState == MovieState::kPlaying; });
         }},
        {"+",
         [&] {
             x.Key("plus");
             return Settle([&] { return ctx().RateCode == 2; });
         }},
        {"-",
         [&] {
             x.Key("minus");
             return Settle([&] { return ctx().RateCode == 1; });
         }},
        {"Space pauses",
         [&] {
             x.Key("space");
             return Settle([&] { return ctx().PlayState == MovieState::kPaused; });
         }},
        {"I",
         [&] {
             x.Key("i");
             return Settle([&] {
                 return window->clip().marks().in().set() &&
                        window->clip().marks().in().frame == Position();
             });
         }},
        {"O",
         [&] {
             x.Key("Right");
             Settle([] { return false; }, std::chrono::milliseconds(150));
             x.Key("o");
             return Settle([&] { return window->clip().marks().complete(); });
         }},
        {"Page Down",
         [&] {
             const int row = window->flow().currentIndex();
             x.Key("Next");
             return Open(static_cast<size_t>(row + 1));
         }},
        {"Page Up",
         [&] {
             const int row = window->flow().currentIndex();
             x.Key("Prior");
             return Open(static_cast<size_t>(row - 1));
         }},
        {"wheel on picture",
         [&] {
             WheelAt(Picture(), -3);  // back to no zoom first
             Settle([&] { return window->display().zoom.factor == 1.0f; });
             WheelAt(Picture(), 1);
             return Settle([&] { return window->display().zoom.factor == 2.0f; });
         }},
        {"wheel on seek bar",
         [&] {
             const int32_t at = Position();
             const int second =
                 static_cast<int>(std::lround(1000.0 / ops.GetFrameDuration(&ctx())));
             WheelAt(Middle(window->ui().seek), 1);
             return Settle([&] { return Position() == at + second; });
         }},
        {"Escape ends full screen",
         [&] {
             Click(Picture());
             // The first click reached the view before the second comes.
             if (!Settle([&] { return window->ui().movie->singleClickPending(); })) {
                 return false;
             }
             Click(Picture());  // a double click: full screen
             if (!Settle([&] { return window->display().fullScreen; })) {
                 return false;
             }
             x.Key("Escape");
             return Settle([&] { return !window->display().fullScreen; }) && window->isVisible();
         }},
    };

    std::map<std::string, std::vector<bool>> table;
    for (const auto& [situation, act] : situations) {
        SCOPED_TRACE(situation);
        // Each situation starts on the folder's first or second recording, at rest, stepped
        // a little way in.
        ASSERT_TRUE(Settle([&] { return window->flow().loaded() && !window->flow().busy(); },
                           std::chrono::seconds(10)));
        if (window->flow().currentIndex() >= 1) {
            x.Key("Prior");
            ASSERT_TRUE(Open(static_cast<size_t>(window->flow().currentIndex() - 1)));
        }
        act();
        ASSERT_TRUE(LetTicksPass(4));  // what the X server sends reaches the window
        ASSERT_TRUE(Settle(
            [&] { return window->flow().loaded() && !window->flow().busy() && Position() >= 0; },
            std::chrono::seconds(10)));
        const int32_t start = Position();
        x.Key("Right");
        x.Key("Right");
        ASSERT_TRUE(Settle([&] { return Position() == start + 2; }));
        std::vector<bool>& row = table[situation];
        for (const KeyTry& k : keys) {
            const int32_t before = Position();
            const int stateBefore = static_cast<int>(ctx().PlayState);
            const int rowBefore = window->flow().currentIndex();
            const bool worked = k.run();
            EXPECT_TRUE(worked) << k.name << ": at " << before << " in row " << rowBefore << " of "
                                << files->rows().size() << ", now " << Position() << " in row "
                                << window->flow().currentIndex()
                                << (window->flow().busy() ? ", busy" : "")
                                << (window->flow().loaded() ? "" : ", not loaded") << ", state "
                                << stateBefore << " -> " << static_cast<int>(ctx().PlayState);
            row.push_back(worked);
        }
    }
    // The table for the record: a key per column, a first click per row.
    std::printf("\n%-22s", "first click \\ key");
    for (const KeyTry& k : keys) {
        std::printf(" | %s", k.name);
    }
    std::printf("\n");
    for (const auto& [situation, act] : situations) {
        std::printf("%-22s", situation);
        const std::vector<bool>& row = table[situation];
        for (size_t i = 0; i < keys.size(); ++i) {
            const int width = static_cast<int>(std::strlen(keys[i].name));
            std::printf(" | %-*s", width, i < row.size() ? (row[i] ? "ok" : "FAIL") : "-");
        }
        std::printf("\n");
    }
    std::fflush(stdout);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Desktop, TheFirstStepAfterAPauseIsExactAtEveryPausePoint) {
    MakeOnCard("--size 256 --seconds 8 --folders 1 --per-folder 1");
    ASSERT_TRUE(Open(0));
    Click(Row(window->ui().files->list()));
    for (int pause : {300, 650, 1000, 1400, 1900}) {
        SCOPED_TRACE(pause);
        x.Key("space");
        ASSERT_TRUE(Settle([&] { return ctx().PlayState == MovieState::kPlaying; }));
        // Played on for about pause / 3 ms: as many pictures (30 a second).
        const int32_t from = Position();
        ASSERT_TRUE(Settle([&] { return Position() >= from + pause * 30 / 3000; }));
        x.Key("space");
        ASSERT_TRUE(Settle([&] { return ctx().PlayState == MovieState::kPaused; }));
        const std::optional<uint32_t> shown = ShownFrame();
        ASSERT_TRUE(shown.has_value());
        x.Key("Right");
        ASSERT_TRUE(Settle([&] { return Position() == static_cast<int32_t>(*shown) + 1; }))
            << "shown " << *shown << ", now " << Position();
        EXPECT_EQ(ShownFrame(), std::optional<uint32_t>(*shown + 1));
        x.Key("Left");
        x.Key("Left");
        ASSERT_TRUE(Settle([&] { return Position() == static_cast<int32_t>(*shown) - 1; }));
        EXPECT_EQ(ShownFrame(), std::optional<uint32_t>(*shown - 1));
    }
}

TEST_F(Desktop, EscapeClosesTheSettingsWindowAndTheKeyboardComesBack) {
    MakeOnCard("--size 256 --seconds 4 --folders 1 --per-folder 2");
    ASSERT_TRUE(Open(0));
    Click(Middle(window->ui().barButton(14)));
    QWidget* settings = window->maintenance().settingsWindow;
    ASSERT_TRUE(Settle([&] { return settings->isVisible() && settings->isActiveWindow(); }));
    // Keys go to the window that has the keyboard: the settings window takes Escape.
    x.Key("Escape");
    EXPECT_TRUE(Settle([&] { return !settings->isVisible(); }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Settle([&] { return window->isActiveWindow(); }));
    x.Key("space");
    EXPECT_TRUE(Settle([&] { return ctx().PlayState == MovieState::kPlaying; }));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace tavrilo
