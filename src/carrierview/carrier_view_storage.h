#pragma once
// The carrier-view storage of an analysis: carrier-view key -> entry, kept in the
// viewing-state sidecar. An entry has eight members in a fixed order: image_data
// (Base64 PNG of the master image), date_list (one date per image row),
// time_begin, time_end (the requested range), resolution_hz, bandwidth_hz,
// resolution_seconds and norm_frequency_khz. In memory, as in the sidecar, the
// dates are date texts "%Y-%m-%d %H:%M:%S.%f" (UTC).
//
// Entries travel with recordings, so every entry is checked before it is used:
// members and types, ascending dates, a PNG of a size the program can show, one
// row per date. Unusable entries are dropped from the storage with a message, so
// the next save does not write them back.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "carrierview/carrier_view_request.h"
#include "carrierview/carrier_view_texts.h"
#include "carrierview/master_image.h"
#include "platform/outcome.h"

namespace brellix::carrierview {

// A checked entry.
struct StoredView {
    std::string key;
    double norm_frequency_khz = 0.0;
    double resolution_hz = 0.0;
    double bandwidth_hz = 0.0;
    double resolution_seconds = 0.0;
    UtcTime time_begin{};
    UtcTime time_end{};
    std::vector<UtcTime> date_list;
    PngSize image_size;
};

DescribedView described(const StoredView& view);

// A stored view as the dialogs list it: its key and its description.
struct ExistingView {
    std::string key;
    std::string desc;
};

nlohmann::ordered_json make_storage_entry(std::string image_data, std::span<const UtcTime> date_list,
                                          const CarrierViewRequest& request);

// The entry checked without decoding its picture; a failure says what is wrong.
Outcome<StoredView> check_storage_entry(const std::string& key, const nlohmann::ordered_json& entry);

// The usable entries in the storage's order (a storage that is no mapping has none).
std::vector<StoredView> stored_views(const nlohmann::ordered_json& storage);

// Removes the unusable entries; one message per entry removed.
std::vector<std::string> drop_unusable_entries(nlohmann::ordered_json& storage);

}  // namespace brellix::carrierview
