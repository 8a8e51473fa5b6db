// The skinned dialog, the message dialog and the logo, as the user meets them.

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "tests/widgets/skin_support.h"
#include "texts/i18n/ui_language.h"
#include "widgets/c_logo_dlg.h"
#include "widgets/c_msg_dlg.h"
#include "widgets/c_resource_image.h"
#include "widgets/c_skin_button.h"
#include "widgets/messages.h"

namespace tavrilo {
namespace {

using test::Grab;

// Checks three things: a press in the top strip drags the window by the mouse's travel, a press
// lower down leaves it in place, and the close button hides the dialog.
TEST(SkinDialog, DraggedByItsTopStripOnlyAndItsCloseButton) {
    CSkinDialog dialog;
    dialog.resize(300, 200);
    dialog.move(100, 100);
    CSkinButton* close = dialog.AddCloseButton(2);
    dialog.show();
    // The expected geometry puts the button 20 pixels in from the right edge of the 300-pixel
    // dialog (280 = 300 - 20) and 4 pixels down.
    EXPECT_EQ(close->geometry(), QRect(280, 4, 13, 12));
    EXPECT_EQ(close->imageStrip(), 352);
    const QPoint start = dialog.pos();
    // Row 10 lies inside the drag strip, and moving to (90, 40) is a travel of (40, 30), which the
    // dialog's position must follow exactly.
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseMove(&dialog, QPoint(90, 40));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(90, 40));
    EXPECT_EQ(dialog.pos(), start + QPoint(40, 30));
    // Below the strip the dialog stays where it is.
    const QPoint moved = dialog.pos();
    // Row 25 is taken as below the strip, so with the first drag the test pins the strip's lower
    // edge between rows 10 and 25.
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(50, 25));
    QTest::mouseMove(&dialog, QPoint(90, 60));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(90, 60));
    EXPECT_EQ(dialog.pos(), moved);
    // The test clicks the button rather than calling close(), so the button's own wiring is what
    // must hide the dialog.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

// Traced with a one-line text of 200 x 20, the dialog is 280 x 160 and the text box is (40, 30,
// 240, 50). The last button sits 115 from the right and 45 from the bottom, at (165, 115), 100 x
// 30.
TEST(MsgDlg, LayoutGrowsWithTheTextAndKeepsTheButtonsAtTheBottom) {
    const QFont plain = QApplication::font();
    const QSize one = MeasureMessage(QStringLiteral("動画のオープンに失敗しました。"), plain);
    const QSize two =
        MeasureMessage(QStringLiteral("動画のオープンに失敗しました。\n二行目"), plain);
    // A second line adds exactly one font line height, and because it is shorter it leaves the
    // width unchanged.
    EXPECT_EQ(two.height(), one.height() + QFontMetrics(plain).height());
    EXPECT_EQ(two.width(), one.width());  // the widest line
    // Kind 0 lays out OK alone and kind 1 adds Cancel, as the isEmpty checks below show.
    const MsgDlgLayout a = MsgDlgLayout::For(one, 0);
    const MsgDlgLayout b = MsgDlgLayout::For(two, 1);
    EXPECT_EQ(a.size, QSize(one.width() + 80, one.height() + 140));
    EXPECT_EQ(b.size.height() - a.size.height(), QFontMetrics(plain).height());
    EXPECT_EQ(a.text, QRect(40, 30, one.width() + 40, one.height() + 30));
    // The rightmost button is Cancel when there is one, else OK. Either way it keeps the same
    // distance from the bottom-right corner however tall the text grows.
    for (const MsgDlgLayout& l : {a, b}) {
        const QRect last = l.cancel.isEmpty() ? l.ok : l.cancel;
        EXPECT_EQ(l.size.height() - last.top(), 45);
        EXPECT_EQ(l.size.width() - last.left(), 115);
        EXPECT_EQ(last.size(), QSize(100, 30));
    }
    EXPECT_TRUE(a.cancel.isEmpty());
    // With two buttons, OK sits 115 pixels left of Cancel, which leaves a 15-pixel gap between the
    // 100-wide buttons.
    EXPECT_EQ(b.ok, b.cancel.translated(-115, 0));
}

// Answers the next modal dialog: clicks its button or closes it.
void Answer(std::function<void(CMsgDlg*)> act) {
    // A zero-delay timer fires only once an event loop runs, here the modal loop ShowMessage
    // enters. So Answer must be called before ShowMessage, which blocks until the dialog closes.
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The first visible CMsgDlg among the top-level windows is answered; if none is
            // visible the timer does nothing and the dialog stays open.
            if (auto* d = qobject_cast<CMsgDlg*>(w); d != nullptr && d->isVisible()) {
                act(d);
                return;
            }
        }
    });
}

