// The clip dialog: its choices come back as chosen, and a cancel gives none.

#include <gtest/gtest.h>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "ui/child_windows/c_clip_export_dlg.h"
#include "widgets/c_skin_button.h"

namespace tavrilo {
namespace {

// A zero-delay timer fires once events are processed, which the test relies on Ask doing while the
// dialog is open. When TAVRILO_SHOTS is set, a picture of the dialog is saved before clicking.
TEST(ClipExportDialog, TheChoicesComeBackAsChosen) {
    CClipExportDlg dialog(nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        if (const char* dir = std::getenv("TAVRILO_SHOTS")) {
            dialog.grab().save(QString::fromUtf8(dir) + QStringLiteral("/clip-dialog.png"));
        }
        QTest::mouseClick(dialog.largeButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.overlayButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    // Choosing the large size gives 1920 × 1080, and after the overlay click the choice reads
    // false.
    const std::optional<ClipChoice> choice = dialog.Ask();
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->width, 1920);
    EXPECT_EQ(choice->height, 1080);
    EXPECT_FALSE(choice->overlay);

    CClipExportDlg second(nullptr);
    // Rejecting instead of pressing OK makes Ask return no value.
    QTimer::singleShot(0, &second, [&] { second.reject(); });
    EXPECT_FALSE(second.Ask().has_value());
}

}  // namespace
}  // namespace tavrilo
