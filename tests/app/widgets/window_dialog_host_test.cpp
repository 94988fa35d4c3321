// Dialogs of other folders open through the window's dialog host: in its popup
// stack, with the help page of their kind and the window's queued message boxes.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "app/fake_window_seams.h"
#include "app/memory_preferences.h"
#include "app/update_check_flow.h"
#include "app/widgets/main_window.h"
#include "platform/widgets/qt_scheduler.h"
#include "view/widgets/popup_stack.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;

// Opens a plain label as a dialog through the host, as code outside the window would, and checks
// that the popup stack, the help key and the message boxes all treat it as one of the window's
// own.
TEST(WindowDialogHostTest, ADialogOpensInTheWindowAndItsMessagesQueueThere) {
    MemoryPreferences store;
    store.entries["update_check"] = "no";
    test::FakeWindowSeams fakes;
    QtScheduler scheduler;
    std::vector<std::string> opened;
    MainWindowServices services;
    services.preferences = &store;
    services.scheduler = &scheduler;
    services.minimum_late_startup = 0ms;
    services.get_version = [] { return UpdateCheckResult{"VERSION", 1500, {}}; };
    services.open_generic = [&opened](const std::string& path) {
        opened.push_back(path);
        return true;
    };
    services.resources_folder = "/res";
    // This reference is taken before the services are moved into the window. It also keeps the
    // host alive after the window, so its state can still be asked at the end.
    std::shared_ptr<WindowDialogHost> host = services.dialog_host;
    auto window = std::make_unique<MainWindow>(std::move(services), fakes.seams());
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->started(); }, 5000));

    DialogOptions options;
    options.title = "Brellix Setup";
    options.size = DialogSize::fixed_dp(880, 650);
    options.help = PopupContent::Setup;
    DialogPopup popup = open_dialog(window->dialog_host(), new QLabel("content"), options);
    EXPECT_EQ(window->popups().topmost(), popup.popup());
    // The key goes to the window, not to the dialog. The help kind in the options picks the page,
    // and the resources folder is put before it.
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_EQ(opened.back(), "/res/brellix_help_setup.html");

    window->dialog_host().message_box("Error", "Invalid value for EMAIL.");
    ASSERT_NE(window->message_box_popup(), nullptr);
    EXPECT_EQ(window->message_box_popup()->findChild<QLabel*>("message_box_text")->text(), "Invalid value for EMAIL.");
    EXPECT_TRUE(popup.is_open());  // the dialog stays open beneath the box

    // Destroying the window has to unbind the host, so that a holder of the host can tell that no
    // window is left behind it.
    window.reset();
    EXPECT_FALSE(host->bound());
}

}  // namespace
}  // namespace brellix::app