// Cancel, closing the window and Escape all come back as kMsgCancel; only the OK button gives
// kMsgOk.
TEST(MsgDlg, AnswersOkCancelAndClose) {
    QWidget owner;
    owner.setGeometry(200, 150, 600, 400);
    owner.show();
    Answer([](CMsgDlg* d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); });
    EXPECT_EQ(ShowMessage(&owner, Message::kCsvExists), kMsgCancel);
    Answer([](CMsgDlg* d) { QTest::mouseClick(d->okButton(), Qt::LeftButton); });
    EXPECT_EQ(ShowMessage(&owner, Message::kCsvExists), kMsgOk);
    Answer([](CMsgDlg* d) { d->close(); });
    // kJobDone is a kind-0 message with a single button, so closing the window is tested as its
    // non-OK answer.
    EXPECT_EQ(ShowMessage(&owner, Message::kJobDone), kMsgCancel);
    Answer([](CMsgDlg* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(ShowMessage(&owner, Message::kOpenFailed), kMsgCancel);
}

TEST(MsgDlg, CentredOnItsOwnerEvenPartlyOffTheScreen) {
    QWidget owner;
    // The owner starts above and left of the screen's origin, so centring on it pushes the dialog
    // partly off screen.
    owner.setGeometry(-300, -200, 500, 400);
    owner.show();
    CMsgDlg dialog(QStringLiteral("同名のファイルが存在します。続行しますか？"),
                   QStringLiteral("確認"), 1, &owner);
    dialog.show();
    // The reference is the owner's frame geometry, which includes its window decoration. The
    // negative x shows the dialog is not pulled back onto the screen.
    EXPECT_EQ(dialog.geometry().center(), owner.frameGeometry().center());
    EXPECT_LT(dialog.x(), 0);
    EXPECT_TRUE(dialog.okButton()->isVisible());
    EXPECT_TRUE(dialog.cancelButton()->isVisible());
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("キャンセル"));
    // White page, grey title strip, and the bottom 60 pixels left to the dialog's own colour.
    const QImage shot = Grab(dialog);
    // Column width - 3 keeps clear of the border. Rows 10 and 25 lie on either side of the strip's
    // lower edge, and the bottom-left pixel lies in the band the dialog leaves unpainted.
    EXPECT_EQ(shot.pixel(dialog.width() - 3, 10), qRgb(128, 128, 128));
    EXPECT_EQ(shot.pixel(dialog.width() - 3, 25), qRgb(255, 255, 255));
    EXPECT_NE(shot.pixel(3, dialog.height() - 3), qRgb(255, 255, 255));
}

// The kind is 1 for the two "exists, continue?" questions and 0 for every other message listed.
TEST(Messages, EveryTriggerHasItsTextCaptionAndKind) {
    struct Expected {
        Message m;
        const char* text;
        const char* caption;
        int kind;
    };
    const std::vector<Expected> table = {
        {Message::kOpenFailed, "動画のオープンに失敗しました。", "ERROR", 0},
        {Message::kJobDone, "完了しました。", "終了", 0},
        {Message::kCsvNoRecordings, "動画ファイルがありません。", "ERROR", 0},
        {Message::kCsvExists, "同名のファイルが存在します。続行しますか？", "確認", 1},
        {Message::kCsvCannotCreate, "CSVファイルが作成できません。", "ERROR", 0},
        {Message::kSnapshotExists, "同名のファイルが存在します。続行しますか？", "確認", 1},
        {Message::kSnapshotSaved, "完了しました。", "終了", 0},
        {Message::kSnapshotFailed, "画像の保存に失敗しました。", "ERROR", 0},
        {Message::kDeleteFailed, "動画ファイルの削除に失敗しました。", "ERROR", 0},
        {Message::kJoinFailed, "動画の連結に失敗しました。", "ERROR", 0},
        {Message::kFolderPathFailed, "フォルダパスの取得に失敗しました。", "ERROR", 0},
        {Message::kSelectionOver1500, "表示数が1500を超えています。1500項目表示します。", "ERROR",
         0},
        {Message::kSelectionTooLarge, "サイズオーバーです。", "ERROR", 0},
        {Message::kSelectionTooMany, "ファイル数を減らしてください。", "ERROR", 0},
    };
    for (const Expected& e : table) {
        const MessageText t = TextOf(e.m);
        EXPECT_EQ(t.text, QString::fromUtf8(e.text));
        // Streaming e.text names the failing message in the test output.
        EXPECT_EQ(t.caption, QString::fromUtf8(e.caption)) << e.text;
        EXPECT_EQ(t.kind, e.kind) << e.text;
    }
    // kNo3d is checked only for the OpenGL version it names.
    EXPECT_TRUE(TextOf(Message::kNo3d).text.contains(QStringLiteral("OpenGL 3.3")));
}

