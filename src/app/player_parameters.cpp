/*
 * Keeps one shared settings mapping per frequency and hands it out when the player tunes. The
 * store is filled from the preference at construction, then grows by an empty mapping for each new
 * frequency. The panel and the editor change these shared objects in place, so the settings see
 * the changes only once store_into_settings has run.
 */
#include "app/player_parameters.h"

#include "app/player_text.h"

namespace brellix::app {

PlayerParameterStore::PlayerParameterStore(const nlohmann::ordered_json& stored) {
    // get_ref below throws on a value that is not an object, so this test must come first.
    if (!stored.is_object()) return;
    // The keys of an object are unique.
    for (const auto& [key, value] : stored.get_ref<const nlohmann::ordered_json::object_t&>()) add(key, value);
}

// The index finds candidates by hash and compares the real keys through the callback, which maps a
// place back to its text.
std::size_t PlayerParameterStore::place_of(std::string_view key) const {
    return index_.find(
        key, KeyIndex::hash_of(key), [this](std::size_t at) -> const std::string& { return entries_[at].first; },
        entries_.size());
}

// The caller makes sure that the key is new; nothing here checks it. The returned reference holds
// only until the next add, as the vector may then move its elements.
FrequencyParameters& PlayerParameterStore::add(std::string key, nlohmann::ordered_json mapping) {
    // The hash is taken first because the next line moves the key away.
    const std::uint32_t hash = KeyIndex::hash_of(key);
    entries_.emplace_back(std::move(key), std::make_shared<nlohmann::ordered_json>(std::move(mapping)));
    index_.add(hash, entries_.size() - 1);
    return entries_.back().second;
}

FrequencyParameters PlayerParameterStore::entry(const std::string& key) {
    // Returns a copy of the shared pointer, which stays valid when entries_ grows.
    if (const std::size_t place = place_of(key); place < entries_.size()) return entries_[place].second;
    return add(key, nlohmann::ordered_json::object());
}

nlohmann::ordered_json PlayerParameterStore::to_json() const {
    // The keys are unique, so the members go to the object's list directly:
    // inserting into the ordered object one key at a time would scan it each time
    // (a program end with many frequencies froze for seconds).
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    auto& list = static_cast<nlohmann::ordered_json::object_t::Container&>(
        out.get_ref<nlohmann::ordered_json::object_t&>());
    list.reserve(entries_.size());
    // Copies each mapping, so later changes by the panel do not reach the result.
    for (const auto& [key, mapping] : entries_) list.emplace_back(key, *mapping);
    return out;
}

PlayerParameters::PlayerParameters(PlayerHost& host, PlayerWidgetInterface& panel, WindowSettings& settings)
    : host_(host), panel_(panel), settings_(settings), store_(settings.player_parameters) {}

void PlayerParameters::store_into_settings() { settings_.player_parameters = store_.to_json(); }

void PlayerParameters::send_player_parameters(double frequency_khz) {
    const Coordinates& position = host_.coordinates_player();
    // The validity test guards the dereference of the frequency. The comparison is exact, without
    // a tolerance.
    if (position.is_valid() && *position.frequency_khz() == frequency_khz) return;
    const std::string key = frequency_key_text(frequency_khz);
    const FrequencyParameters parameters = store_.entry(key);

    InfoData* info = host_.info_data();
    double fsam_offset = 0.0;
    if (info != nullptr) {
        nlohmann::ordered_json& offsets = info->get_fsam_offset_list(host_.active_analysis_name());
        // A frequency without an offset gets a stored 0, so tuning alone adds an entry to the
        // viewing state. A stored value that is not a number is left there and counts as 0.0.
        if (!offsets.contains(key)) offsets[key] = 0;
        if (offsets[key].is_number()) fsam_offset = offsets[key].get<double>();
    }

    panel_.set_frequency(frequency_khz);
    // Panel and editor get the same object, so what one changes the other and the store see as
    // well.
    panel_.set_player_parameters(parameters);
    panel_.set_bandpass_parameters(parameters);
    panel_.set_fsam_offset(fsam_offset);
    const DataContainer* dc = host_.loaded_data();
    // Phasing needs two IQ channels; without loaded data it is off.
    panel_.enable_phasing(dc != nullptr && dc->num_iq_channels == 2);
    const PrefValue& balance_max = settings_.phasing_balance_max;
    panel_.set_phasing_balance_max(balance_max.is_number() ? balance_max.get<double>() : 200.0);
    if (info != nullptr) {
        const auto [phase, balance] = info->get_phasing_data(frequency_json(frequency_khz));
        panel_.set_phasing(phase, balance);
    } else {
        // Without a viewing state the phasing is reset, so the previous frequency's values do not
        // stay in the panel.
        panel_.set_phasing(0, 0);
    }
}

}  // namespace brellix::app
