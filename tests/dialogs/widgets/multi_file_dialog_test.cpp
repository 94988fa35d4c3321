/*
 * Tests the dialog that lists the recordings of a folder and lets the user mark some of them. Each
 * test writes files into a temporary folder before opening the dialog, clicks lines and buttons,
 * and reads the answer the callback left in the fixture. The last test goes down to pixels,
 * comparing the drawn line with positions worked out from the font. Once the finish or cancel
 * button has closed the popup, the tests look at the host and the answer and no longer at the
 * dialog.
 */
#include "dialogs/widgets/multi_file_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "chooser_widgets_fixture.h"
#include "support/test_dialog_host.h"

namespace brellix::dialogs {
namespace {

namespace fs = std::filesystem;

struct MultiFileDialogTest : ::testing::Test {
    brellix::test::TestDialogHost host;
    brellix::test::TempDir dir;
    // Stays empty until the callback runs, so an empty value after closing proves that cancelling
    // reports nothing.
    std::optional<FileSelection> answer;
    bool closed_before_answer = false;

    MultiFileDialog* open(const fs::path& folder) {
        return show_multi_file_selection(host, folder.string(), [this](const FileSelection& selection) {
            // Sampled inside the callback, because after the click both things have happened and
            // their order could no longer be told.
            closed_before_answer = host.popups().empty();
            answer = selection;
        });
    }
};

TEST_F(MultiFileDialogTest, LinesMarksAndOneRecordingAsAPath) {
    test::make_recording_folder(dir.path());
    MultiFileDialog* dialog = open(dir.path());
    EXPECT_EQ(host.popups().topmost()->size(), QSize(1050, 750));
    const auto& lines = dialog->lines();
    ASSERT_EQ(lines.size(), 4u);
    // The lines follow the start time, not the file name: rec3 from 06:00 stands before rec1 from
    // 06:20. The unreadable file comes last.
    EXPECT_EQ(lines[0]->text().toStdString(), "2024-01-05  06:00..06:00  -  0.0m  -  rec3.wav");
    EXPECT_EQ(lines[2]->text().toStdString(), "2024-01-05  06:20..06:20  -  0.0m  -  rec1.wav");
    // An unreadable file is still listed. Blanks fill the place where the other lines show date,
    // times and length ahead of the name.
    EXPECT_EQ(lines[3]->text().toStdString(), "Incompatible File                     broken.wav");
    auto* finish = dialog->findChild<QPushButton*>("btn_finish");
    EXPECT_FALSE(finish->isEnabled());

    QTest::mouseClick(lines[3], Qt::LeftButton);  // read-only
    EXPECT_FALSE(lines[3]->marked());
    EXPECT_FALSE(finish->isEnabled());
    QTest::mouseClick(lines[1], Qt::LeftButton);
    EXPECT_TRUE(lines[1]->marked());
    EXPECT_TRUE(finish->isEnabled());
    test::grab_topmost(host.popups(), "multi_file_selection");
    QTest::mouseClick(lines[1], Qt::LeftButton);
    EXPECT_FALSE(lines[1]->marked());
    EXPECT_FALSE(finish->isEnabled());

    // Starting from no marks, inverting marks the three readable recordings. The count is 3 and
    // not 4 because the broken file cannot be marked this way either.
    QTest::mouseClick(dialog->findChild<QPushButton*>("select_invert"), Qt::LeftButton);
    EXPECT_EQ(dialog->selection().selection_count(), 3);
    EXPECT_FALSE(lines[3]->marked());
    // The marks are cleared first so that exactly one line is marked at the end; that is the case
    // in which the answer is a single path.
    QTest::mouseClick(dialog->findChild<QPushButton*>("select_none"), Qt::LeftButton);
    QTest::mouseClick(lines[2], Qt::LeftButton);
    QTest::mouseClick(finish, Qt::LeftButton);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(closed_before_answer);
    // std::get throws if the answer holds another type, so this line checks the form of the answer
    // as well as its path.
    EXPECT_EQ(std::get<std::string>(*answer), (dir.path() / "rec1.wav").string());
}

TEST_F(MultiFileDialogTest, AFolderWithoutRecordingsSaysSo) {
    // The folder is not empty, it merely holds no recording: a text file gets no line, unlike the
    // broken .wav of the other test.
    brellix::test::write_file(dir / "notes.txt", "x");
    MultiFileDialog* dialog = open(dir.path());
    EXPECT_TRUE(dialog->lines().empty());
    auto* empty = dialog->findChild<QLabel*>("empty_folder");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text().toStdString(), "No recordings were found in folder " + dir.path().string());
    // Selecting all of nothing marks nothing, so the finish button has to stay disabled.
    QTest::mouseClick(dialog->findChild<QPushButton*>("select_all"), Qt::LeftButton);
    EXPECT_FALSE(dialog->findChild<QPushButton*>("btn_finish")->isEnabled());
    QTest::mouseClick(dialog->findChild<QPushButton*>("btn_cancel"), Qt::LeftButton);
    EXPECT_TRUE(host.popups().empty());
    EXPECT_FALSE(answer.has_value());
}

// Recording names nearly always have underscores: the line is tall enough for
// the font's descent, so they are drawn.
TEST_F(MultiFileDialogTest, ALineShowsTheUnderscoresOfItsRecordingName) {
    BandRecording recording;
    recording.sampling_rate_hz = 48000;
    recording.center_frequency_hz = 1000000;
    recording.start = utc_time(2024, 3, 1, 20, 0);
    // 48000 frames at 48000 per second make a recording of one second.
    recording.frames = 48000;
    write_band_recording(dir / "demo_band_1.wav", recording);
    MultiFileDialog* dialog = open(dir.path());
    ASSERT_EQ(dialog->lines().size(), 1u);
    RecordingLine* line = dialog->lines()[0];
    EXPECT_GE(line->height(), QFontMetrics(line->font()).height());

    // A fixed 32-bit format makes the colours of different pixels directly comparable, whatever
    // format the grab came in.
    const QImage image = line->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString text = line->text();
    // "demo" has four letters, so the underscore sits 4 places after the start of the name. If the
    // name were not found, -1 + 4 would point into the date, and the assertion below would stop
    // the test.
    const int underscore = text.indexOf("demo_band") + 4;
    ASSERT_EQ(text[underscore], u'_');
    // The top right pixel serves as the background colour, which requires that the text does not
    // reach that corner.
    const QRgb ground = image.pixel(image.width() - 1, 0);
    // Counts the pixels between two columns, over the full height, that clearly differ from the
    // background. The differences of the three channels are added: 40 in each gives 120 and is
    // ignored as faint smoothing, 60 in each gives 180 and counts.
    const auto ink_in = [&](int from_x, int to_x) {
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = from_x; x < to_x; ++x) {
                const QRgb c = image.pixel(x, y);
                if (std::abs(qRed(c) - qRed(ground)) + std::abs(qGreen(c) - qGreen(ground)) +
                        std::abs(qBlue(c) - qBlue(ground)) >
                    150)
                    ++ink;
            }
        return ink;
    };
    const QFontMetrics metrics(line->font());
    const int left = metrics.horizontalAdvance(text.left(underscore));
    // Widths of the text before and up to the underscore give its cell, provided the line draws
    // from its left edge. For a cell of 8 pixels, 6 columns are searched and at least 5 inked
    // pixels are wanted.
    const int right = metrics.horizontalAdvance(text.left(underscore + 1));
    // The underscore's own cell, less a pixel at each side for its neighbours.
    EXPECT_GE(ink_in(left + 1, right - 1), right - left - 3) << "no underscore between \"demo\" and \"band\"";
    // The letters before it are drawn too.
    EXPECT_GT(ink_in(metrics.horizontalAdvance(text.left(underscore - 4)), left), 10);
}

}  // namespace
}  // namespace brellix::dialogs
