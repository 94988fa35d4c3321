#pragma once
// Every message of the receiver, queue by queue. The controller (quarvelRadio)
// and the four stages share nothing but these five queues; a message is moved
// into its queue and the receiver owns it from then on.
//
//   controller ─mainloop─▶ input stage ─process data─▶ processing stage ─sound out─▶ output stage
//                                                      └─carrier analyzer─▶ carrier analyzer
//   output stage ─"sound_done"─▶ mainloop;   everyone ─info─▶ main window
//
// A stage dispatches on the alternative it takes. `StageEnd` stands for every word
// a stage has no handler for: it ends that stage after its quitting line
// ("<Stage> quitting (" + word + ")"). The controller sends it with the word "end".
//
// Sample blocks travel as recycled buffers (sample_buffer.h): the receiving stage
// drops them, and their memory goes back to the sending stage's pool.
//
// Settings travel as PlayerSettings (player_settings.h): only the keys present
// are applied. All configs for the processing stage travel one ordered path:
// the input stage puts its start config on the process-data queue and forwards
// the controller's live configs (ConfigRequest on the mainloop queue) behind it,
// so a live change can never be overwritten by an older start config.

#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/message_queue.h"
#include "platform/utc_time.h"
#include "radio/player_settings.h"
#include "radio/sample_buffer.h"

