/*
 * Lets a log editor run in tests without a real window or player. FakeEditorHost answers the
 * editor's questions from its fields and appends what the editor reports to one list of texts, in
 * order. FakeDialogs runs a selection callback before the call returns, so a test can check the
 * form on its next line. Message boxes do not block: the editor goes on, and the follow-up runs
 * when the test calls press.
 */
#pragma once
// A window and dialogs for log editor tests: the player's answers are fields, and
// every report is recorded; message boxes wait in a list until the test presses
// one of their buttons.

#include <deque>
#include <string>
#include <vector>

#include "logbook/log_editor.h"
#include "logbook/pickers.h"
#include "stations/qth_container.h"

namespace brellix::test {

struct FakeEditorHost : LogEditorHost {
    std::optional<double> current_frequency_khz;
    std::optional<std::string> exact_frequency;
    std::optional<std::string> snr;
    std::optional<UtcTime> current_date;
    std::optional<nlohmann::ordered_json> phasing;
    // Left at its default this counts as no recording made, and the editor answers a request for
    // the last one with an error.
    LastRecording last_recording;
    std::string recording_path;
    bool mwlist_upload_setting = false;
    std::pair<double, double> window_pos{0, 0};
    std::string rx_qth_name;
    std::pair<std::string, std::string> credentials{"dx+mw@example.org", "4711"};

    // Tests compare the whole list, so an entry added here changes what they must expect. Plain
    // reads such as get_snr leave no entry.
    std::vector<std::string> calls;
    std::deque<LogMessage> boxes;

    std::optional<double> get_current_frequency_khz() override { return current_frequency_khz; }
    std::optional<std::string> get_frequency_khz_exact(bool force) override {
        calls.push_back(force ? "get_frequency_khz_exact forced" : "get_frequency_khz_exact");
        return exact_frequency;
    }
    std::optional<std::string> get_snr() override { return snr; }
    std::optional<UtcTime> get_current_date() override { return current_date; }
    std::optional<nlohmann::ordered_json> get_phasing() override { return phasing; }
    LastRecording get_last_recording() override { return last_recording; }
    std::string get_recording_path() override { return recording_path; }
    // Getter and setter in one: without a value it returns the setting and records nothing; with
    // one it stores the value first and returns the new setting. The two functions below for
    // window position and location name work the same way.
    bool log_enable_mwlist_upload(std::optional<bool> value) override {
        if (value) {
            mwlist_upload_setting = *value;
            calls.push_back(std::string("log_enable_mwlist_upload ") + (*value ? "on" : "off"));
        }
        return mwlist_upload_setting;
    }
    std::pair<double, double> log_window_pos(std::optional<std::pair<double, double>> value) override {
        if (value) {
            window_pos = *value;
            // The entry leaves out the position itself; a test reads that from window_pos.
            calls.push_back("log_window_pos");
        }
        return window_pos;
    }
    std::string log_rx_qth_name(std::optional<std::string> name) override {
        if (name) {
            rx_qth_name = *name;
            calls.push_back("log_rx_qth_name " + *name);
        }
        return rx_qth_name;
    }
    std::pair<std::string, std::string> mwlist_credentials() override { return credentials; }
    void error(const std::string& text) override { calls.push_back("error " + text); }
    void message(LogMessage box) override {
        // The title has to be copied into the record before the box is moved into the list.
        calls.push_back("message " + box.title);
        boxes.push_back(std::move(box));
    }
    void status_bar_info(const std::string& text) override { calls.push_back("status_bar_info " + text); }
    void close() override { calls.push_back("close"); }
    void saved() override { calls.push_back("saved"); }

    // Presses button 1 or 2 of the oldest box: it closes, then its action runs.
    void press(int button) {
        // The box leaves the list before its action runs, because the action may add another box.
        // The list must not be empty, since front() of an empty deque is undefined. Any number but
        // 1 means button 2, and a button without an action just closes the box.
        LogMessage box = std::move(boxes.front());
        boxes.pop_front();
        const auto& action = button == 1 ? box.action1 : box.action2;
        if (action) action();
    }
};

// Implements both dialog interfaces, so one object can serve as both dialog arguments of the
// editor.
struct FakeDialogs : LogEditorDialogs, LogbookPickers {
    // Unset means that the user leaves the dialog without a choice: no callback runs. The same
    // holds for file_choice.
    std::optional<QthEntry> qth_choice;
    std::optional<std::string> file_choice;
    RecordingBrowserRequest last_request;

    void select_qth(std::function<void(const QthEntry&)> on_select,
                    std::function<void(const std::string&, const std::string&)>) override {
        if (qth_choice) on_select(*qth_choice);
    }
    void choose_recording(const RecordingBrowserRequest& request,
                          std::function<void(const std::string&, const std::string&)> on_select) override {
        // Kept even when no file is chosen, so a test can check the title and the places that were
        // offered.
        last_request = request;
        // The folder passed on is the first place's, whichever file is chosen, so the request
        // needs at least one place here.
        if (file_choice) on_select(*file_choice, request.places.front().second);
    }
    void pick_country(nlohmann::ordered_json&, std::function<void(const std::string&, const std::string&)> select) override {
        select("Albania", "ALB");
    }
    void pick_language(nlohmann::ordered_json&, std::function<void(const std::string&, const std::string&)> select) override {
        select("Albanian", "alb");
    }
    // The callback is dropped, so a step that waits for typed text does not go on.
    void ask_text(const TextInput&, std::function<void(std::optional<std::string>)>) override {}
};

// Tables that know a few codes.
inline LogCodeTables small_code_tables() {
    LogCodeTables tables;
    tables.has_country = [](const std::string& code) {
        // An unknown code is a successful lookup with the answer false, not a failed lookup.
        return Outcome<bool>::success(code == "ALB" || code == "D" || code == "G");
    };
    tables.has_language = [](const std::string& code) { return Outcome<bool>::success(code == "alb" || code == "ger"); };
    return tables;
}

}  // namespace brellix::test
