/*
 * Runs the receiver as four worker stages joined by queues and turns the user's settings into
 * filter designs for them. radio_startup makes the queues that the control operations put to, so
 * it has to come first; radio_shutdown ends the stages one after another. A setter clears
 * player_settings_live_, stores its value, redoes the designs that depend on it and calls
 * live_update, which queues the result during playback or keeps it for the next start.
 * start_playback halts the old playback and sends the playback keys together with the designs kept
 * so far.
 */
#include "radio/quarvel_radio.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <thread>

#include "platform/debug.h"
#include "platform/number_text.h"
#include "radio/radio_input_stage.h"

namespace brellix {

namespace {

// One budget for all four stages together, as the deadline is taken once before the first of them
// is ended.
constexpr auto kShutdownBudget = std::chrono::seconds(5);

// Cache keys: the inputs of a design in text form, joined.
std::string key_of(std::initializer_list<std::string> parts) {
    // The mark after each part keeps the borders apart: "1", "23" gives "1|23|" and "12", "3"
    // gives "12|3|". Even an empty part leaves a mark, so a key with any part is not empty.
    std::string key;
    for (const auto& part : parts) key += part + "|";
    return key;
}

// The order of the notches counts: the same notches in another order give another key and a new
// design.
std::string key_of_notches(const std::vector<Notch>& notches) {
    std::string key;
    for (const Notch& n : notches) key += real_text(n.offset_hz) + "," + real_text(n.width_hz) + ";";
    return key;
}

// Cutoff and strength are in the key beside the offset, so a change of strength alone also leads
// to a new design.
std::string key_of_eliminators(const std::vector<Eliminator>& eliminators) {
    std::string key;
    for (const Eliminator& e : eliminators)
        key += real_text(e.frequency_offset_hz) + "," + real_text(e.cutoff_hz) + "," + real_text(e.strength) + ";";
    return key;
}

}  // namespace

quarvelRadio::Timing quarvelRadio::Timing::system() {
    // A steady clock does not follow changes of the system time, so these can neither stretch nor
    // cut the shutdown deadline.
    return {[] { return std::chrono::steady_clock::now(); },
            [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }};
}

quarvelRadio::quarvelRadio(StageEntries stages, OutputBandpassDesigner design_output_bandpass, Timing timing)
    : stages_(std::move(stages)), design_output_bandpass_(std::move(design_output_bandpass)), timing_(std::move(timing)) {
    // Only the input stage and the designer have a default. The other three stages must be passed
    // in, or the constructor throws before a worker exists.
    if (!stages_.input) stages_.input = radioInputStage::start;
    if (!design_output_bandpass_) design_output_bandpass_ = ::brellix::design_output_bandpass;
    if (!stages_.processing || !stages_.output || !stages_.carrier_analyzer)
        throw std::invalid_argument("The receiver needs all four stages");
    // Gives the designs made in radio_startup a mode to work with before a playback has named one;
    // the list must not be empty.
    player_settings_.demodulator = demodulator_list_.front();
}

quarvelRadio::~quarvelRadio() {
    // Every stage ends before the program's statics go.
    if (radio_running_) radio_shutdown();
}

// ---- workers and queues --------------------------------------------------------

void quarvelRadio::radio_startup() {
    // Made anew at every startup, so no message of an earlier run is left, and made before launch,
    // because bind_front stores its own copies of the handles.
    queue_mainloop_in_ = make_queue<InputRequest>();
    queue_process_data_in_ = make_queue<ProcessingMessage>();
    queue_sound_out_in_ = make_queue<OutputMessage>();
    queue_info_out_ = make_queue<InfoMessage>();
    queue_carrier_analyzer_in_ = make_queue<CarrierAnalyzerMessage>();

    // Each stage gets its own queue first, then those it writes, then the worker's stop token.
    const InfoQueue& info = queue_info_out_;
    launch(proc_mainloop_, "radioInputStage",
           std::bind_front(stages_.input, queue_mainloop_in_, queue_process_data_in_, info));
    launch(proc_process_data_, "radioProcessingStage",
           std::bind_front(stages_.processing, queue_process_data_in_, queue_sound_out_in_, info,
                           queue_carrier_analyzer_in_));
    // The output stage also writes to the input stage's queue, so the stages form a loop and not a
    // plain chain.
    launch(proc_sound_out_, "radioOutputStage",
           std::bind_front(stages_.output, queue_sound_out_in_, queue_mainloop_in_, info));
    launch(proc_carrier_analyzer_, "radioCarrierAnalyzer",
           std::bind_front(stages_.carrier_analyzer, queue_carrier_analyzer_in_, info));

    player_settings_live_ = {};
    // While nothing plays, live_update puts the designs made here into player_settings_next_, and
    // the next StartRequest carries them.
    on_update_filter_settings();
    live_update();
    radio_running_ = true;
}

void quarvelRadio::launch(std::optional<Worker>& worker, const char* name,
                          std::function<void(std::stop_token)> body) {
    // A stage that fails becomes ("process-crash", -1, text) for the window.
    worker.emplace(name, std::move(body), [info = queue_info_out_](const std::string& text) {
        info->put(ProcessCrash{kCrashRequestId, text});
    });
}

// Takes at most one message from each wanted queue per round and pauses 10 ms after a round that
// took something, which gives the stages time to put more. It returns after the first round that
// finds nothing: three messages in one queue mean three rounds with a pause and a fourth that ends
// it.
void quarvelRadio::clear_queues(bool main, bool process, bool sound, bool info, bool carrana) {
    for (;;) {
        bool took = false;
        auto take_one = [&took](bool wanted, auto& queue) {
            if (wanted && queue && queue->try_get()) took = true;
        };
        take_one(process, queue_process_data_in_);
        take_one(carrana, queue_carrier_analyzer_in_);
        take_one(info, queue_info_out_);
        take_one(sound, queue_sound_out_in_);
        take_one(main, queue_mainloop_in_);
        if (!took) return;
        timing_.sleep(std::chrono::milliseconds(10));
    }
}

std::pair<bool, std::string> quarvelRadio::radio_shutdown() {
    // A receiver that is not running counts as shut down, so a repeated call succeeds without
    // touching the queues.
    if (!radio_running_) return {true, ""};
    halt_player(true, false);
    const auto deadline = timing_.now() + kShutdownBudget;

    struct Step {
        const char* debug_text;
        std::function<void()> send_end;
        std::optional<Worker>* worker;
        // False only for the queue of the stage being ended, since draining that one could take
        // its StageEnd away before the stage reads it.
        std::array<bool, 5> flags;  // main, process, sound, info, carrana
    };
    // The order begins with the input stage, which feeds the others. Each StageEnd is put in its
    // own step; if all were put at once, the draining in the first step would throw the later ones
    // away.
    const Step steps[] = {
        {"process shutdown start input stage", [this] { queue_mainloop_in_->put(StageEnd{}); }, &proc_mainloop_,
         {false, true, true, true, true}},
        {"process shutdown start processing stage", [this] { queue_process_data_in_->put(StageEnd{}); },
         &proc_process_data_, {true, false, true, true, true}},
        {"process shutdown start output stage", [this] { queue_sound_out_in_->put(StageEnd{}); }, &proc_sound_out_,
         {true, true, false, true, true}},
        {"process shutdown start carrier analyzer", [this] { queue_carrier_analyzer_in_->put(StageEnd{}); },
         &proc_carrier_analyzer_, {true, true, true, true, false}},
    };
    for (const Step& step : steps) {
        debug_print(step.debug_text);
        step.send_end();
        Worker& worker = **step.worker;
        while (!worker.ended()) {
            worker.join_for(std::chrono::milliseconds(1));
            // The stage may still be writing while it winds down, so the other queues are emptied
            // between the short waits.
            clear_queues(step.flags[0], step.flags[1], step.flags[2], step.flags[3], step.flags[4]);
            // Leaves only this stage's wait. The stages after it still get their StageEnd and at
            // least one short wait unless they have already ended.
            if (timing_.now() > deadline) break;
        }
    }
    debug_print("process shutdown done");

    if (timing_.now() > deadline) {
        std::string message = "Some processes failed to exit:\n";
        const std::pair<const char*, std::optional<Worker>*> names[] = {{"proc_mainloop", &proc_mainloop_},
                                                                       {"proc_process_data", &proc_process_data_},
                                                                       {"proc_sound_out", &proc_sound_out_},
                                                                       {"proc_carrier_analyzer", &proc_carrier_analyzer_}};
        for (const auto& [name, worker] : names)
            if (!(*worker)->ended()) message += std::string("- ") + name + "\n";
        // radio_running_ stays true here, so a later call, the destructor's included, goes through
        // the steps again.
        return {false, message};
    }
    // Reached only when no wait was broken off, so every worker has already ended and join does
    // not have to wait for its work.
    for (auto* worker : {&proc_mainloop_, &proc_process_data_, &proc_sound_out_, &proc_carrier_analyzer_})
        (*worker)->join();
    radio_running_ = false;
    return {true, ""};
}

// ---- playback start and live settings --------------------------------------------

void quarvelRadio::start_playback(std::vector<FileInfo> file_list, std::int64_t file_index,
                                  std::int64_t frame_number_start, std::int64_t sampling_rate_hf_hz,
                                  double center_frequency_hz, double playback_frequency_hz,
                                  const std::string& demodulator, int request_id) {
    // Clears radio_playing_ first, so the live_update below keeps the new designs in
    // player_settings_next_. With the flag still set they would go out as a ConfigRequest ahead of
    // the StartRequest they belong to.
    halt_player(false);
    request_id_ = request_id;
    // Straight to the output stage: the old playback's queued sound gives way at
    // once instead of playing out ahead of the new one.
    queue_sound_out_in_->put(PlaybackCut{request_id});
    PlayerSettings& ps = player_settings_;
    ps.file_list = std::move(file_list);
    ps.file_index_start = file_index;
    ps.frame_number_start = frame_number_start;
    ps.processing_blocks_per_second = processing_blocks_per_second;
    ps.carrier_view_fft_resolution_hz = carrier_view_fft_resolution_hz_;
    // A centre of 7100000 Hz, a tuned frequency of 7000000 Hz and a rate of 2000000 Hz give 0.1.
    // The rate must not be 0.
    ps.lo_frequency_hz =
        (center_frequency_hz - playback_frequency_hz) * 2.0 / static_cast<double>(sampling_rate_hf_hz);

    // An absent setting compares unequal to any value, so the first start counts as changed.
    const bool chain_changed = ps.sampling_rate_hf_hz != sampling_rate_hf_hz ||
                               ps.center_frequency_hz != center_frequency_hz || ps.demodulator != demodulator;
    if (chain_changed) {
        ps.sampling_rate_hf_hz = sampling_rate_hf_hz;
        ps.center_frequency_hz = center_frequency_hz;
        ps.playback_frequency_hz = playback_frequency_hz;
        ps.demodulator = demodulator;
        on_update_filter_settings();
        live_update();
    }
    PlayerSettings settings = ps;
    // The designs are not kept in player_settings_ but wait in player_settings_next_. The request
    // therefore carries the designs gathered since the last start, and clearing them afterwards
    // keeps them from being sent twice.
    settings.update(player_settings_next_);
    player_settings_next_ = {};
    queue_mainloop_in_->put(StartRequest{request_id_, std::move(settings)});
    // From here on a changed setting is queued behind the StartRequest.
    radio_playing_ = true;
}

Demodulator quarvelRadio::demodulator() const {
    // A text that names no known mode is treated as AM.
    return demodulator_from_text(get_demodulator()).value_or(Demodulator::AM);
}

void quarvelRadio::on_update_filter_settings() {
    const bool fm = demodulator() == Demodulator::FM;
    // The rates are set before the designs, which read them and have them in their cache keys. A
    // change from AM to SAM keeps both rates, so the IF band-pass is not redone, but the audio
    // band-pass and the carrier offset are, because their keys hold the mode.
    player_settings_.sampling_rate_if_hz = fm ? 192000 : 48000;
    player_settings_.sampling_rate_af_hz = fm ? 48000 : 24000;
    on_update_carrier_offset();
    on_update_output_bandpass();
    on_update_bandstop();
    on_update_bandpass();
    on_update_eliminators();
    on_update_binaural_mode();
}

void quarvelRadio::live_update() {
    if (radio_playing_) {
        // Through the input stage, so it lands behind the start config it belongs after.
        queue_mainloop_in_->put(ConfigRequest{player_settings_live_});
    } else {
        // Merges instead of replacing, so several changes made before a start add up and the
        // latest value of a key wins.
        player_settings_next_.update(player_settings_live_);
    }
}

// Runs design only when its inputs differ from those of the last run. A refused design throws
// before its setting is assigned, so the stages keep what they have; the key is then cleared, and
// the same inputs are tried again next time instead of passing for done.
template <typename Design>
void quarvelRadio::redesign(std::string& cache_key, std::string key, Design&& design) {
    if (key == cache_key) return;
    cache_key = std::move(key);
    try {
        design();
    } catch (const std::invalid_argument& error) {
        debug_print(std::string("warning: design refused, the previous one stays: ") + error.what());
        cache_key.clear();
    }
}

void quarvelRadio::on_update_bandpass() {
    if (!player_settings_.sampling_rate_if_hz) return;
    const auto rate = static_cast<double>(*player_settings_.sampling_rate_if_hz);
    const ClampedBand band = clamp_bandpass(bandpass_center_, bandpass_bandwidth_, rate);
    // The key uses the clamped band, so two requests that clamp to the same band share one design.
    redesign(bandpass_uid_, key_of({real_text(band.center_hz), real_text(band.width_hz), real_text(rate)}),
             [&] { player_settings_live_.bandpass = design_if_bandpass(band, rate); });
}

void quarvelRadio::on_update_output_bandpass() {
    if (!player_settings_.sampling_rate_af_hz) return;
    const auto rate = static_cast<double>(*player_settings_.sampling_rate_af_hz);
    const std::string demodulator_text = get_demodulator();
    // The edges depend on the mode and the high-pass cutoff as well as on the band, so all of them
    // are in the key.
    redesign(output_bandpass_uid_,
             key_of({real_text(bandpass_center_), real_text(bandpass_bandwidth_), real_text(rate), demodulator_text,
                     real_text(output_highpass_am_)}),
             [&] {
                 const auto [low, high] = output_bandpass_edges(demodulator_text, bandpass_center_, bandpass_bandwidth_,
                                                                output_highpass_am_, rate);
                 // Written as a negated condition so that NaN edges are refused too, as every
                 // comparison with NaN is false. Edges of 300 and 200 Hz are refused here, and
                 // redesign catches the exception.
                 if (!(low > 0.0 && low < high)) throw std::invalid_argument("audio band-pass edges out of order");
                 player_settings_live_.output_bandpass = design_output_bandpass_(low, high, rate);
             });
}

void quarvelRadio::on_update_carrier_offset() {
    if (!player_settings_.sampling_rate_if_hz) return;
    const std::int64_t rate = *player_settings_.sampling_rate_if_hz;
    const std::string demodulator_text = get_demodulator();
    redesign(carrier_offset_uid_, key_of({real_text(carrier_offset_hz_), integer_text(rate), demodulator_text}), [&] {
        player_settings_live_.carrier_offset = carrier_offset_hz_;
        // Modes other than USB and LSB get a bfo that is present with none, which switches the
        // oscillator off. Assigning nullopt would make the key absent, and the output of an
        // earlier USB table would go on.
        if (const Demodulator kind = demodulator(); kind == Demodulator::USB || kind == Demodulator::LSB)
            player_settings_live_.bfo = design_carrier_oscillator(carrier_offset_hz_, rate, processing_blocks_per_second);
        else
            player_settings_live_.bfo = std::optional<ComplexTaps>{};
    });
}

// Emptying the list changes the key as well, so removing the last notch still reaches the stages.
void quarvelRadio::on_update_bandstop() {
    if (!player_settings_.sampling_rate_if_hz) return;
    const auto rate = static_cast<double>(*player_settings_.sampling_rate_if_hz);
    redesign(bandstop_uid_, key_of({key_of_notches(bandstop_list_), real_text(rate)}),
             [&] { player_settings_live_.bandstop = design_bandstop(bandstop_list_, rate); });
}

void quarvelRadio::on_update_eliminators() {
    if (!player_settings_.sampling_rate_if_hz) return;
    const auto rate = static_cast<double>(*player_settings_.sampling_rate_if_hz);
    redesign(eliminator_uid_, key_of({key_of_eliminators(eliminator_list_), real_text(rate)}),
             [&] { player_settings_live_.eliminators = design_eliminators(eliminator_list_, rate); });
}

// Nothing is computed here; redesign only keeps an unchanged mode from being set again.
void quarvelRadio::on_update_binaural_mode() {
    redesign(binaural_uid_, key_of({binaural_mode_}), [&] { player_settings_live_.binaural_mode = binaural_mode_; });
}

// Clearing the live settings first limits the message to what this change produces. Both filters
// are updated because the audio band's edges follow from the same centre and width; the new values
// must be stored before the updates read them.
void quarvelRadio::set_bandpass(double center, double bandwidth) {
    player_settings_live_ = {};
    bandpass_center_ = center;
    bandpass_bandwidth_ = bandwidth;
    on_update_bandpass();
    on_update_output_bandpass();
    live_update();
}

void quarvelRadio::set_output_highpass(double cutoff) {
    player_settings_live_ = {};
    output_highpass_am_ = cutoff;
    on_update_output_bandpass();
    live_update();
}

// The info message goes out in every mode. In AM, SAM and FM the offset is only stored, and the
// next on_update_carrier_offset picks it up, for example at a start with another mode.
void quarvelRadio::set_carrier_offset(double carrier_offset_hz) {
    player_settings_live_ = {};
    carrier_offset_hz_ = carrier_offset_hz;
    const bool manual = is_manual_tuning(demodulator());
    queue_info_out_->put(PllInfo{request_id_, carrier_offset_hz_, false, manual});
    if (!manual) return;
    on_update_carrier_offset();
    live_update();
}

void quarvelRadio::set_bandstop(std::vector<Notch> bandstop_list) {
    player_settings_live_ = {};
    bandstop_list_ = std::move(bandstop_list);
    on_update_bandstop();
    live_update();
}

void quarvelRadio::set_eliminator(std::vector<Eliminator> eliminator_list) {
    player_settings_live_ = {};
    eliminator_list_ = std::move(eliminator_list);
    on_update_eliminators();
    live_update();
}

void quarvelRadio::set_binaural_mode(const std::string& mode) {
    player_settings_live_ = {};
    binaural_mode_ = mode;
    on_update_binaural_mode();
    live_update();
}

// ---- control operations ---------------------------------------------------------

void quarvelRadio::halt_player(bool disable, bool close_file) {
    queue_mainloop_in_->put(HaltRequest{disable, close_file});
    radio_playing_ = false;
}

void quarvelRadio::stop_player(bool close_file) { halt_player(true, close_file); }

// Goes straight to the output stage and is not kept here, so a start request does not repeat it.
void quarvelRadio::set_volume(double volume) { queue_sound_out_in_->put(VolumeMessage{volume}); }

void quarvelRadio::set_balance(double volume_l, double volume_r) {
    queue_sound_out_in_->put(BalanceMessage{volume_l, volume_r});
}

void quarvelRadio::set_spikefilter(double strength) { queue_sound_out_in_->put(SpikeFilterMessage{strength}); }

void quarvelRadio::set_phasing(double phase_degrees, double balance_a, double balance_b) {
    debug_print("phase: " + plain_number_text(phase_degrees) + ", bal_a: " + fixed_text(balance_a, 3) +
                ", bal_b: " + fixed_text(balance_b, 3));
    // The phase is sent in half-turns: 90 degrees become 0.5.
    queue_mainloop_in_->put(PhasingRequest{phase_degrees / 180.0, balance_a, balance_b});
}

void quarvelRadio::start_recording(const std::string& filepath) {
    queue_sound_out_in_->put(RecordingStartMessage{filepath});
}

void quarvelRadio::stop_recording(bool force) { queue_sound_out_in_->put(RecordingStopMessage{force}); }

void quarvelRadio::test_wav_dump(const std::string& folder, std::int64_t file_count) {
    queue_sound_out_in_->put(TestWavDumpMessage{folder, file_count});
}

void quarvelRadio::set_sound_device(const std::string& name, const std::string& api) {
    if (!name.empty())
        debug_print("Select Sound Device " + name + " (" + api + ")");
    else
        debug_print("Select Default Sound Device");
    // The message is sent for an empty name too; only the debug text differs.
    queue_sound_out_in_->put(SoundDeviceMessage{name, api});
}

// Enables or disables the FFT data and returns the info queue either way. Crashes and carrier
// offsets arrive on the same queue, so the reader has to expect them. radio_startup makes a new
// queue, so the handle must be fetched again after a restart.
InfoQueue quarvelRadio::get_radio_data_queue(bool enable) {
    queue_process_data_in_->put(FftDataEnable{enable});
    return queue_info_out_;
}

void quarvelRadio::set_fftdata(double fftout_resolution, std::int64_t sample_num, bool after_filter) {
    queue_process_data_in_->put(FftDataMode{fftout_resolution, sample_num, after_filter});
}

void quarvelRadio::test(bool enable) { queue_mainloop_in_->put(TestRequest{enable}); }

// Only stored: a running playback keeps its resolution, and the next start_playback sends the new
// one.
void quarvelRadio::set_carrier_view_resolution_hz(double hz) { carrier_view_fft_resolution_hz_ = hz; }

}  // namespace brellix
