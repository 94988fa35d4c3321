#pragma once
// The receiver's input stage: reads the recordings of a playback block by block,
// mixes the wanted channel to 0 Hz with an oscillator that runs on from block to
// block, turns and weights the second antenna of two-channel recordings, resamples
// to the IF rate and sends each block, with half a block of history in front, to
// the processing stage. At most 3 blocks are in flight: the output stage answers
// every block it plays or drops with one SoundDone.
//
// A playback's first block has the recording just before its place as history
// (not silence), so everything downstream starts settled; a start at or near a
// recording's first frame has the IF samples of its first frames, mirrored,
// instead.
// A halt's stop block still comes from the old place; a start that arrives
// meanwhile (a seek) waits for it, and the pass that sends a stop block sends
// nothing after it.
//
// One thread runs it: `run` polls its request queue every 10 ms and between polls
// makes one player pass. Everything here is plain state of that thread.

#include <chrono>
#include <complex>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "radio/input_block_plan.h"
#include "radio/radio_messages.h"
#include "recording/sample_reader.h"
#include "radio/if_resampler.h"

namespace brellix {

// The outside world of the stage, replaceable in tests.
struct InputStageServices {
    std::function<std::unique_ptr<SampleReader>(const std::string& path, const std::string& file_format,
                                                std::int64_t prefetch_frames)>
        open_reader;
    std::function<bool(const std::string& path)> file_exists;
    std::function<void(std::chrono::milliseconds)> sleep;

    // Readers of get_data_file, the file system, a real sleep.
    static InputStageServices system();
};

// Blocks allowed between the input stage and the audio output.
inline constexpr int kMaxBlocksInFlight = 3;

class RadioInputStage {
public:
    RadioInputStage(InputQueue queue_in, ProcessingQueue queue_out, InfoQueue queue_info,
                    InputStageServices services = InputStageServices::system());
    ~RadioInputStage();

    // Handles requests and makes player passes until a request ends the stage or
    // a stop is requested (the program's end).
    void run(std::stop_token stop = {});
    // One request; false when it ends the stage (the reader is then closed).
    bool handle(InputRequest request);
    // One player pass: takes up a pending start and sends blocks while fewer than 3
    // are in flight and no request waits. A block that completes a halt ends the
    // pass; a start that waited for it is taken up at once.
    void player();
    // Mixes, phases, resamples and sends one block of frames dated `date`.
    void process_datablock(const SampleBlock& block, UtcTime date);
    // Idle with nothing pending and nothing counted in flight.
    void reset();

