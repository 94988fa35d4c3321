/*
 * Builds the main window together with the objects it works with, and joins them in two steps. The
 * constructor makes the parts first, then the player panel, and names them all to MainWindow
 * through WindowSeams. Once the window exists, the parts that need its logbook and database are
 * bound back to it. The three dialog parts share the one dialog host of the services, which is
 * read before the services are moved into the window.
 */
#include "app/widgets/program_window.h"

#include "app/carrier_view_service.h"
#include "app/receiving_locations.h"
#include "app/widgets/hosted_player_panel.h"
#include "app/widgets/logbook_window_link.h"
#include "app/widgets/main_window.h"
#include "app/widgets/window_analysis_dialogs.h"
#include "app/widgets/window_choosers.h"
#include "app/widgets/window_import_dialog.h"
#include "app/widgets/window_side_panels.h"

namespace brellix::app {

struct ProgramWindow::Parts {
    explicit Parts(const std::shared_ptr<WindowDialogHost>& dialog_host)
        : file_browser(dialog_host),
          import_dialog(dialog_host),
          analysis_dialogs(dialog_host) {}

    ReceivingLocations locations;
    // The station database panel and the logbook share the window makes hear of
    // channel changes; the logbook share answers for the log editor.
    WindowSidePanels side_panels;
    LogEditorSeam log_editor;
    ChooserFileBrowser file_browser;
    // Gets no location store here, so it falls back on get_qth_container() and is not handed the
    // locations member above.
    WindowImportDialog import_dialog;
    WindowAnalysisDialogs analysis_dialogs;
    CarrierViewService carrier_views;
};

ProgramWindow::ProgramWindow(MainWindowServices services, RadioControl& radio, player::PanelRadio& panel_radio)
    : parts_(std::make_unique<Parts>(services.dialog_host)),
      player_panel_(std::make_unique<HostedPlayerPanel>(panel_radio)) {
    // The widget has to be in the services before std::move passes them on; set any later, the
    // window would be built without it.
    services.player_widget = player_panel_->widget();
    Parts& p = *parts_;
    window_ = std::make_unique<MainWindow>(std::move(services), WindowSeams{.radio = radio,
                                                                             .locations = p.locations,
                                                                             .side_panels = p.side_panels,
                                                                             .player_panel = player_panel_->seam(),
                                                                             .log_editor = p.log_editor,
                                                                             .file_browser = p.file_browser,
                                                                             .import_dialog = p.import_dialog,
                                                                             .analysis_dialogs = p.analysis_dialogs,
                                                                             .carrier_views = p.carrier_views});
    // The logbook and the database belong to the window, so they can be bound only now. Until then
    // side_panels holds null pointers and drops what it is told, so a report made while the window
    // is being built reaches no panel. The pointer's type picks the overload of bind.
    p.side_panels.bind(&window_->logbook());
    p.side_panels.bind(&window_->database());
    p.log_editor.bind(&window_->logbook());
}

// The window first (it owns the panel's widget), then the panel's logic, then the parts.
ProgramWindow::~ProgramWindow() = default;

}  // namespace brellix::app
