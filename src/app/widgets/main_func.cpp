#include "app/widgets/main_func.h"

#include <QApplication>
#include <QIcon>
#include <clocale>
#include <filesystem>
#include <iostream>

#include "view/display_density.h"
#include "app/display_presence.h"
#include "app/receiver_radio.h"
#include "app/user_stores_at_start.h"
#include "app/start_file.h"
#include "app/widgets/application.h"
#include "app/widgets/main_window.h"
#include "app/widgets/preference_file.h"
#include "app/widgets/program_window.h"
#include "app/widgets/toolkit_platforms.h"
#include "view/widgets/application_font.h"
#include "batch/widgets/batch_window.h"
#include "player/panel_radio.h"
#include "export/export_image.h"
#include "export/export_image_clock_compensation.h"
#include "export/export_image_noise_map.h"
#include "app/widgets/crash_notifier.h"
#include "platform/widgets/qt_scheduler.h"
#include "platform/widgets/termination_request.h"
#include "platform/failure_trace.h"
#include "platform/os_platform.h"
#include "platform/osapi_directories.h"
#include "platform/osapi_shell.h"
#include "platform/service_addresses.h"
#include "platform/version.h"
#include "signal/fft.h"
#include "stations/qth_container.h"

namespace brellix::app {

std::string crash_text(std::exception_ptr failure) { return failure_trace_lines(failure); }

MainWindowServices default_window_services() {
    MainWindowServices services;
    services.open_generic = [](const std::string& path) { return osapi_shell::open_generic(path); };
    services.show_crash_report = [](const std::string& text) { crash_notifier::run(text); };
    services.resources_folder = (program_folder() / "resources").string();
    services.release_build = version::is_release();
    services.program_version = version::program_version();
    services.program_build = version::program_build();
    services.homepage_address = std::string(kMakerHomepage);
    services.make_import = engine_import_run_factory(std::make_shared<AnalysisReportExporter>());
    services.export_clock_compensation = [](const std::string& data_file_path) {
        return export_image_clock_compensation::start(data_file_path);
    };
    services.export_noise_map = [](const std::string& data_file_path, const std::string& analysis_name) {
        return export_image_noise_map::start(data_file_path, analysis_name);
    };
    services.open_file_browser = [](const std::string& path) { return osapi_shell::open_file_browser(path); };
    return services;
}

void run_main_window(const std::string& program_path, const StartMode& mode, PreferenceStore& preferences,
                     RadioControl& radio, player::PanelRadio& panel_radio, const MainWindowRun& run) {
    try {
        // The toolkit sees no argument of ours: it would act on some of them.
        std::string program_name = program_path;
        char* toolkit_arguments[] = {program_name.data(), nullptr};
        int toolkit_argument_count = 1;
        Application application(toolkit_argument_count, toolkit_arguments);
        if (run.on_application) run.on_application();
        std::setlocale(LC_NUMERIC, "C");
        QtScheduler scheduler;

        MainWindowServices services = run.services ? run.services() : default_window_services();
        application.setWindowIcon(QIcon(QString::fromStdString(
            (std::filesystem::path(services.resources_folder) / "favicon.ico").string())));
        services.preferences = &preferences;
        services.scheduler = &scheduler;
        services.option_nostart = mode.nostart;
        services.load_file_path = mode.start_file;
        ProgramWindow program(std::move(services), radio, panel_radio);
        MainWindow& window = program.window();
        TerminationRequest termination([&window](std::string_view) { window.on_termination_request(); });
        if (run.on_window) run.on_window(window);
        window.show();
        application.run();
        radio.radio_shutdown();
    } catch (...) {
        const std::string text = crash_text(std::current_exception());
        radio.radio_shutdown();
        if (run.show_crash_report)
            run.show_crash_report(text);
        else
            crash_notifier::run(text);
    }
}

int run_batch_mode(const std::string& program_path, const PreferenceStore& preferences,
                   std::vector<std::string> tasks) {
    // Imports need no display: without one it can use, whatever the environment
    // names or chooses, the batch window runs unseen on the offscreen platform and
    // its log reaches the user on standard output.
    // The check's X connection stands until the toolkit has its own.
    BatchDisplayChoice display = batch_platform_choice(toolkit_platforms());
    if (display.platform) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*display.platform));
    // The toolkit sees no argument of ours: the tasks are not its options.
    std::string program_name = program_path;
    char* toolkit_arguments[] = {program_name.data(), nullptr};
    int toolkit_argument_count = 1;
    QApplication application(toolkit_argument_count, toolkit_arguments);
    display.x_connection = {};
    use_density_application_font();
    std::setlocale(LC_NUMERIC, "C");
    return run_batch_processor([&preferences](std::string_view key) { return preferences.get(key); }, std::move(tasks),
                               engine_import_run_factory(std::make_shared<AnalysisReportExporter>()),
                               batch_start_notes(preferences.file_problem(), get_qth_container().file_problem()));
}

int main_func(const std::string& program_path, const std::vector<std::string>& arguments) {
    StartMode mode = choose_start_mode(arguments);
    // The help answers at once and wherever it is asked: it opens no window, needs
    // no display and reads none of the user's files.
    if (mode.kind == StartMode::Kind::Help) {
        std::cout << help_text() << std::flush;
        return std::cout ? 0 : 1;
    }
    quiet_toolkit_logs();
    const auto [folder, file_name] = get_preferences_path();
    auto preferences = open_preference_file(folder, file_name);
    // Plans measured in earlier runs: imports start on the fast plans at once.
    use_fft_wisdom_folder(get_program_directory());
    const auto scaling = preferences->get("scaling");
    if (scaling && scaling->is_string())
        if (const auto density = display_density_from_scaling(scaling->get<std::string>()))
            set_display_density(*density);

    if (mode.kind == StartMode::Kind::Batch) {
        // Unlike the window, batch mode tells by its exit status whether every task
        // completed, so that scripts can act on a failed import.
        return run_batch_mode(program_path, *preferences, mode.batch_arguments);
    }
    // The toolkit aborts where it finds no display it can use, and waits for ever
    // on one that never answers: that is said here, and where another display
    // can be used the window goes there. The check's X connection stands until
    // the toolkit has its own.
    WindowDisplayChoice display = window_display_choice(toolkit_platforms());
    if (display.unusable_text) {
        std::cerr << *display.unusable_text << std::endl;
        return 1;
    }
    if (display.platform) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*display.platform));
    if (mode.start_file) mode.start_file = absolute_start_file(*mode.start_file, std::filesystem::current_path().string());

    ReceiverRadio radio;
    player::QuarvelPanelRadio panel_radio(radio.controller());
    MainWindowRun run;
    run.on_application = [&display] { display.x_connection = {}; };
    run_main_window(program_path, mode, *preferences, radio, panel_radio, run);
    return 0;
}

}  // namespace brellix::app
