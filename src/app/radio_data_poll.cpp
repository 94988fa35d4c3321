/*
 * Takes the receiver's messages off the queue one by one, picks a branch by each message's type,
 * and passes the content to the panel, the host or the shared play state. Play dates and PLL
 * reports go through helpers, because they also touch the host's play position. The date helper
 * writes that position, and the PLL helper and the level read-outs read it back, so the read-outs
 * follow the last accepted date.
 */
#include "app/radio_data_poll.h"

#include <type_traits>

#include "platform/number_text.h"
#include "view/analysis_interface.h"

namespace brellix::app {

RadioDataPoll::RadioDataPoll(PlayerHost& host, PlayerWidgetInterface& panel, PlayState& state)
    : host_(host), panel_(panel), state_(state) {}

void RadioDataPoll::poll_radio_data() {
    bool spectrum_taken = false;
    if (!queue_) return;
    // Copied before the loop, so that a retire() reached from inside a handler ends the loop
    // before another message is taken; what remains stays queued.
    const std::uint64_t generation = generation_;
    while (generation == generation_) {
        auto message = queue_->try_get();
        if (!message) return;
        handle(*message, spectrum_taken);
    }
}

void RadioDataPoll::handle(InfoMessage& message, bool& spectrum_taken) {
    // Reports of a playback that a later start or a new file replaced: the panel
    // shows only the one playing.
    const auto stale = [this](int request_id) { return request_id != state_.play_request_id; };
    // There is no final else: a message type without a branch compiles and is dropped silently.
    std::visit(
        [&](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, FftDataInfo>) {
                // A stale spectrum does not use up the tick's one drawing; the first current one
                // does, and later ones are discarded.
                if (!spectrum_taken && !stale(m.request_id)) {
                    spectrum_taken = true;
                    panel_.radio_fft_data(m.levels_db);
                }
            } else if constexpr (std::is_same_v<M, CarrierAnalysisInfo>) {
                panel_.radio_carrier_data(m.points_per_hz, m.levels_db);
            } else if constexpr (std::is_same_v<M, RadioInfo>) {
                if (!stale(m.request_id)) take_play_date(m.date);
            } else if constexpr (std::is_same_v<M, SpikeCounterInfo>) {
                panel_.set_spike_counter_text(integer_text(m.count));
            } else if constexpr (std::is_same_v<M, PllInfo>) {
                if (!stale(m.request_id)) take_pll(m);
            } else if constexpr (std::is_same_v<M, ProcessError>) {
                host_.message_box("Error", m.text);
                if (!m.clip.empty() && on_clip_failed_) on_clip_failed_(m.clip);
            } else if constexpr (std::is_same_v<M, ProcessInfo>) {
                host_.set_status_bar_info_text(m.text, true);
            } else if constexpr (std::is_same_v<M, RecordingCompleteInfo>) {
                state_.recording_complete_flag = true;
                state_.recorded_clip_path = m.path;
            } else if constexpr (std::is_same_v<M, ProcessCrash>) {
                host_.emergency_shutdown(m.text);
            }
        },
        message);
}

void RadioDataPoll::take_play_date(UtcTime date) {
    Coordinates& position = host_.coordinates_player();
    // The position follows every report, while the marker, panel and database below are updated
    // only when the second changes: of two reports within second 5, the second one stops after
    // this step.
    position.set(std::nullopt, date);
    const int second = civil_from_utc(date).second;
    if (second == state_.radio_data_last_time_second) return;
    state_.radio_data_last_time_second = second;
    host_.update_player_marker(false);
    panel_.radio_date_data(date);
    host_.database_on_time_changed(date);
}

void RadioDataPoll::take_pll(const PllInfo& info) {
    state_.frequency_offset_hz = info.carrier_offset_hz;
    panel_.set_frequency(std::nullopt, info.carrier_offset_hz, info.pll_locked);
    const Coordinates& position = host_.coordinates_player();
    // The offset is in Hz and the position in kHz: 7000 kHz with an offset of 250 Hz gives
    // 7000.25.
    if ((info.pll_locked || info.manual_tuning) && position.is_valid())
        host_.database_on_frequency_exact(*position.frequency_khz() + info.carrier_offset_hz / 1000.0);
}

namespace {
// A non-null result guarantees that slot holds a valid index into the row's signal; after null,
// slot must not be used.
const AnalysisData* row_at_play_position(PlayerHost& host, std::optional<long long>& slot) {
    const ViewGeometry* geometry = host.analysis_geometry();
    const Coordinates& position = host.coordinates_player();
    if (geometry == nullptr || !position.is_valid()) return nullptr;
    slot = geometry->get_slot_index(*position.frequency_khz());
    // Negative slots must go here, since the cast to size_t below would turn them into huge
    // values.
    if (!slot || *slot < 0) return nullptr;
    const AnalysisData* row = geometry->get_dataset_bydate(*position.date());
    if (row == nullptr || static_cast<std::size_t>(*slot) >= row->signal.size()) return nullptr;
    return row;
}
}  // namespace

double RadioDataPoll::get_current_dbm() const {
    std::optional<long long> slot;
    const AnalysisData* row = row_at_play_position(host_, slot);
    return row != nullptr ? row->signal[static_cast<std::size_t>(*slot)] : 0.0;
}

double RadioDataPoll::get_current_snr_db() const {
    std::optional<long long> slot;
    const AnalysisData* row = row_at_play_position(host_, slot);
    // The helper checked the slot against signal only, so noise needs its own bound.
    if (row == nullptr || static_cast<std::size_t>(*slot) >= row->noise.size()) return 0.0;
    const auto i = static_cast<std::size_t>(*slot);
    return static_cast<double>(row->signal[i]) - static_cast<double>(row->noise[i]);
}

}  // namespace brellix::app
