/*
 * Feeds the block cores to a spectrum buffer and posts each finished spectrum to the info queue.
 * The entry function builds the analyzer, and the stage loop hands it one message at a time until
 * a StageEnd makes the handler return false.
 */
#include "radio/radio_carrier_analyzer.h"

#include "platform/debug.h"
#include "platform/osapi_process.h"
#include "radio/stage_runner.h"

namespace brellix {

CarrierAnalyzer::CarrierAnalyzer(InfoQueue queue_info) : queue_info_(std::move(queue_info)) {}

void CarrierAnalyzer::run(const CarrierAnalyzerQueue& queue_in, std::stop_token stop) {
    run_stage_loop(*this, queue_in, stop);
}

bool CarrierAnalyzer::handle(CarrierAnalyzerMessage message) {
    if (auto* end = std::get_if<StageEnd>(&message)) {
        debug_print("CarrierAnalyzer quitting (" + end->word + ")");
        return false;
    }
    if (auto* config = std::get_if<ConfigMessage>(&message)) {
        // A config without an IF rate passes on an empty rate, not 0, so the buffer can tell a
        // missing rate from a number.
        std::optional<double> rate;
        if (config->settings.sampling_rate_if_hz) rate = static_cast<double>(*config->settings.sampling_rate_if_hz);
        buffer_.configure(rate, config->settings.carrier_view_fft_resolution_hz);
    } else if (std::holds_alternative<CarrierAnalyzerReset>(message)) {
        buffer_.reset();
    } else if (auto* data = std::get_if<CarrierDataMessage>(&message)) {
        // A core that completes no spectrum sends nothing; a finished spectrum carries the request
        // id of the block that completed it.
        if (auto spectrum = buffer_.add(data->core))
            queue_info_->put(CarrierAnalysisInfo{data->request_id, spectrum->points_per_hz, std::move(spectrum->levels_db)});
    }
    return true;
}

namespace radioCarrierAnalyzer {

void start(CarrierAnalyzerQueue queue_in, InfoQueue queue_info, std::stop_token stop) {
    set_stage_priority(osapi_process::PRIO_BELOW_NORMAL, "carrier analyzer");
    CarrierAnalyzer analyzer(std::move(queue_info));
    analyzer.run(queue_in, stop);
}

}  // namespace radioCarrierAnalyzer
}  // namespace brellix
