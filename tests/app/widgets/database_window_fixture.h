#pragma once
// The main window with the station database panel, on a user folder of the
// test's own: the loopback server's certificates trusted, the station list of
// the run forgotten, the logbook and the receiving locations empty, an MWLIST
// account set, and the player's reports passed through the program's side panels
// to the hosted panel. Each test adds its location and its MWLIST stand-in.

#include <optional>
#include <string>

#include "analysis_window_fixture.h"
#include "app/widgets/window_side_panels.h"
#include "logbook/logbook_container.h"
#include "platform/osapi_directories.h"
#include "stations/database_panel.h"
#include "stations/qth_container.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace brellix::app {

struct DatabaseWindowTest : AnalysisWindowTest {
    test::TempDir home;
    WindowSidePanels link;

    // What the test sets before the window is made, in the emptied user folder.
    virtual void add_database_services(MainWindowServices&) {}

    void add_services(MainWindowServices& s) final {
        set_user_folder_environment_for_testing(UserFolderEnvironment{home.path().string(), "Linux"});
        set_extra_trusted_certificates_for_testing(test::test_certificates().ca_file.string());
        stations::forget_station_list_of_the_run_for_testing();
        reset_logbook_container_for_testing();
        reset_qth_container_for_testing();
        store.entries["mwlist_email"] = "dx@example.org";
        store.entries["mwlist_omid"] = "42";
        fakes.side_panels = &link;
        add_database_services(s);
    }
    void SetUp() override {
        AnalysisWindowTest::SetUp();
        link.bind(&window->database());
    }
    void TearDown() override {
        window.reset();
        stations::forget_station_list_of_the_run_for_testing();
        reset_logbook_container_for_testing();
        reset_qth_container_for_testing();
        set_extra_trusted_certificates_for_testing(std::nullopt);
        set_user_folder_environment_for_testing(std::nullopt);
    }
};

}  // namespace brellix::app
