/*
 * Records what the player panel does to its surroundings as plain strings, so that a test can
 * compare whole sequences of calls. The radio, editor, carrier display and window each keep their
 * own list, which gives the order within one of them but not between them. The editor and the
 * carrier display also store the listeners they are given, so a test can play the user's part by
 * calling them. Changing a text here changes what tests have to expect.
 */
#pragma once
// Stand-ins for what the player panel talks to: a receiver that writes down every
// setter call as text, an editor and a carrier display that record what the panel
// hands them, and a window callback that records its commands.

#include <sstream>
#include <string>
#include <vector>

#include "platform/number_text.h"
#include "player/panel_interfaces.h"

namespace brellix::player::test {

// Every setter goes through add, so one list holds all calls in order. Nothing is kept as state: a
// setter called twice with the same value leaves two entries, which lets a test notice needless
// calls.
class FakePanelRadio : public PanelRadio {
public:
    std::vector<std::string> get_demodulator_list() const override { return {"AM", "SAM", "FSAM", "LSB", "USB", "FM"}; }
    std::vector<std::string> get_binaural_modes() const override { return {"OFF", "CSB", "FIL", "I/Q", "I±Q"}; }
    void set_volume(double v) override { add("volume " + real_text(v)); }
    void set_output_highpass(double v) override { add("highpass " + real_text(v)); }
    void set_spikefilter(double v) override { add("spikefilter " + real_text(v)); }
    void set_phasing(double phase, double a, double b) override {
        // The weights are cut to four decimals in the text, so that expected strings need not
        // carry the long tails of values such as 1/3.
        add("phasing " + real_text(phase) + " " + fixed_text(a, 4) + " " + fixed_text(b, 4));
    }
    void set_eliminator(std::vector<Eliminator> list) override {
        // An empty list leaves the bare word "eliminator", so switching everything off is still
        // seen as a call.
        std::string text = "eliminator";
        for (const auto& e : list)
            text += " [" + real_text(e.frequency_offset_hz) + " " + real_text(e.cutoff_hz) + " " +
                    real_text(e.strength) + "]";
        add(text);
    }
    void set_binaural_mode(const std::string& mode) override { add("binaural " + mode); }
    void set_carrier_offset(double v) override { add("carrier_offset " + real_text(v)); }
    void set_fftdata(double resolution, std::int64_t n, bool after) override {
        add("fftdata " + real_text(resolution) + " " + integer_text(n) + (after ? " after" : " before"));
    }

    std::vector<std::string> calls;
    // Hands out the calls so far and leaves the list empty, so the next check sees only what came
    // after.
    std::vector<std::string> take() { return std::exchange(calls, {}); }

private:
    void add(std::string call) { calls.push_back(std::move(call)); }
};

class FakeEditor : public PassBandEditor {
public:
    void set_pass_band_listener(std::function<void(int, int)> l) override { listener = std::move(l); }
    void set_callbacks(BandpassCallbacks c) override { callbacks = std::move(c); }
    void set_demodulator(const std::string& d) override {
        calls.push_back("demodulator " + d);
        // The report goes out before this call returns, so a panel has to cope with its listener
        // running inside its own call. Without a listener only the entry is made.
        if (listener) listener(center, bandwidth);
    }
    void on_bandwidth(int bw) override {
        calls.push_back("bandwidth " + std::to_string(bw));
        // The listener hears the stored band, not one worked out from bw: unless a test sets the
        // fields, it gets 0 and 7000 whatever width was asked for.
        if (listener) listener(center, bandwidth);
    }
    // No zoom and a zoom of 0 give the same text.
    void on_zoom(std::optional<int> zoom) override { calls.push_back("zoom " + std::to_string(zoom.value_or(0))); }
    void set_player_parameters(FrequencyParameters) override { calls.push_back("parameters"); }
    // Only the number of levels is noted, not their values.
    void fftdata(std::span<const double> levels) override { calls.push_back("fft " + std::to_string(levels.size())); }
    void clear_spectrum() override { calls.push_back("clear spectrum"); }

    std::function<void(int, int)> listener;
    BandpassCallbacks callbacks;
    int center = 0;
    int bandwidth = 7000;
    std::vector<std::string> calls;
};

// Nothing here calls the listener on its own; a test does so to stand for a click on the display.
class FakeCarrier : public CarrierDisplay {
public:
    void set_offset_listener(std::function<void(double)> l) override { listener = std::move(l); }
    void set_demodulator(const std::string& d) override { calls.push_back("demodulator " + d); }
    void set_carrier_offset(double v) override { calls.push_back("offset " + real_text(v)); }
    void reset() override { calls.push_back("reset"); }
    void clear() override { calls.push_back("clear"); }
    void carrier_data(double ppz, std::span<const double> levels) override {
        calls.push_back("data " + real_text(ppz) + " " + std::to_string(levels.size()));
    }

    std::function<void(double)> listener;
    std::vector<std::string> calls;
};

// The window's side of the callback: every command as text; "recorder" answers
// `recorder_answer`, "change_date" runs `on_change_date`.
struct FakeWindow {
    std::vector<std::string> commands;
    bool recorder_answer = false;
    std::function<void(UtcTime)> on_change_date;

    // The returned function holds a pointer to this object, so the object must stay in place for
    // as long as the panel may call it.
    PanelCallback callback() {
        return [this](const std::string& command, const PanelValue& value) -> PanelAnswer {
            // Recorded before any reaction, so a command that on_change_date sets off in turn
            // comes later in the list.
            commands.push_back(command + value_text(value));
            // The value is read only when recorder_answer is true, and it must then be a bool or
            // std::get throws. The answer is true only for a request of true that the test allows.
            if (command == "recorder") return recorder_answer && std::get<bool>(value);
            // The value must be a UtcTime here as well; with no handler set the date is just
            // recorded.
            if (command == "change_date" && on_change_date) on_change_date(std::get<UtcTime>(value));
            return std::monostate{};
        };
    }
    std::vector<std::string> take() { return std::exchange(commands, {}); }

    // A report without a frequency reads "none", which keeps it apart from a frequency of 0.
    static std::string khz_text(const std::optional<double>& khz) { return khz ? plain_number_text(*khz) : "none"; }
    static std::string value_text(const PanelValue& value) {
        if (const auto* d = std::get_if<double>(&value)) return " " + real_text(*d);
        if (const auto* b = std::get_if<bool>(&value)) return *b ? " true" : " false";
        if (const auto* s = std::get_if<std::string>(&value)) return " " + *s;
        // Whole microseconds since the epoch, so two dates give equal texts only if they match to
        // the microsecond.
        if (const auto* t = std::get_if<UtcTime>(&value)) return " " + std::to_string(microseconds_since_epoch(*t));
        if (const auto* p = std::get_if<PhasingReport>(&value))
            return " [" + khz_text(p->frequency_khz) + ", " + std::to_string(p->phase_degrees) + ", " +
                   p->balance.dump() + "]";
        if (const auto* f = std::get_if<FsamOffsetReport>(&value))
            return " [" + khz_text(f->frequency_khz) + ", " + real_text(f->offset_hz) + "]";
        // A command whose value is of no type above is recorded by its name alone, without a
        // trailing space.
        return "";
    }
};

}  // namespace brellix::player::test