    // The state the stage keeps, readable for tests.
    struct State {
        int request_id = 0;
        PlayerSettings player_settings;
        std::vector<FileInfo> file_list;
        std::int64_t file_list_index = 0;
        std::int64_t file_offset = 0;
        std::optional<std::int64_t> file_frame_count;  // none: look the entry up first
        UtcTime current_file_date{};
        std::string file_format;
        bool is_dual_channel = false;
        std::optional<std::string> current_file_path;
        std::int64_t sample_rate_hf = 0;
        std::int64_t blocks_per_second = 0;
        InputBlockPlan plan;
        double oscillator_frequency = 0.0;  // half-turns per sample
        double oscillator_phase = 0.0;      // half-turns, 0 ≤ phase < 2
        double phase = 0.0;                 // channel B against A, half-turns
        double balance_a = 0.5;
        double balance_b = 0.5;
        bool player_enabled = false;
        bool start_request = false;
        bool restart_flag = false;
        bool stop_request = false;
        bool disable_request = false;
        bool fileclose_request = false;
        int pipeline_filllevel = 0;
        std::int64_t block_count = 0;  // never reset
        bool test = false;
    };
    const State& state() const { return state_; }
    bool reader_open() const { return reader_ != nullptr; }
    bool startup_package_held() const { return startup_package_.has_value(); }

private:
    void process_request(StartRequest& request);
    void process_request(const HaltRequest& request);
    void process_request(const SoundDone& request);
    void process_request(const RestartRequest& request);
    void process_request(const PhasingRequest& request);
    void process_request(const TestRequest& request);
    void process_request(ConfigRequest& request);
    void player_setup();
    // One run of the pass; true when a stop block made way for a waiting start.
    bool player_pass();
    bool entry_missing(std::int64_t index) const;
    // Takes up the current recording's entry; false when the playback ends there.
    bool look_up_entry();
    // Reads a block that runs into the next recording; false when the playback ends.
    bool read_across_recordings(UtcTime& date);
    // The history in front of a playback's first block: the frames before it,
    // zeros where the recording has none.
    void prime_history();
    // A start block with zeros in its history: the IF samples up to the first one
    // made of recorded frames alone become the mirror image of those after it.
    // Returns that sample's index (0: nothing mirrored).
    std::size_t mirror_missing_history(std::span<std::complex<double>> iq, std::size_t extended_length);
    bool stop_pending() const { return state_.player_enabled && state_.stop_request; }
    // The requests that waited for a stop block, in their order.
    void release_waiting_requests();
    static double floor_mod_2(double half_turns);
    void mix(std::span<std::complex<float>> channel, double phase_half_turns) const;
    // Channel A (and B of two-channel frames) of the block's first a.size() rows.
    static void split_channels(const SampleBlock& block, std::span<std::complex<float>> a,
                               std::span<std::complex<float>> b);
    void close_reader();
    // Both read into block_, which is reused from block to block.
    void read_block_normal(const std::string& file_path, std::int64_t offset, std::int64_t num_frames);
    void read_block_split(const std::string& file_path1, const std::string& file_path2, std::int64_t offset1,
                          std::int64_t num_frames1, std::int64_t num_frames2);
    // Reads num_frames frames of `reader` into block_ from row `first_row` on.
    void read_rows(SampleReader& reader, std::size_t first_row, std::int64_t num_frames);
    UtcTime block_date() const;
    void report_info(std::string text);
    void report_error(std::string text);
    // Resamples one channel, its history followed by the mixed block, into `out`
    // and keeps the channel's new history.
    void resample_channel(IfResampler& resampler, std::vector<std::complex<float>>& extended,
                          std::vector<std::complex<float>>& out);
    std::size_t history_length() const;
    // The channels' histories, HF overlap long, in front of their buffers: kept
    // while they fit the plan, else zeros (`clear`: zeros in any case).
    void fit_history(bool clear);
    // Room for a block of `frames` behind the histories.
    void begin_block(std::size_t frames);
    // The rows read into block_, if any, behind the histories.
    void rows_to_channels(std::size_t frames);
    // Mixes, resamples and sends the block of n frames behind the histories.
    void process_channels(std::size_t n, UtcTime date);

    InputQueue queue_in_;
    ProcessingQueue queue_out_;
    InfoQueue queue_info_;
    InputStageServices services_;
    State state_;
    std::unique_ptr<SampleReader> reader_;
    std::optional<IqDataMessage> startup_package_;
    std::deque<InputRequest> waiting_for_stop_;
    SampleBlock block_;
    IfResampler resampler_a_, resampler_b_;
    // Working memory reused from block to block: each channel's history followed
    // by its block, mixed in place (one-channel blocks are read straight into it).
    std::vector<std::complex<float>> extended_a_, extended_b_;
    bool block_reading_ = true;
    std::size_t missing_history_ = 0;  // zeros in the history of the start block to come
    std::vector<std::complex<float>> resampled_a_, resampled_b_;
    SampleBufferPool<std::complex<double>> iq_blocks_;
};

namespace radioInputStage {
// Entry of the input stage's worker: raises its priority and runs the stage.
void start(InputQueue queue_in, ProcessingQueue queue_out, InfoQueue queue_info, std::stop_token stop = {});
}  // namespace radioInputStage

}  // namespace brellix
