/*
 * Times how long a playback takes from the click or key press to its first buffer with sound in
 * it, and what the GUI thread did meanwhile. time_start arms the application and runs the act that
 * starts a playback; the audio callback then fills buffers on a device thread, the sound device
 * passes each to FirstSound, and the time noted there ends the wait in the event loop. What the
 * two threads share here is held in atomics. PlayerWindow's constructor returns once the data is
 * loaded, so a click can be placed by frequency and date.
 */
#include "playback_bench_window.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "analysis/import_test_support.h"
#include "recording/band_recording.h"

namespace brellix::playback_bench {

// ---- what the GUI thread does -----------------------------------------------------

bool TimedApplication::notify(QObject* receiver, QEvent* event) {
    // An event sent from within another is not timed by itself, because its time is already part
    // of the outer one's. A 4 ms paint sent inside a 10 ms click leaves one entry, the click with
    // 10 ms.
    if (!armed_ || depth_ > 0) return QApplication::notify(receiver, event);
    ++depth_;
    const auto start = Clock::now();
    const int type = event->type();
    const bool result = QApplication::notify(receiver, event);
    const double took = ms(Clock::now() - start);
    --depth_;
    times_[describe(receiver, type)].push_back(took);
    return result;
}

std::string TimedApplication::describe(QObject* receiver, int type) {
    std::string what;
    switch (type) {
        case QEvent::MouseButtonPress: what = "mouse press"; break;
        case QEvent::MouseButtonRelease: what = "mouse release (the click: playback start)"; break;
        case QEvent::KeyPress: what = "key press (Space: playback start)"; break;
        case QEvent::KeyRelease: what = "key release"; break;
        case QEvent::Paint: what = "paint"; break;
        case QEvent::UpdateRequest: what = "repaint and flush of the window"; break;
        case QEvent::Timer: what = "timer"; break;
        case QEvent::MetaCall: what = "queued call"; break;
        default: what = "event " + std::to_string(type); break;
    }
    std::string name = receiver->objectName().toStdString();
    // The label is the key under which times are grouped, so an unnamed receiver is told by its
    // parent's name, and failing that by its class.
    if (name.empty() && receiver->parent() != nullptr) name = receiver->parent()->objectName().toStdString();
    if (name.empty()) name = receiver->metaObject()->className();
    return what + " [" + name + "]";
}

Heartbeat::Heartbeat() {
    // A blocked event loop delays the timeout, so a 40 ms stall shows as a gap of about 40 ms. The
    // ticks also wake run_events_until, which sleeps until an event comes and looks at its
    // condition only between events.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        const auto now = Clock::now();
        longest_ = std::max(longest_, ms(now - last_));
        last_ = now;
    });
    timer_.start(1);
}

