/*
 * Opens a QSerialPort with fixed line settings and then reads it byte by byte and writes it text
 * by text. The opener throws when the port cannot be opened or set up, so a caller that gets a
 * pointer back starts with an open line. From then on failures are not thrown but returned, as the
 * error text of a Read or as the string write() gives back.
 */
#include "app/widgets/qt_serial_line.h"

#include <QSerialPort>
#include <stdexcept>

namespace brellix::app {

namespace {

// A zero-length wait that finds no data leaves TimeoutError behind, which is the normal state of a
// quiet line. Counted as a failure, it would turn each idle poll into an error.
bool failed_state(QSerialPort::SerialPortError error) {
    return error != QSerialPort::NoError && error != QSerialPort::TimeoutError;
}

class QtSerialLine : public SerialLine {
public:
    explicit QtSerialLine(const std::string& name) { port_.setPortName(QString::fromStdString(name)); }

    bool open() {
        if (!port_.open(QIODevice::ReadWrite)) return false;
        // The chain stops at the first setting the driver refuses, and the port is then closed so
        // that is_open() does not report a half-configured line.
        const bool set = port_.setBaudRate(4800) && port_.setDataBits(QSerialPort::Data8) &&
                         port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::TwoStop) &&
                         port_.setFlowControl(QSerialPort::HardwareControl);
        if (!set) port_.close();
        return set;
    }
    std::string error_text() const { return port_.errorString().toStdString(); }

    bool is_open() const override { return port_.isOpen(); }

    Read read_byte() override {
        Read read;
        // Takes what the driver holds now, without waiting and without the event loop.
        if (port_.bytesAvailable() == 0) port_.waitForReadyRead(0);
        if (!port_.isOpen() || failed_state(port_.error())) {
            read.error = port_.isOpen() ? error_text() : "the port closed";
            return read;
        }
        char byte = 0;
        // Three outcomes: a negative count is an error, 1 delivers the byte, and 0 leaves the
        // result as it was made, which means nothing has arrived yet.
        const qint64 got = port_.read(&byte, 1);
        if (got < 0) {
            read.error = error_text();
        } else if (got == 1) {
            read.byte = static_cast<std::uint8_t>(byte);
        }
        return read;
    }

    std::optional<std::string> write(std::string_view text) override {
        const qint64 size = static_cast<qint64>(text.size());
        // write() only fills Qt's buffer and flush() hands the driver what it takes at once, so
        // the state is checked after both. An empty result means the text was accepted, not that
        // it has left the port.
        if (port_.write(text.data(), size) != size) return error_text();
        port_.flush();
        if (!port_.isOpen() || failed_state(port_.error())) return port_.isOpen() ? error_text() : "the port closed";
        return std::nullopt;
    }

private:
    QSerialPort port_;
};

}  // namespace

std::unique_ptr<SerialLine> QtSerialLineOpener::open(const std::string& name) {
    auto line = std::make_unique<QtSerialLine>(name);
    if (!line->open()) throw std::runtime_error(line->error_text());
    return line;
}

}  // namespace brellix::app
