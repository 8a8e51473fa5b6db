// Input as the window system delivers it: keys to the native window that has the keyboard,
// clicks and wheel turns at window coordinates, after the clicks a user makes first (the list,
// the tree, the path, the seek bar, the picture, a filter), so that Qt's focus routing decides
// who sees each key. The picture shown is read from the frame strip of the generated
// recordings.

#include <QLineEdit>
#include <QMenu>
#include <QStyleHints>
#include <QTreeWidget>
#include <QWheelEvent>

#include "files/c_filer_container_dlg.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/child_windows/c_movie_menu.h"
#include "widgets/slider_geometry.h"
#include "widgets/ui_text.h"

namespace tavrilo {
namespace {

using namespace windowtest;

class RealInput : public MainWindow {
  protected:
    EngineContext& ctx() { return window->engine(); }
    const EngineOps& ops = GetEngineOps();
    int32_t Position() { return ops.GetPosition(&ctx()); }
    bool WaitFrame(int32_t frame) {
        return Wait([&] { return Position() == frame; });
    }
    bool WaitOpen(size_t row) {
        return Wait([&] {
            return window->flow().loaded() && !window->flow().busy() &&
                   window->flow().currentIndex() == int(row) &&
                   ctx().Track.Path == window->ui().files->rows()[row].Path && Position() >= 0;
        });
    }
    // The middle of the row the list or the tree has as current, in its viewport.
    static QPoint CurrentRow(QTreeWidget* view) {
        return view->visualItemRect(view->currentItem()).center();
    }
    // A wheel turn of `notches` over a point of the window; Qt's window finds the widget
    // under it, as for a real wheel.
    void Wheel(QWindow* target, QPoint at, int notches) {
        const QPointF local(at);
        QWheelEvent e(local, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(target, &e);
        QApplication::processEvents();
    }
    void ClickPicture() {
        const QPoint middle(window->ui().movie->width() / 2, window->ui().movie->height() / 2);
        QTest::mouseClick(window->ui().movie, Qt::LeftButton, {}, middle);
        QApplication::processEvents();
    }
};

TEST_F(RealInput, ThePlayersKeysActWhateverWasClickedLast) {
    MakeOnCard("--size 256 --seconds 4 --folders 2 --per-folder 3");
    CFilerContainerDlg* files = window->ui().files;
    ASSERT_TRUE(WaitOpen(0));
    struct Situation {
        const char* what;
        std::function<void()> act;
    };
    const std::vector<Situation> situations = {
        {"the window as it starts", [] {}},
        {"a click on the list",
         [&] { ClickOn(files->list()->viewport(), CurrentRow(files->list())); }},
        {"a click on the tree",
         [&] { ClickOn(files->tree()->viewport(), CurrentRow(files->tree())); }},
        {"a click in the path", [&] { ClickOn(files->pathEdit()); }},
        {"a click on the picture", [&] { ClickPicture(); }},
        {"a click on the seek bar's thumb", [&] { ClickOn(window->ui().seek, QPoint(3, 5)); }},
        {"a click on the volume", [&] { ClickOn(window->ui().volumeSlider); }},
    };
    for (const Situation& s : situations) {
        SCOPED_TRACE(s.what);
        s.act();
        ASSERT_TRUE(Wait(
            [&] { return !window->flow().busy() && window->flow().loaded() && Position() >= 0; }));
        // Past the double-click time, so that the next click is a click of its own.
        ASSERT_TRUE(
            LetTicksPass(QGuiApplication::styleHints()->mouseDoubleClickInterval() / 50 + 1));
        // Right and Left step a picture, Home goes back to the start.
        const int32_t at = Position();
        PressKey(Qt::Key_Right);
        EXPECT_TRUE(WaitFrame(at + 1));
        PressKey(Qt::Key_Right);
        EXPECT_TRUE(WaitFrame(at + 2));
        PressKey(Qt::Key_Left);
        EXPECT_TRUE(WaitFrame(at + 1));
        EXPECT_TRUE(window->ui().barButton(0)->isEnabled());  // away from the start: "先頭" works
        PressKey(Qt::Key_Home);
        EXPECT_TRUE(WaitFrame(0));
        // Space plays and pauses; + and - change the speed while playing.
        PressKey(Qt::Key_Space);
        EXPECT_EQ(ctx().PlayState, MovieState::kPlaying);
        PressKey(Qt::Key_Plus, Qt::ShiftModifier);
        EXPECT_EQ(ctx().RateCode, 2);
        PressKey(Qt::Key_Minus);
        EXPECT_EQ(ctx().RateCode, 1);
        PressKey(Qt::Key_Space);
        EXPECT_EQ(ctx().PlayState, MovieState::kPaused);
        // I marks a clip's start.
        PressKey(Qt::Key_I);
        EXPECT_TRUE(window->clip().marks().in().set());
        EXPECT_EQ(window->clip().marks().in().frame, Position());
        // Page Down and Page Up open the neighbours.
        PressKey(Qt::Key_PageDown);
        EXPECT_TRUE(WaitOpen(1));
        PressKey(Qt::Key_PageUp);
        EXPECT_TRUE(WaitOpen(0));
        // The path never took the keyboard from the player unless clicked, and no native
        // window of the video did.
        EXPECT_EQ(QGuiApplication::focusWindow(), window->windowHandle());
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(RealInput, TheListAndTheTreeKeepUpAndDownAndShowWhereTheyAre) {
    MakeOnCard("--size 256 --seconds 2 --folders 2 --per-folder 3");
    CFilerContainerDlg* files = window->ui().files;
    ASSERT_TRUE(WaitOpen(0));
    // The keyboard starts on the list, not in the path.
    EXPECT_EQ(QApplication::focusWidget(), files->list());
    EXPECT_FALSE(files->pathEdit()->hasFocus());
    PressKey(Qt::Key_Down);
    EXPECT_TRUE(WaitOpen(1));
    // The list's current row is framed while it has the keyboard.
    const QRect row = files->list()->visualItemRect(files->list()->currentItem());
    const QImage list = files->list()->viewport()->grab().toImage();
    const QColor frame = list.pixelColor(row.left() + 1, row.center().y());
    EXPECT_LT(frame.red(), 40);
    EXPECT_GT(frame.blue(), 150);
    Shot("list-with-the-keyboard");
    // Opening another recording (the list waits meanwhile) leaves the keyboard on the list.
    EXPECT_EQ(QApplication::focusWidget(), files->list());
    // On the tree, Down chooses the next folder; Space still plays.
    ClickOn(files->tree()->viewport(), CurrentRow(files->tree()));
    ASSERT_EQ(QApplication::focusWidget(), files->tree());
    PressKey(Qt::Key_Down);
    EXPECT_TRUE(
        Wait([&] { return files->tree()->currentItem() == files->tree()->topLevelItem(1); }));
    ASSERT_TRUE(WaitOpen(0));
    EXPECT_EQ(QApplication::focusWidget(), files->tree());
    PressKey(Qt::Key_Space);
    EXPECT_EQ(ctx().PlayState, MovieState::kPlaying);
    EXPECT_TRUE(errors.empty());
}

TEST_F(RealInput, TheFirstStepAfterAPauseLeavesThePictureShown) {
    // Paused anywhere while playing, the position is the picture shown: Right shows the one
    // after it and Left the one before, never the same picture again or one too far.
    MakeOnCard("--size 256 --seconds 8 --folders 1 --per-folder 1");
    ASSERT_TRUE(WaitOpen(0));
    for (int pause : {350, 900, 1450, 2100}) {
        SCOPED_TRACE(pause);
        PressKey(Qt::Key_Space);
        ASSERT_EQ(ctx().PlayState, MovieState::kPlaying);
        // Played on for about pause / 2 ms: as many pictures (30 a second) after the last pause.
        const int32_t from = Position();
        ASSERT_TRUE(Wait([&] { return Position() >= from + pause * 30 / 2000; }));
        PressKey(Qt::Key_Space);
        ASSERT_EQ(ctx().PlayState, MovieState::kPaused);
        const std::optional<uint32_t> shown = ShownFrame();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(Position(), static_cast<int32_t>(*shown));
        PressKey(Qt::Key_Right);
        ASSERT_TRUE(WaitFrame(static_cast<int32_t>(*shown) + 1));
        EXPECT_EQ(ShownFrame(), std::optional<uint32_t>(*shown + 1));
        PressKey(Qt::Key_Left);
        PressKey(Qt::Key_Left);
        ASSERT_TRUE(WaitFrame(static_cast<int32_t>(*shown) - 1));
        EXPECT_EQ(ShownFrame(), std::optional<uint32_t>(*shown - 1));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(RealInput, TheWheelZoomsThePictureAndStepsTheSeekBar) {
    MakeOnCard("--size 256 --seconds 6 --folders 1 --per-folder 1");
    ASSERT_TRUE(WaitOpen(0));
    const QPoint middle(window->ui().movie->width() / 2, window->ui().movie->height() / 2);
    Wheel(window->ui().movie, middle, 1);
    EXPECT_EQ(window->display().zoom.factor, 2.0f);
    Wheel(window->ui().movie, middle, 5);
    EXPECT_EQ(window->display().zoom.factor, 3.0f);  // no further, and never round to none
    Wheel(window->ui().movie, middle, -1);
    EXPECT_EQ(window->display().zoom.factor, 2.0f);
    Wheel(window->ui().movie, middle, -3);
    EXPECT_EQ(window->display().zoom.factor, 1.0f);
    // Over the seek bar a notch is a second: on with the wheel up, back with it down.
    const int second = static_cast<int>(std::lround(1000.0 / ops.GetFrameDuration(&ctx())));
    const QPoint bar = window->ui().seek->geometry().center();
    Wheel(window->windowHandle(), bar, 2);
    EXPECT_TRUE(WaitFrame(2 * second));
    EXPECT_EQ(window->ui().seek->pos(), 2 * second);
    Wheel(window->windowHandle(), bar, -1);
    EXPECT_TRUE(WaitFrame(second));
    // Over the volume a notch is a twentieth of its range.
    const int volume = window->ui().volumeSlider->pos();
    Wheel(window->windowHandle(), window->ui().volumeSlider->geometry().center(), -2);
    EXPECT_EQ(window->ui().volumeSlider->pos(), std::max(volume - 2 * 65535 / 20, 0));
    EXPECT_TRUE(errors.empty());
}

TEST_F(RealInput, EscapeLeavesFullScreenAndTheSlowestSpeedIsReached) {
    MakeOnCard("--size 256 --seconds 8 --folders 1 --per-folder 1");
    ASSERT_TRUE(WaitOpen(0));
    ClickOn(window->ui().files->list()->viewport(), CurrentRow(window->ui().files->list()));
    ASSERT_TRUE(window->layout().EnterFullScreen());
    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(window->display().fullScreen);
    EXPECT_TRUE(window->isVisible());
    PressKey(Qt::Key_Escape);  // nothing more: the window never closes on Escape
    EXPECT_TRUE(window->isVisible());
    // Slower goes x1/2, then x1/4, where the button gives up.
    PressKey(Qt::Key_Space);
    CSkinButton* slower = window->ui().barButton(3);
    ClickOn(slower);
    EXPECT_EQ(ctx().RateCode, -2);
    ClickOn(slower);
    EXPECT_EQ(ctx().RateCode, -4);
    EXPECT_FALSE(slower->isEnabled());
    EXPECT_EQ(window->ui().info->rateText(), UiText(64));  // "再生速度x0.25"
    PressKey(Qt::Key_Minus);
    EXPECT_EQ(ctx().RateCode, -4);
    EXPECT_TRUE(errors.empty());
}

TEST_F(RealInput, AFilterKeepsTheRecordingOpenWhereItStillListsIt) {
    MakeOnCard("--size 256 --seconds 4 --folders 1 --per-folder 4");
    CFilerContainerDlg* files = window->ui().files;
    ASSERT_TRUE(WaitOpen(0));
    PressKey(Qt::Key_PageDown);
    ASSERT_TRUE(WaitOpen(1));
    const std::string open = ctx().Track.Path;
    for (int i = 0; i < 6; ++i) {
        PressKey(Qt::Key_Right);
    }
    ASSERT_TRUE(WaitFrame(6));
    const int openings = window->flow().openingsStarted();
    // A filter that leaves the recording listed: no new opening, the same picture.
    const char kind = open.at(open.size() - 5);
    int other = -1;
    for (int b = 0; b < kFilterButtons && other < 0; ++b) {
        const RecordingList before = files->rows();
        ClickOn(files->filterButton(b));
        const bool stillListed =
            std::any_of(files->rows().begin(), files->rows().end(),
                        [&](const RecordingEntry& e) { return e.Path == open; });
        if (stillListed && files->rows().size() < before.size()) {
            other = b;
        } else {
            ClickOn(files->filterButton(b));  // back as it was
        }
    }
    ASSERT_GE(other, 0) << "no filter hides another kind than " << kind;
    ASSERT_TRUE(LetTicksPass(14));  // longer than a selection's settle time
    EXPECT_EQ(window->flow().openingsStarted(), openings);
    EXPECT_EQ(ctx().Track.Path, open);
    EXPECT_EQ(Position(), 6);
    EXPECT_EQ(files->rows()[static_cast<size_t>(window->flow().currentIndex())].Path, open);
    EXPECT_TRUE(errors.empty());
}

TEST_F(RealInput, TheViewMenuIsWideEnoughForItsLongestItem) {
    MakeOnCard("--size 256 --seconds 2 --folders 1 --per-folder 1");
    ASSERT_TRUE(WaitOpen(0));
    std::vector<MenuItem> items = window->input().ContextMenuItems();
    ASSERT_FALSE(items.empty());
    CMovieMenu menu(items, false, window.get());
    menu.popup(window->mapToGlobal(QPoint(200, 100)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    int widest = 0;
    for (QAction* a : menu.actions()) {
        widest = std::max(widest, menu.fontMetrics().horizontalAdvance(a->text()));
        EXPECT_GE(menu.actionGeometry(a).width(),
                  menu.fontMetrics().horizontalAdvance(a->text()) + 20)
            << a->text().toStdString();
    }
    EXPECT_GT(widest, 100);  // the clip's items are longer than the skin's 100 pixels
    if (const char* dir = std::getenv("TAVRILO_SHOTS")) {
        menu.grab().save(QString::fromStdString(std::string(dir) + "/view-menu.png"));
    }
    menu.close();
}

}  // namespace
}  // namespace tavrilo
