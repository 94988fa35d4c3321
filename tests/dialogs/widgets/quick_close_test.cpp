// Every chooser closed again before its first focus step, on the program's own
// timers: nothing of a closed dialog runs later (under AddressSanitizer a late
// step would be a use after free).

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <functional>

#include "../picker_fixtures.h"
#include "chooser_widgets_fixture.h"
#include "dialogs/widgets/file_browser_dialog.h"
#include "dialogs/widgets/multi_file_dialog.h"
#include "dialogs/widgets/picker_dialog.h"
#include "dialogs/widgets/text_input_dialog.h"
#include "platform/widgets/qt_scheduler.h"
#include "stations/country_container.h"
#include "support/test_dialog_host.h"

namespace brellix::dialogs {
namespace {

TEST(QuickClose, ChoosersClosedWithinFiftyMillisecondsLeaveNothingBehind) {
    QtScheduler timers;
    brellix::test::TestDialogHost host(QSize(1200, 800), &timers);
    brellix::test::TempDir dir;
    test::make_recording_folder(dir.path());
    auto countries = std::make_shared<const PickerTable>(
        PickerTable::countries(stations::CountryContainer::parse(test::kCountryExcerpt, "itu.csv").value()));
    std::vector<std::string> recent;
    int answers = 0;

    const std::vector<std::function<QWidget*()>> openers = {
        [&]() -> QWidget* {
            BrowserRequest request;
            request.dialog_mode = std::string(DialogMode::FILEORLISTORFOLDER);
            request.action_names = {"File", "Folder"};
            request.paths = dir.path().string();
            return show_file_browser(host, request, [&](const FileSelection&, const std::string&) { ++answers; });
        },
        [&]() -> QWidget* {
            return show_multi_file_selection(host, dir.path().string(), [&](const FileSelection&) { ++answers; });
        },
        [&]() -> QWidget* {
            TextInputRequest request;
            request.action_list = {"Discard", "Save"};
            request.input_string = "name";
            request.select_all = true;
            return show_text_input(host, request, [&](const std::optional<std::string>&) { ++answers; });
        },
        [&]() -> QWidget* {
            return show_picker(host, countries, PickerGrouping::Continents,
                               [&](const std::string&, const PickerChoice&) { ++answers; }, recent);
        },
    };
    for (int round = 0; round < 3; ++round)
        for (const auto& open : openers) {
            QPointer<QWidget> content = open();
            QTest::qWait(round * 20);
            host.popups().dismiss(host.popups().topmost());
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(content.isNull());
        }
    QTest::qWait(300);
    EXPECT_TRUE(host.popups().empty());
    EXPECT_EQ(answers, 0);
}

}  // namespace
}  // namespace brellix::dialogs
