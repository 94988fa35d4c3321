#pragma once
// The CAT serial port: logging and receiver-control programs follow the tuning
// through a transceiver-style protocol. While a play position is set the window
// answers "IF" (frequency and mode) and "IT" (the played date); in the mode
// "RadioLog" while the receiver plays also "IS" (signal level) and "IX" (exact
// frequency), each only when its text changed. Of the peer's commands only "AI1"
// is acted on: it makes "IF", "IS" and "IX" go out again.
//
// The line runs at 4800 baud, 8N2, RTS/CTS; one byte is read per 0.5 s tick and
// nothing ever waits. Bytes above 127 are not ASCII and are ignored. A read or
// write that fails closes the port and says so once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/coordinates.h"

namespace brellix::app {

// One open serial line. Reads and writes never wait.
class SerialLine {
public:
    struct Read {
        std::optional<std::uint8_t> byte;  // nothing when no byte is waiting
        std::optional<std::string> error;  // the line failed
    };
    virtual ~SerialLine() = default;
    virtual bool is_open() const = 0;
    virtual Read read_byte() = 0;
    // False (with the reason) when the line failed.
    virtual std::optional<std::string> write(std::string_view text) = 0;
};

// Opens a device at 4800 baud, 8 data bits, no parity, 2 stop bits, RTS/CTS on,
// XON/XOFF off. Throws std::runtime_error when the device cannot be opened.
class SerialLineOpener {
public:
    virtual ~SerialLineOpener() = default;
    virtual std::unique_ptr<SerialLine> open(const std::string& name) = 0;
};

// The four answers.
std::string cat_if_answer(double frequency_khz, std::string_view demodulator);
std::string cat_it_answer(UtcTime date);
std::string cat_is_answer(double level_db);
std::string cat_ix_answer(double frequency_khz, double carrier_offset_hz);

class CatSerialPort {
public:
    // What a tick reads of the window.
    struct Sources {
        std::function<const Coordinates&()> coordinates_player;
        std::function<std::string()> demodulator;
        std::function<bool()> radio_playing;
        std::function<double()> current_dbm;
        std::function<double()> carrier_offset_hz;
        // Shows a "Serial Port Error" box with the text on the next frame.
        std::function<void(const std::string& text)> show_error;
    };

    CatSerialPort(std::shared_ptr<SerialLineOpener> opener, Sources sources);

    // "OFF", "R-5000" or "RadioLog", and the device's name.
    void set_mode(std::string mode) { mode_ = std::move(mode); }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& mode() const { return mode_; }

    // Closes an open port and opens it anew for the mode and name.
    void open_cat_serial_port();
    // The 0.5 s tick.
    void poll_cat_serial_port();

    bool is_open() const { return port_ != nullptr; }
    const std::string& command_string() const { return command_string_; }

private:
    void fail(const std::string& what, const std::string& reason);
    // Writes `answer` when it differs from `last`; false when the line failed.
    bool send_changed(const std::string& answer, std::string& last);

    std::shared_ptr<SerialLineOpener> opener_;
    Sources sources_;
    std::string mode_ = "OFF";
    std::string name_;
    std::unique_ptr<SerialLine> port_;
    std::string command_string_;
    std::string info_string_;
    std::string infotime_string_;
    std::string signal_string_;
    std::string exactfreq_string_;
};

}  // namespace brellix::app
