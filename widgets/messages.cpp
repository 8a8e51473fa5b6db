/*
 * Maps each Message to its text, caption and button kind, taken from the UI text table, and shows
 * it through CMsgBox. Error messages share the ERROR caption and a single button. The two "file
 * exists" messages ask with two buttons, and the two messages about a finished job or saved
 * snapshot share one text and caption. VideoProblemText picks a table slot by the problem's offset
 * from kUnreadable, and the static_assert ties the last slot to the enumeration's last problem.
 */
#include "widgets/messages.h"

#include "widgets/c_msg_dlg.h"
#include "widgets/ui_text.h"

namespace tavrilo {
namespace {

const QString kError = QStringLiteral("ERROR");

// The problems' texts fill the slots from UI 175 up to the next text.
static_assert(ui::kVideoUnreadable + static_cast<int>(VideoProblem::kNoMediaData) -
                  static_cast<int>(VideoProblem::kUnreadable) + 1 ==
              ui::kCsvUnreadableNote);

}  // namespace

MessageText TextOf(Message m) {
    switch (m) {
        case Message::kNo3d:
            // The table's text names a Windows runtime; here the need is an OpenGL driver.
            return {UiText(ui::kNoOpenGl), kError, 0};
        case Message::kOpenFailed:
            return {UiText(99), kError, 0};
        case Message::kJobDone:
        case Message::kSnapshotSaved:
            return {UiText(48), UiText(49), 0};
        case Message::kCsvNoRecordings:
            return {UiText(101), kError, 0};
        case Message::kCsvExists:
        case Message::kSnapshotExists:
            return {UiText(93), UiText(106), 1};
        case Message::kCsvCannotCreate:
            return {UiText(96), kError, 0};
        case Message::kSnapshotFailed:
            return {UiText(100), kError, 0};
        case Message::kDeleteFailed:
            return {UiText(97), kError, 0};
        case Message::kJoinFailed:
            return {UiText(95), kError, 0};
        case Message::kFolderPathFailed:
            return {UiText(98), kError, 0};
        case Message::kSelectionOver1500:
            return {UiText(105), kError, 0};
        case Message::kSelectionTooLarge:
            return {UiText(139), kError, 0};
        case Message::kSelectionTooMany:
            return {UiText(142), kError, 0};
        case Message::kClipFailed:
            return {UiText(ui::kClipFailed), kError, 0};
        case Message::kMapFileUnreadable:
            return {UiText(ui::kMapFileUnreadable), kError, 0};
    }
    // Reached only for a value outside the enumerators: empty text and caption, kind 0.
    return {};
}

int ShowMessage(QWidget* owner, Message message, int kind) {
    const MessageText t = TextOf(message);
    // A negative kind falls back to the message's own kind. For example, kCsvExists then shows two
    // buttons.
    return CMsgBox(owner).Show(t.text, t.caption, kind < 0 ? t.kind : kind);
}

QString VideoProblemText(VideoProblem problem) {
    // The table holds one text per problem, in the order of the enumeration.
    if (problem == VideoProblem::kNone) {
        return {};
    }
    // kUnreadable maps to ui::kVideoUnreadable, and each later enumerator maps to the slot as far
    // past it as the enumerator is past kUnreadable.
    return UiText(ui::kVideoUnreadable + static_cast<int>(problem) -
                  static_cast<int>(VideoProblem::kUnreadable));
}

int ShowMessage(QWidget* owner, Message message, const QString& detail) {
    const MessageText t = TextOf(message);
    // The detail goes on a line of its own. MeasureMessage counts it, so the dialog grows by one
    // line height.
    const QString text = detail.isEmpty() ? t.text : t.text + QStringLiteral("\n") + detail;
    return CMsgBox(owner).Show(text, t.caption, t.kind);
}

}  // namespace tavrilo
