#pragma once
// The main window with the parts the program puts beside it: the receiving
// locations, the station database and logbook panels, the hosted player panel,
// the log editor, the file browser, the import dialog, the analysis dialogs and
// the carrier views, each joined to the window the way the program runs it. The
// main-window start mode makes its window here, and so do the window tests, so
// that what they try is the wiring the user gets; they replace only what lies
// outside the program (the receiver's sound device, the system's programs, the
// network) through the services and the receiver they pass in.

#include <memory>

#include "app/widgets/main_window_services.h"
#include "app/window_seams.h"
#include "player/panel_interfaces.h"

namespace brellix::app {

class MainWindow;
class HostedPlayerPanel;

class ProgramWindow {
public:
    // `radio` is the receiver; `panel_radio` the same receiver's setters that
    // the player panel calls itself.
    ProgramWindow(MainWindowServices services, RadioControl& radio, player::PanelRadio& panel_radio);
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    MainWindow& window() const { return *window_; }
    HostedPlayerPanel& player_panel() const { return *player_panel_; }

private:
    struct Parts;
    // The parts outlive the window, which uses them up to its end.
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<HostedPlayerPanel> player_panel_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace brellix::app
