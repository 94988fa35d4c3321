#pragma once
// Helpers of the chooser widget tests: clicks on list entries, grabs of popups
// as artefacts, and a folder of small recordings.

#include <QDir>
#include <QListWidget>
#include <QTest>
#include <filesystem>
#include <string>

#include "platform/utc_time.h"
#include "recording/band_recording.h"
#include "support/temp_dir.h"
#include "view/widgets/popup_stack.h"

namespace brellix::dialogs::test {

inline QListWidgetItem* item_named(QListWidget* list, const QString& name) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == name) return list->item(row);
    return nullptr;
}

inline void click_item(QListWidget* list, QListWidgetItem* item, bool twice = false) {
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    // The view takes a double click for its item only after a press on it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Saves the topmost popup as test-artefacts/<name>.png.
inline void grab_topmost(const PopupStack& stack, const std::string& name) {
    Popup* top = stack.topmost();
    if (top == nullptr) return;
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    top->grab().save(QString::fromStdString(std::string(BRELLIX_TEST_OUTPUT_DIR) + "/" + name + ".png"));
}

// Three one-second recordings 10 minutes apart from 06:00 UTC (written in
// reverse name order), a WAV without recorder data and a 16-byte broken.wav.
inline void make_recording_folder(const std::filesystem::path& folder) {
    for (int i = 0; i < 3; ++i) {
        BandRecording recording;
        recording.sampling_rate_hz = 48000;
        recording.center_frequency_hz = 1000000;
        recording.start = utc_time(2024, 1, 5, 6, 10 * i);
        recording.frames = 48000;
        write_band_recording(folder / ("rec" + std::to_string(3 - i) + ".wav"), recording);
    }
    brellix::test::write_file(folder / "broken.wav", std::string(16, '\0'));
    brellix::test::write_file(folder / "notes.txt", "x");
}

}  // namespace brellix::dialogs::test
