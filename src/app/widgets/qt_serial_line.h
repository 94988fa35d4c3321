#pragma once
// The CAT port's serial line on QSerialPort: 4800 baud, 8N2, RTS/CTS on, XON/XOFF
// off; reads and writes never wait.

#include <memory>

#include "app/cat_serial_port.h"

namespace brellix::app {

class QtSerialLineOpener : public SerialLineOpener {
public:
    std::unique_ptr<SerialLine> open(const std::string& name) override;
};

}  // namespace brellix::app
