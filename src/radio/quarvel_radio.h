#pragma once
// The receiver's controller. It lives on the GUI thread, owns the five queues and
// the four stage workers from radio_startup until a successful radio_shutdown,
// keeps the player settings, designs every filter and oscillator and turns the
// player panel's and the window's calls into messages. No call waits for a stage.
//
// The stages' entry functions come in through StageEntries (the processing and
// output stages and the carrier analyzer live in their own modules; tests give
// fakes). Each runs as a named worker whose failure becomes ("process-crash", -1,
// "Crash in process <name>\n<trace>") on the info queue.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "platform/worker.h"
#include "radio/radio_filter_design.h"
#include "radio/radio_messages.h"

namespace brellix {

class quarvelRadio {
public:
    // Each entry takes its own queue first, then the queues it writes, then the
    // worker's stop token (fired at the program's end; a stage waiting for a
    // message should wait with it).
    struct StageEntries {
        std::function<void(InputQueue, ProcessingQueue, InfoQueue, std::stop_token)> input;
        std::function<void(ProcessingQueue, OutputQueue, InfoQueue, CarrierAnalyzerQueue, std::stop_token)> processing;
        std::function<void(OutputQueue, InputQueue, InfoQueue, std::stop_token)> output;
        std::function<void(CarrierAnalyzerQueue, InfoQueue, std::stop_token)> carrier_analyzer;
    };
    // The clock and the sleep of the shut-down, replaceable in tests.
    struct Timing {
        std::function<std::chrono::steady_clock::time_point()> now;
        std::function<void(std::chrono::milliseconds)> sleep;
        static Timing system();
    };

    // Without an input entry the stage of radio_input_stage.h runs; without a
    // designer the audio band-pass is the order-4 Butterworth of radio_filter_design.h.
    explicit quarvelRadio(StageEntries stages, OutputBandpassDesigner design_output_bandpass = {},
                          Timing timing = Timing::system());
    ~quarvelRadio();
    quarvelRadio(const quarvelRadio&) = delete;
    quarvelRadio& operator=(const quarvelRadio&) = delete;

    // ---- workers and queues
    void radio_startup();
    void clear_queues(bool main, bool process, bool sound, bool info, bool carrana);
    // (true, "") when not running or every stage ended within 5 s; otherwise
    // (false, "Some processes failed to exit:\n- proc_…\n…") and still running.
    std::pair<bool, std::string> radio_shutdown();

    // ---- playback start and live settings
    void start_playback(std::vector<FileInfo> file_list, std::int64_t file_index, std::int64_t frame_number_start,
                        std::int64_t sampling_rate_hf_hz, double center_frequency_hz, double playback_frequency_hz,
                        const std::string& demodulator, int request_id);
    void on_update_filter_settings();
    void live_update();
    void set_bandpass(double center, double bandwidth);
    void set_output_highpass(double cutoff);
    void set_carrier_offset(double carrier_offset_hz);
    void set_bandstop(std::vector<Notch> bandstop_list);
    void set_eliminator(std::vector<Eliminator> eliminator_list);
    void set_binaural_mode(const std::string& mode);

    // ---- control operations
    void halt_player(bool disable, bool close_file = false);
    void stop_player(bool close_file = false);
    void set_volume(double volume);
    void set_balance(double volume_l, double volume_r);
    void set_spikefilter(double strength);
    void set_phasing(double phase_degrees, double balance_a, double balance_b);
    void start_recording(const std::string& filepath);
    void stop_recording(bool force = false);
    void test_wav_dump(const std::string& folder, std::int64_t file_count);
    void set_sound_device(const std::string& name, const std::string& api);
    InfoQueue get_radio_data_queue(bool enable);
    void set_fftdata(double fftout_resolution, std::int64_t sample_num, bool after_filter);
    void test(bool enable);
    void set_carrier_view_resolution_hz(double hz);
    bool is_radio_playing() const { return radio_playing_; }
    bool is_radio_running() const { return radio_running_; }
    std::string get_demodulator() const { return player_settings_.demodulator.value_or(std::string()); }
    const std::vector<std::string>& get_demodulator_list() const { return demodulator_list_; }
    const std::vector<std::string>& get_binaural_modes() const { return binaural_mode_list_; }

    // ---- for tests and the player link
    const PlayerSettings& player_settings() const { return player_settings_; }
    const PlayerSettings& player_settings_live() const { return player_settings_live_; }
    const PlayerSettings& player_settings_next() const { return player_settings_next_; }
    int request_id() const { return request_id_; }

    static constexpr std::int64_t processing_blocks_per_second = 20;

private:
    // Starts one stage's worker under `name`.
    void launch(std::optional<Worker>& worker, const char* name, std::function<void(std::stop_token)> body);
    // The demodulator of the settings as a type (AM for a text that names none).
    Demodulator demodulator() const;
    void on_update_bandpass();
    void on_update_output_bandpass();
    void on_update_carrier_offset();
    void on_update_bandstop();
    void on_update_eliminators();
    void on_update_binaural_mode();
    // Runs a design whose cache key changed; a design that cannot be made keeps
    // the previous one.
    template <typename Design>
    void redesign(std::string& cache_key, std::string key, Design&& design);

    StageEntries stages_;
    OutputBandpassDesigner design_output_bandpass_;
    Timing timing_;

    bool radio_running_ = false;
    bool radio_playing_ = false;
    InputQueue queue_mainloop_in_;
    ProcessingQueue queue_process_data_in_;
    OutputQueue queue_sound_out_in_;
    InfoQueue queue_info_out_;
    CarrierAnalyzerQueue queue_carrier_analyzer_in_;
    std::optional<Worker> proc_mainloop_, proc_process_data_, proc_sound_out_, proc_carrier_analyzer_;

    double bandpass_bandwidth_ = 3000.0;
    double bandpass_center_ = 0.0;
    double output_highpass_am_ = 100.0;
    double carrier_offset_hz_ = 0.0;
    std::vector<Notch> bandstop_list_;
    std::vector<Eliminator> eliminator_list_;
    std::string bandpass_uid_, output_bandpass_uid_, carrier_offset_uid_, bandstop_uid_, eliminator_uid_,
        binaural_uid_;
    PlayerSettings player_settings_;
    PlayerSettings player_settings_next_;
    PlayerSettings player_settings_live_;
    std::vector<std::string> demodulator_list_{"AM", "SAM", "FSAM", "LSB", "USB", "FM"};
    std::vector<std::string> binaural_mode_list_{"OFF", "CSB", "FIL", "I/Q", "I±Q"};
    std::string binaural_mode_ = "OFF";
    int request_id_ = 0;
    double carrier_view_fft_resolution_hz_ = 4.0;
};

}  // namespace brellix