namespace brellix {

// A word without a handler: ends the stage that takes it.
struct StageEnd {
    std::string word = "end";
};

// Request id of crash reports, which belong to no playback.
inline constexpr int kCrashRequestId = -1;

// ---- mainloop queue: to the input stage -------------------------------------

struct StartRequest {
    int request_id = 0;
    PlayerSettings settings;  // the start settings (every key the playback needs)
};
struct HaltRequest {
    bool disable = false;
    bool close_file = false;
};
// One block played, drained or dropped by the output stage; the id is there only
// when a block was dropped on arrival.
struct SoundDone {
    std::optional<int> request_id;
};
struct RestartRequest {};
struct PhasingRequest {
    double phase = 0.0;  // half-turns: degrees ÷ 180
    double balance_a = 0.5;
    double balance_b = 0.5;
};
struct TestRequest {
    bool enabled = false;
};
// A live settings change from the controller while playing; the input stage
// forwards it unchanged as a ConfigMessage to the processing stage.
struct ConfigRequest {
    PlayerSettings settings;
};

using InputRequest = std::variant<StartRequest, HaltRequest, SoundDone, RestartRequest, PhasingRequest,
                                  TestRequest, ConfigRequest, StageEnd>;

// ---- process-data queue: to the processing stage -----------------------------
// (ConfigMessage also travels on, unchanged, to the carrier analyzer and the
// output stage.)

struct ConfigMessage {
    PlayerSettings settings;
};
// One IF block: the overlap history followed by the new block.
struct IqDataMessage {
    int request_id = 0;
    std::int64_t block_count = 0;  // data messages built before this one by the input stage
    UtcTime date{};                // date of the block's first frame
    bool restart = false;          // first block of a playback
    bool stop = false;             // first block sent after a halt was taken
    bool disable = false;          // the disable flag of that halt
    SampleBuffer<std::complex<double>> iq;  // at sampling_rate_if_hz
    // A first block with no recording before its start (at or near a recording's
    // first frame): iq[0 … mirrored − 1] is the mirror image of the samples after
    // iq[mirrored], iq[mirrored − k] = iq[mirrored + k]. 0 otherwise.
    std::size_t mirrored = 0;
};
struct FftDataEnable {
    bool enabled = false;
};
// Resolution and length of the spectrum reports, used from the next config on.
struct FftDataMode {
    double fftout_resolution = 0.0;  // Hz per value
    std::int64_t sample_num = 0;     // values wanted
    bool after_filter = false;       // carried, not read
};
struct SpikeFilterMessage {
    double strength = 0.0;  // 0 (off) … 1
};

using ProcessingMessage =
    std::variant<ConfigMessage, IqDataMessage, FftDataEnable, FftDataMode, SpikeFilterMessage, StageEnd>;

// ---- sound-out queue: to the output stage ------------------------------------

enum class Fader : char { fade_in = 'i', fade_out = 'o', none = '-' };

struct AudioDataMessage {
    int request_id = 0;
    std::int64_t block_count = 0;
    UtcTime date{};
    bool restart = false;
    bool stop = false;
    bool disable = false;
    Fader fader = Fader::none;
    bool binaural = false;
    SampleBuffer<double> left;
    std::optional<SampleBuffer<double>> right;  // binaural modes only
    // A first block whose IF history was partly a mirror image (IqDataMessage::
    // mirrored): the sample of the mirror point (0 when it lies before the block).
    // The samples before it stand in for recording that does not exist.
    std::optional<std::size_t> mirrored;
};
struct VolumeMessage {
    double volume = 1.0;
};
struct BalanceMessage {
    double volume_l = 1.0;
    double volume_r = 1.0;
};
struct RecordingStartMessage {
    std::string filepath;
};
struct RecordingStopMessage {
    bool force = false;
};
struct TestWavDumpMessage {
    std::string folder;
    std::int64_t file_count = 0;
};
struct SoundDeviceMessage {
    std::string name;  // empty: the default device
    std::string api;
};
// A playback starts (sent by the controller at once, ahead of the start's way
// through the other stages): the blocks of earlier playbacks still queued for the
// sound device fade out in the next buffer or go unplayed, and those still to
// come are dropped on arrival, so that this playback's first block is the next
// one the device gets.
struct PlaybackCut {
    int request_id = 0;
};

using OutputMessage = std::variant<ConfigMessage, AudioDataMessage, VolumeMessage, BalanceMessage,
                                   SpikeFilterMessage, RecordingStartMessage, RecordingStopMessage,
                                   TestWavDumpMessage, SoundDeviceMessage, PlaybackCut, StageEnd>;

// ---- carrier-analyzer queue ---------------------------------------------------

struct CarrierDataMessage {
    int request_id = 0;
    std::int64_t block_count = 0;
    UtcTime date{};
    SampleBuffer<std::complex<double>> core;  // the block without its overlaps
};
struct CarrierAnalyzerReset {};

using CarrierAnalyzerMessage = std::variant<ConfigMessage, CarrierDataMessage, CarrierAnalyzerReset, StageEnd>;

// ---- info queue: to the main window ---------------------------------------------

struct FftDataInfo {
    int request_id = 0;
    std::vector<double> levels_db;
};
struct CarrierAnalysisInfo {
    int request_id = 0;
    double points_per_hz = 0.0;
    std::vector<double> levels_db;  // 6000 values around the centre
};
struct RadioInfo {
    int request_id = 0;
    UtcTime date{};  // date of the block being played
};
struct PllInfo {
    int request_id = 0;
    double carrier_offset_hz = 0.0;
    bool pll_locked = false;
    bool manual_tuning = false;
};
struct SpikeCounterInfo {
    int request_id = 0;
    std::int64_t count = 0;
};
struct RecordingCompleteInfo {
    int request_id = 0;
    // Where the clip went: the name asked for when it was free, else a numbered
    // one beside it (see Recorder).
    std::string path;
};
struct ProcessInfo {
    int request_id = 0;
    std::string text;
};
struct ProcessError {
    int request_id = 0;
    std::string text;
    // The clip the output stage gave up with this error (it could not be opened
    // or written): the window's recorder is off. Empty for other errors.
    std::string clip{};
};
struct ProcessCrash {
    int request_id = kCrashRequestId;
    std::string text;  // "Crash in process " + name + "\n" + trace lines
};

using InfoMessage = std::variant<FftDataInfo, CarrierAnalysisInfo, RadioInfo, PllInfo, SpikeCounterInfo,
                                 RecordingCompleteInfo, ProcessInfo, ProcessError, ProcessCrash>;

// ---- the five queues ----------------------------------------------------------

using InputQueue = QueueHandle<InputRequest>;
using ProcessingQueue = QueueHandle<ProcessingMessage>;
using OutputQueue = QueueHandle<OutputMessage>;
using CarrierAnalyzerQueue = QueueHandle<CarrierAnalyzerMessage>;
using InfoQueue = QueueHandle<InfoMessage>;

// Texts the stages report.
namespace radio_text {
inline constexpr std::string_view END_OF_RECORDING = "Playback reached end of recording.";
inline constexpr std::string_view OFFSET_EXCEEDS_FRAME_COUNT = "file_offset exceeds frame count";
// "File " + path + " not found."
std::string file_not_found(const std::string& path);
// "File " + path + " could not be read: " + why + "."
std::string recording_not_read(const std::string& path, const std::string& why);
}  // namespace radio_text

}  // namespace brellix