TEST(Logo, PictureChoiceScalingAndTheDeferredShow) {
    // Of the three pairs tried, only (true, false) picks picture 324; the other two give 164.
    EXPECT_EQ(ChooseLogoPicture(false, false), 164);
    EXPECT_EQ(ChooseLogoPicture(true, true), 164);
    EXPECT_EQ(ChooseLogoPicture(true, false), 324);
    // 392 x 406 into 300 x 500: 300 wide, 310 high, centred.
    EXPECT_EQ(LogoPictureRect({300, 500}, {392, 406}), QRect(0, 95, 300, 310));
    QWidget parent;
    parent.resize(400, 600);
    parent.show();
    CLogoDlg logo(&parent);
    logo.setGeometry(0, 0, 300, 500);
    logo.RequestShow(true, true);
    EXPECT_FALSE(logo.isVisible());  // shown when its own message arrives
    // Delivering the pending events is what makes the deferred request take effect.
    QApplication::processEvents();
    EXPECT_TRUE(logo.isVisible());
    // The hide request and the (true, false) request both take effect at once, with no event
    // processing in between.
    logo.RequestShow(false, false);
    EXPECT_FALSE(logo.isVisible());
    logo.RequestShow(true, false);
    EXPECT_TRUE(logo.isVisible());
    // The grab is 300 x 500, so the 392 x 406 picture fills rows 95 to 404 and leaves black bands
    // above and below it.
    const QImage shot = Grab(logo);
    EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 255, 255));  // the frame
    EXPECT_EQ(shot.pixel(150, 40), qRgb(0, 0, 0));     // the band above the picture
    EXPECT_EQ(shot.pixel(150, 480), qRgb(0, 0, 0));    // and below it
    EXPECT_NE(shot.pixel(150, 170), qRgb(0, 0, 0));    // the emblem
    // Picture 324 is the one whose notice box is checked below.
    logo.SetPicture(324);
    // The notice is written into the picture's box in the language shown.
    const QRect place = LogoPictureRect(logo.size(), {392, 406});
    // The notice box is scaled from picture pixels by 300 / 392, about 0.765, then offset by the
    // picture's place. For example, a left edge of 100 in the picture lands at x 76.
    const double scale = place.width() / 392.0;
    const QRect box(place.left() + static_cast<int>(kLogoNoticeBox.left() * scale),
                    place.top() + static_cast<int>(kLogoNoticeBox.top() * scale),
                    static_cast<int>(kLogoNoticeBox.width() * scale),
                    static_cast<int>(kLogoNoticeBox.height() * scale));
    const auto whiteIn = [&](const QImage& image) {
        int count = 0;
        // Pixels are counted four in from each edge so the box's outline is not counted. A count
        // above 40 with grey level over 200 means bright text was drawn.
        for (int y = box.top() + 4; y < box.bottom() - 4; ++y) {
            for (int x = box.left() + 4; x < box.right() - 4; ++x) {
                count += qGray(image.pixel(x, y)) > 200;
            }
        }
        return count;
    };
    const QImage japanese = Grab(logo);
    EXPECT_GT(whiteIn(japanese), 40);
    // ASSERT ends the test if English cannot be applied, since the comparison below would then
    // mean nothing.
    ASSERT_TRUE(ApplyUiLanguage("en"));
    logo.update();
    const QImage english = Grab(logo);
    // Japanese is restored right after the grab and before the checks, so the process-wide
    // language is Japanese again for later tests, which compare Japanese texts.
    ASSERT_TRUE(ApplyUiLanguage("ja"));
    EXPECT_GT(whiteIn(english), 40);
    // The two languages must draw different pixels inside the box, which shows the notice follows
    // the language.
    EXPECT_NE(english.copy(box), japanese.copy(box));
    // When TAVRILO_SHOTS names a folder, both grabs are saved there as PNG files for inspection.
    if (const char* dir = std::getenv("TAVRILO_SHOTS")) {
        japanese.save(QStringLiteral("%1/logo-notice-ja.png").arg(dir));
        english.save(QStringLiteral("%1/logo-notice-en.png").arg(dir));
    }
}

}  // namespace
}  // namespace tavrilo