void run_events_until(const std::function<bool()>& done) {
    while (!done()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void run_events_for(Clock::duration d) {
    const auto end = Clock::now() + d;
    run_events_until([end] { return Clock::now() >= end; });
}

// ---- the sound devices -------------------------------------------------------------

void FirstSound::filled(std::span<const float> frames) {
    const int id = playing_.load();
    // The two ids start out different, so nothing matches before a playback has been named. Once a
    // time is noted, later buffers return here and the first one stays.
    if (id != awaited_.load() || heard()) return;
    if (std::any_of(frames.begin(), frames.end(), [](float v) { return v != 0.0f; }))
        heard_.store(Clock::now().time_since_epoch().count());
}

void EveryMillisecond::start(const AudioStreamParameters& parameters, AudioCallback callback) {
    // Ends a former worker first, so that one thread at most calls back. The buffer has two
    // samples per frame, 1024 floats for 512 frames, and is reused for every call.
    stop();
    const auto frames = static_cast<std::size_t>(std::max(1, parameters.frames_per_buffer));
    worker_.emplace("first_sound_device", [this, callback = std::move(callback), frames](std::stop_token stop) {
        std::vector<float> buffer(frames * 2);
        while (!stop.stop_requested()) {
            callback(buffer, 0);
            first_.filled(buffer);
            std::this_thread::sleep_for(1ms);
        }
    });
}

void EveryMillisecond::stop() {
    if (!worker_) return;
    worker_->request_stop();
    // The join comes before the reset, so no callback is running any more when this returns and
    // running() turns false.
    worker_->join();
    worker_.reset();
}

void WatchedDevice::start(const AudioStreamParameters& parameters, AudioCallback callback) {
    // With the last buffer's time at zero, note_buffer takes the next buffer as a stream's first,
    // and the silence between two streams is not counted as a pause. The underflows and the
    // longest pause carry on across streams.
    streaming_.store(false);
    last_buffer_ns_.store(0);
    buffers_.store(0);
    device_->start(parameters, [this, callback = std::move(callback)](std::span<float> frames, AudioStatusFlags status) {
        // The callback comes first because it fills the frames and names the playback they belong
        // to; the check needs both.
        callback(frames, status);
        first_.filled(frames);
        if (status & kOutputUnderflow) underflows_.fetch_add(1);
        note_buffer();
    });
}

std::optional<StreamFailure> WatchedDevice::check_stream(Clock::time_point now) {
    return device_->check_stream(now);
}

void WatchedDevice::stop() {
    device_->stop();
    // Cleared after the device has stopped, since a last buffer would set it to true again.
    streaming_.store(false);
}

void WatchedDevice::note_buffer() {
    const Clock::rep now = Clock::now().time_since_epoch().count();
    const Clock::rep last = last_buffer_ns_.exchange(now);
    // Gives the count before this buffer: for the third one 2, the buffers taken when the wait
    // began.
    const long taken = buffers_.fetch_add(1);
    streaming_.store(true);
    if (last == 0) return;
    const Clock::rep pause = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::duration(now - last)).count();
    Clock::rep longest = longest_pause_ns_.load();
    // Raises the maximum without a lock, as a reader may swap it for zero meanwhile. A failed
    // exchange reloads the longest pause, and the loop compares again.
    while (pause > longest) {
        if (longest_pause_ns_.compare_exchange_weak(longest, pause)) {
            buffers_before_longest_.store(taken);
            break;
        }
    }
}

// ---- the window ----------------------------------------------------------------------

std::string import_demo_set(const std::filesystem::path& folder) {
    write_demo_recordings(folder);
    Generator generator(test::import_parameters("f10k", folder.string()), 4);
    if (!generator.start().ok()) return {};
    const PollResult imported = test::poll_to_end(generator);
    return imported.tag() == "DONE" ? imported.data_file_path : std::string();
}

PlayerWindow::PlayerWindow(ReceiverRadio& radio, const std::string& data_file, const StoredSoundDevice& stored)
    : radio_(radio), panel_radio_(radio.controller()), panel_(panel_radio_) {
    fakes_.radio = &radio;
    fakes_.player_panel = &panel_.seam();
    store_.entries["update_check"] = "no";
    // These entries have to be in the store before the window is made, because it hands the stored
    // device to the receiver at its start.
    if (!stored.name.empty()) {
        store_.entries["sound_device"] = stored.name;
        store_.entries["sound_device_api"] = stored.api;
    }
    MainWindowServices services;
    services.preferences = &store_;
    services.scheduler = &scheduler_;
    services.minimum_late_startup = 0ms;
    services.player_widget = panel_.widget();
    window_ = std::make_unique<MainWindow>(std::move(services), fakes_.seams());
    window_->resize(1300, 860);
    window_->show();
    // Set before the load begins, so that its end cannot be missed.
    window_->set_on_loaded([this] { loaded_ = true; });
    run_events_until([&] { return window_->started(); });
    window_->load_callback(data_file);
    run_events_until([&] { return loaded_; });
    view_ = window_->findChild<QWidget*>("image_container_abs");
    begin_ = *window_->loaded_data()->date_begin;
}

bool PlayerWindow::click(double khz, int seconds) {
    const auto x = window_->conv_frequency_to_x(khz);
    const auto y = window_->conv_date_to_y(begin_ + std::chrono::seconds(seconds));
    if (!x || !y) return false;
    // The y of a date counts up from the view's lower edge while Qt counts down from the top: in a
    // view 600 high, 0 becomes 599.
    QTest::mouseClick(view_, Qt::LeftButton, {}, QPoint(static_cast<int>(*x), view_->height() - 1 - static_cast<int>(*y)));
    return true;
}

void PlayerWindow::space() { QTest::keyClick(window_.get(), Qt::Key_Space); }

// ---- measuring -----------------------------------------------------------------------

std::optional<double> time_start(TimedApplication& app, Heartbeat& heartbeat, FirstSound& first, PlayerWindow& window,
                                 Figures& figures, const std::function<bool()>& act, Clock::time_point* at) {
    // Pending events are handled and old figures dropped first, so that work left from before is
    // not charged to this start.
    QApplication::processEvents();
    heartbeat.reset();
    app.take();
    app.arm(true);
    const auto started = Clock::now();
    if (at != nullptr) *at = started;
    // The id the start will use is known only after it: the first sound is awaited
    // for any id other than the one playing now, then pinned to the new one.
    first.await(-1);
    if (!act()) {
        app.arm(false);
        return std::nullopt;
    }
    first.await(window.request_id());
    bool armed = true;
    run_events_until([&] {
        const auto now = Clock::now();
        // Event timing ends with the first sound, but the loop goes on so that stalls just after
        // it count too. A sound after 200 ms disarms at the next check and the wait ends at 1 s;
        // without a sound both end at 5 s.
        if (armed && (first.heard() || now - started > 5s)) {
            app.arm(false);
            armed = false;
        }
        return now - started >= 1s && (first.heard() || now - started >= 5s);
    });
    app.arm(false);
    for (auto& [what, times] : app.take())
        figures.gui_work[what].insert(figures.gui_work[what].end(), times.begin(), times.end());
    figures.stalls.push_back(heartbeat.longest());
    const auto heard = first.heard();
    if (!heard) {
        ++figures.starts_without_sound;
        return std::nullopt;
    }
    return ms(*heard - started);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // For an even count this is the upper of the middle two: 1, 2, 3, 4 give 3.
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double worst(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

const char* verdict(double value, double goal) { return value <= goal ? "met" : "NOT met"; }

void print_series(const char* what, const std::vector<double>& times, bool goal) {
    if (times.empty()) {
        std::printf("  %-44s no sound\n", what);
        return;
    }
    std::string all;
    for (const double t : times) all += (all.empty() ? "" : " ") + std::to_string(static_cast<int>(std::lround(t)));
    std::printf("  %-44s median %6.1f ms, worst %6.1f ms of %zu", what, median(times), worst(times), times.size());
    // The worst time decides, so a single start of 151 ms misses the goal whatever the median.
    if (goal) std::printf(" (goal <= 150 ms: %s)", verdict(worst(times), 150.0));
    std::printf("\n  %-44s [%s]\n", "", all.c_str());
}

}  // namespace brellix::playback_bench
