#pragma once
// The player panel on the real receiver: the controller with its stages, the
// capture backend as the sound device, one generated recording, and a small
// window that restarts playback for the panel's "property-demodulator" and
// "change_date" and hands it the play dates of the current playback.

#include <chrono>
#include <cmath>
#include <numbers>
#include <span>
#include <thread>

#include "player/panel_radio.h"
#include "player/widgets/player_widget.h"
#include "radio/receiver_stages.h"
#include "signal/fft.h"
#include "support/iq_recording.h"
#include "support/temp_dir.h"

namespace brellix::player::test {

inline constexpr std::int64_t kCentreHz = 1000000;
inline constexpr std::int64_t kRate = 48000;
inline constexpr double kAudioRate = 24000.0;

class PanelReceiver {
public:
    // A recording of `seconds` whose baseband `signal` is tuned at `tuned_offset_hz`.
    PanelReceiver(double seconds, double tuned_offset_hz, const ::brellix::test::Baseband& signal)
        : start_(utc_time(2026, 3, 4, 5, 6, 0)), tuned_hz_(static_cast<double>(kCentreHz) + tuned_offset_hz) {
        set_fft_planning(FftPlanning::estimate);
        const auto frames = static_cast<std::int64_t>(seconds * kRate);
        file_ = ::brellix::test::write_iq_recording(dir_ / "panel.wav", kRate, frames, kCentreHz, start_, signal);
        FileInfo end;
        end.date = start_ + std::chrono::microseconds(frames * 1000000 / kRate);
        files_ = {file_, end};
        radio_ = std::make_unique<quarvelRadio>(receiver_stage_entries(backend_));
        radio_->radio_startup();
        info_ = radio_->get_radio_data_queue(true);
        radio_->set_balance(1.0, 1.0);
        panel_radio_ = std::make_unique<QuarvelPanelRadio>(*radio_);
        widget_ = std::make_unique<PlayerWidget>();
        widget_->panel().setup_player([this](const std::string& c, const PanelValue& v) { return command(c, v); },
                                      *panel_radio_);
    }
    ~PanelReceiver() {
        widget_.reset();
        radio_->radio_shutdown();
    }

    quarvelRadio& radio() { return *radio_; }

    // Links the editor to the receiver and hands the panel a frequency's
    // settings, as the window does when playback moves to a channel.
    FrequencyParameters tune(double channel_khz, nlohmann::ordered_json mapping = nlohmann::ordered_json::object()) {
        BandpassCallbacks callbacks;
        callbacks.set_bandpass = [this](double c, double w) { radio_->set_bandpass(c, w); };
        callbacks.set_bandstop = [this](std::vector<Notch> list) { radio_->set_bandstop(std::move(list)); };
        widget_->editor().set_callbacks(std::move(callbacks));
        auto parameters = std::make_shared<nlohmann::ordered_json>(std::move(mapping));
        widget_->panel().set_frequency(channel_khz);
        widget_->panel().set_player_parameters(parameters);
        widget_->editor().set_player_parameters(parameters);
        return parameters;
    }
    PlayerWidget& widget() { return *widget_; }
    UtcTime start() const { return start_; }
    const std::vector<UtcTime>& dates() const { return dates_; }
    // The carrier offsets the receiver reported (PLL reports), oldest first.
    const std::vector<double>& pll_offsets() const { return pll_offsets_; }

    // Starts playback at `date` with the panel's demodulator, as the window would.
    void restart(UtcTime date) {
        const std::int64_t frame = (date - start_).count() * kRate / 1000000;
        const std::string demodulator = widget_->panel().demodulator();
        radio_->start_playback(files_, 0, frame, kRate, static_cast<double>(kCentreHz), tuned_hz_, demodulator,
                               ++request_id_);
        widget_->panel().radio_date_data(date);
        dates_.clear();
    }

    // Plays `blocks` blocks of the current playback; returns the audio they made
    // (left channel, buffers of silence between blocks left out).
    std::vector<float> play(int blocks) {
        const std::size_t already = backend_->frames().size();
        int played = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (played < blocks && std::chrono::steady_clock::now() < deadline) {
            backend_->pump(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            while (auto m = info_->try_get()) {
                if (auto* r = std::get_if<RadioInfo>(&*m); r != nullptr && r->request_id == request_id_) {
                    ++played;
                    dates_.push_back(r->date);
                    widget_->panel().radio_date_data(r->date);
                } else if (auto* pll = std::get_if<PllInfo>(&*m); pll != nullptr && pll->request_id == request_id_) {
                    pll_offsets_.push_back(pll->carrier_offset_hz);
                    widget_->panel().set_frequency(std::nullopt, pll->carrier_offset_hz, pll->pll_locked);
                }
            }
        }
        return sound_after(already);
    }

private:
    PanelAnswer command(const std::string& name, const PanelValue& value) {
        if (name == "property-demodulator") restart(*widget_->panel().date());
        if (name == "change_date") restart(std::get<UtcTime>(value));
        return std::monostate{};
    }

    std::vector<float> sound_after(std::size_t first) const {
        const auto frames = backend_->frames();
        const std::size_t buffer = 2 * static_cast<std::size_t>(backend_->parameters().frames_per_buffer);
        std::vector<float> left;
        for (std::size_t at = first; buffer > 0 && at + buffer <= frames.size(); at += buffer) {
            const auto begin = frames.begin() + static_cast<std::ptrdiff_t>(at);
            if (std::all_of(begin, begin + static_cast<std::ptrdiff_t>(buffer), [](float v) { return v == 0.0f; }))
                continue;
            for (std::size_t i = 0; i < buffer; i += 2) left.push_back(begin[static_cast<std::ptrdiff_t>(i)]);
        }
        return left;
    }

    ::brellix::test::TempDir dir_;
    UtcTime start_;
    double tuned_hz_;
    FileInfo file_;
    std::vector<FileInfo> files_;
    std::shared_ptr<CaptureAudioBackend> backend_ = std::make_shared<CaptureAudioBackend>();
    std::unique_ptr<quarvelRadio> radio_;
    InfoQueue info_;
    std::unique_ptr<QuarvelPanelRadio> panel_radio_;
    std::unique_ptr<PlayerWidget> widget_;
    int request_id_ = 0;
    std::vector<UtcTime> dates_;
    std::vector<double> pll_offsets_;
};

// Amplitude of the tone at `frequency` (Goertzel) over the last `length` samples.
inline double tone_amplitude(std::span<const float> audio, double frequency, std::size_t length = 8192) {
    if (audio.size() > length) audio = audio.subspan(audio.size() - length);
    const double w = 2 * std::numbers::pi * frequency / kAudioRate;
    double s1 = 0.0, s2 = 0.0;
    for (float v : audio) {
        const double s0 = v + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return audio.empty() ? 0.0 : 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(audio.size());
}

}  // namespace brellix::player::test
