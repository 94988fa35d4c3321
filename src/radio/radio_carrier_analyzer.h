#pragma once
// The carrier analyzer stage: collects the IF block cores of the processing stage
// and twice per second of signal sends the long spectrum around the carrier.

#include <stop_token>

#include "radio/carrier_analyzer.h"
#include "radio/radio_messages.h"

namespace brellix {

class CarrierAnalyzer {
public:
    explicit CarrierAnalyzer(InfoQueue queue_info);

    void run(const CarrierAnalyzerQueue& queue_in, std::stop_token stop = {});
    // One message; false when it ends the stage.
    bool handle(CarrierAnalyzerMessage message);

    const CarrierSpectrumBuffer& buffer() const { return buffer_; }

private:
    InfoQueue queue_info_;
    CarrierSpectrumBuffer buffer_;
};

namespace radioCarrierAnalyzer {
// Worker entry: lowers the thread's priority and runs the analyzer.
void start(CarrierAnalyzerQueue queue_in, InfoQueue queue_info, std::stop_token stop = {});
}  // namespace radioCarrierAnalyzer

}  // namespace brellix
