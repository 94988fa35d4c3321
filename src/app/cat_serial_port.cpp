/*
 * Builds the protocol's answer texts and exchanges them with a serial line, one step per tick. A
 * poll reads a byte, acts on a completed command, then writes the answers whose text differs from
 * what was last sent. A failed read or write ends in fail(), which drops the port, and later polls
 * return at once until open_cat_serial_port() succeeds.
 */
#include "app/cat_serial_port.h"

#include <cmath>
#include <stdexcept>

#include "app/player_text.h"
#include "platform/number_text.h"
#include "platform/real_bounds.h"

namespace brellix::app {

std::string cat_if_answer(double frequency_khz, std::string_view demodulator) {
    // 7100 kHz becomes 7100000 Hz and then "00007100000"; a demodulator other than the two tested
    // gives the mode digit 5.
    const auto hz = saturating_cast<std::int64_t>(frequency_khz * 1000.0);
    const char mode = demodulator == "USB" ? '2' : demodulator == "LSB" ? '1' : '5';
    return "IF" + zero_padded(hz, 11) + std::string(16, '0') + mode + "000" + "0000;";
}

std::string cat_it_answer(UtcTime date) { return "IT" + compact_date_text(date) + ";"; }

std::string cat_is_answer(double level_db) {
    return "IS" + blank_padded(saturating_cast<std::int64_t>(level_db), 4) + ";";
}

std::string cat_ix_answer(double frequency_khz, double carrier_offset_hz) {
    // 7100 kHz with an offset of 12.5 Hz is 7100012.5, which rounds to the even 7100012 and goes
    // out as "IX000007100012;".
    const double exact = round_half_even(frequency_khz * 1000.0 + carrier_offset_hz);
    return "IX" + zero_padded(saturating_cast<std::int64_t>(exact), 12) + ";";
}

CatSerialPort::CatSerialPort(std::shared_ptr<SerialLineOpener> opener, Sources sources)
    : opener_(std::move(opener)), sources_(std::move(sources)) {}

void CatSerialPort::open_cat_serial_port() {
    // The old line is released first, so the same device can be opened again and "OFF" simply
    // leaves it closed.
    port_.reset();
    if (mode_ == "OFF" || name_.empty()) return;
    const auto opening_failed = [this](int code) {
        sources_.show_error("Could not open serial port " + name_ + " (error " + integer_text(code) + ")");
    };
    std::unique_ptr<SerialLine> opened;
    try {
        opened = opener_->open(name_);
    } catch (const std::exception&) {
        opening_failed(1);
        return;
    }
    if (!opened) {
        opening_failed(2);
        return;
    }
    if (!opened->is_open()) {
        opening_failed(3);
        return;
    }
    port_ = std::move(opened);
}

void CatSerialPort::fail(const std::string& what, const std::string& reason) {
    port_.reset();
    sources_.show_error("Serial port " + name_ + " " + what + " failed (" + reason + "); the port is closed.");
}

bool CatSerialPort::send_changed(const std::string& answer, std::string& last) {
    if (answer == last) return true;
    if (const auto error = port_->write(answer)) {
        fail("write", *error);
        return false;
    }
    // Recorded after the write succeeded, so a failed answer does not count as sent.
    last = answer;
    return true;
}

void CatSerialPort::poll_cat_serial_port() {
    if (!port_) return;
    // Read before the position is checked, so commands are taken in even while no position is
    // valid.
    const SerialLine::Read read = port_->read_byte();
    if (read.error) {
        fail("read", *read.error);
        return;
    }
    // Commands are ASCII; any other byte is no part of one.
    if (read.byte && *read.byte < 128) command_string_ += static_cast<char>(*read.byte);
    if (const auto end = command_string_.find(';'); end != std::string::npos) {
        const std::string command = command_string_.substr(0, end);
        command_string_.erase(0, end + 1);
        if (command == "AI1") {
            // An empty text matches no answer, so these go out again in this same tick if their
            // conditions hold.
            info_string_.clear();
            signal_string_.clear();
            exactfreq_string_.clear();
        }
    }
    const Coordinates& position = sources_.coordinates_player();
    if (!position.is_valid()) return;
    // The return is needed: fail() has reset port_, and the next send would go through a null
    // pointer.
    if (!send_changed(cat_if_answer(*position.frequency_khz(), sources_.demodulator()), info_string_)) return;
    if (!send_changed(cat_it_answer(*position.date()), infotime_string_)) return;
    if (mode_ != "RadioLog" || !sources_.radio_playing()) return;
    // A data file's level beyond a float (infinite) is no level a receiver tells.
    if (const double level = sources_.current_dbm(); level > 0 && std::isfinite(level))
        if (!send_changed(cat_is_answer(level), signal_string_)) return;
    send_changed(cat_ix_answer(*position.frequency_khz(), sources_.carrier_offset_hz()), exactfreq_string_);
}

}  // namespace brellix::app
