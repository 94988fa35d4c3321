#pragma once
// The receiver's back-half stage entries for the controller: processing stage,
// output stage on the given audio backend, carrier analyzer. The input entry is
// left empty, so that the controller runs its own input stage.

#include <memory>

#include "radio/audio_backend.h"
#include "radio/quarvel_radio.h"

namespace brellix {

quarvelRadio::StageEntries receiver_stage_entries(std::shared_ptr<AudioBackend> backend);

}  // namespace brellix
