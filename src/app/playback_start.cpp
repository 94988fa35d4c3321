/*
 * Maps a date to a recording and frame, and starts the receiver there. restart_player first
 * settles frequency and date and leaves early if playback is impossible; only then does it move
 * the position, inform panel and host, and take a new request id, which goes out with the request
 * at the end. Position and PlayState are shared with other parts, so an early return leaves both
 * as they were.
 */
#include "app/playback_start.h"

#include <cmath>

#include "platform/real_bounds.h"

namespace brellix::app {

namespace {
constexpr int kRequestIdModulus = 10000;
constexpr const char* kNothingLeft = "The recordings end here: nothing to play.";
}  // namespace

std::optional<PlaybackPoint> playback_point(const DataContainer& dc, UtcTime date) {
    const auto index = dc.get_file_list_index_for_date(date);
    if (!index || !dc.sampling_rate_hz) return std::nullopt;
    const FileInfo& file = dc.file_list[*index];
    // The date difference counts microseconds, hence the division to seconds.
    const double seconds = static_cast<double>((date - file.date).count()) / 1e6;
    // Across a gap of a data file's dates the frame count can leave the integers.
    PlaybackPoint point{*index, saturating_cast<std::int64_t>(seconds * *dc.sampling_rate_hz)};
    // In a file of 1000 frames at 100 frames per second, a date 12 s after its start gives frame
    // 1200, so playback moves to frame 0 of the next entry.
    if (point.frame_offset >= file.frames) {
        point = {*index + 1, 0};
        // The end entry is no recording.
        if (point.file_index + 1 >= dc.file_list.size()) return std::nullopt;
    }
    return point;
}

int next_request_id(int id) { return (id + 1) % kRequestIdModulus; }

PlaybackStart::PlaybackStart(PlayerHost& host, PlayerWidgetInterface& panel, PlayerRadio& radio,
                             PlayerParameters& parameters, const ClockCompensation& clock,
                             const std::optional<std::string>& demodulator, PlayState& play)
    : host_(host),
      panel_(panel),
      radio_(radio),
      parameters_(parameters),
      clock_(clock),
      demodulator_(demodulator),
      play_(play) {}

void PlaybackStart::restart_player(std::optional<double> frequency_khz, std::optional<UtcTime> date) {
    host_.clear_status_bar_info_text();
    Coordinates& position = host_.coordinates_player();
    // Frequency and date are filled in independently, so a click giving both works even while the
    // position is not yet valid.
    if (!frequency_khz) {
        if (!position.is_valid()) return;
        frequency_khz = position.frequency_khz();
    }
    if (!date) {
        if (!position.is_valid()) return;
        date = position.date();
    }
    const DataContainer* dc = host_.loaded_data();
    if (dc == nullptr || !dc->date_begin || !dc->date_end || !dc->center_frequency_hz) return;
    // The begin is clamped before the lookup, so an early date plays from the first moment of the
    // data.
    if (*date < *dc->date_begin) date = *dc->date_begin;
    if (*date > *dc->date_end) return;
    const auto point = playback_point(*dc, *date);
    if (!point) {
        host_.set_status_bar_info_text(kNothingLeft, true);
        return;
    }
    // The correction is taken at the clamped date; only the tuned frequency contains it, while the
    // position keeps the uncorrected kHz value.
    const double frequency_hz = *frequency_khz * 1000.0 + clock_.get_frequency_offset_hz(*frequency_khz, *date);
    // Before the position moves, so that the settings go out only for a new frequency.
    parameters_.send_player_parameters(*frequency_khz);
    position.set(*frequency_khz, *date);
    panel_.radio_date_data(*date);
    host_.update_player_marker(true);
    host_.database_on_time_changed(*date);
    // Advanced before the request is filled, so that reports still arriving from the previous
    // playback carry an id that no longer matches.
    play_.play_request_id = next_request_id(play_.play_request_id);

    PlaybackRequest request;
    request.file_list = dc->file_list;
    request.file_index = static_cast<std::int64_t>(point->file_index);
    request.frame_offset = point->frame_offset;
    request.sampling_rate_hz = static_cast<std::int64_t>(*dc->sampling_rate_hz);
    request.center_frequency_hz = *dc->center_frequency_hz;
    request.frequency_hz = frequency_hz;
    // Without a chosen demodulator the receiver starts with AM.
    request.demodulator = demodulator_.value_or("AM");
    request.request_id = play_.play_request_id;
    radio_.start_playback(request);
}

}  // namespace brellix::app
