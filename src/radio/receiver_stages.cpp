/*
 * Fills the controller's table of stage entries: two start functions go in as they are, the output
 * one wrapped to supply the backend.
 */
#include "radio/receiver_stages.h"

#include "radio/radio_carrier_analyzer.h"
#include "radio/radio_output_stage.h"
#include "radio/radio_processing_stage.h"

namespace brellix {

quarvelRadio::StageEntries receiver_stage_entries(std::shared_ptr<AudioBackend> backend) {
    quarvelRadio::StageEntries entries;
    entries.processing = radioProcessingStage::start;
    // The closure owns a share of the backend, which therefore lives as long as this entry.
    entries.output = [backend = std::move(backend)](OutputQueue in, InputQueue out, InfoQueue info,
                                                    std::stop_token stop) {
        radioOutputStage::start(std::move(in), std::move(out), std::move(info), backend, stop);
    };
    entries.carrier_analyzer = radioCarrierAnalyzer::start;
    return entries;
}

}  // namespace brellix
