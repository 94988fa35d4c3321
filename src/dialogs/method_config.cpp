/*
 * Describes the configuration dialogs of five import methods as data and runs one such dialog on a
 * parameter set. A table built once gives each method its texts, field ids, parameter keys and
 * layout, and MethodConfig follows that table instead of branching on the method. Toggle presses
 * go straight into the working copy work_, while typed texts enter it as save checks them. The
 * saved set parameters_ receives the result only after all checks pass, except that an unusable
 * measurement count is already replaced at construction.
 */
#include "dialogs/method_config.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>

#include "analysis/import_constants.h"
#include "dialogs/number_checks.h"
#include "platform/helpers.h"
#include "platform/number_text.h"

namespace brellix::dialogs {

namespace {

// These texts are also the source of the stored numbers, which fft_values parses from them, so
// each must be plain digits. The constructor takes the fifth entry as the default, here 120 and in
// the FM table 720; reordering a table changes that default.
const std::vector<std::string_view> kFftSamplesMw = {"24", "48", "72", "96", "120", "144", "168", "192", "216", "240"};
const std::vector<std::string_view> kFftSamplesFm = {"240", "360", "480", "600", "720", "840", "960"};

// Texts and codes are parallel lists: the button at index i shows the text and stores the code at
// the same index. An entry added to, removed from or moved in one list needs the same change in
// the other.
const std::vector<std::string_view> kCalibrationTextFull = {"OFF", "One reference carrier", "Two reference carriers",
                                                            "Passive", "By SDR hardware"};
const std::vector<std::string_view> kCalibrationFull = {CalibrationMethod::OFF, CalibrationMethod::KNOWN_1,
                                                        CalibrationMethod::KNOWN_2, CalibrationMethod::PASSIVE,
                                                        CalibrationMethod::SDR_HW};
// Without the passive entry the indexes shift: 3 is SDR_HW here but PASSIVE in the full list. What
// gets saved is the code, not the index, so the two lists can differ.
const std::vector<std::string_view> kCalibrationTextActive = {"OFF", "One reference carrier", "Two reference carriers",
                                                              "By SDR hardware"};
const std::vector<std::string_view> kCalibrationActive = {CalibrationMethod::OFF, CalibrationMethod::KNOWN_1,
                                                          CalibrationMethod::KNOWN_2, CalibrationMethod::SDR_HW};

constexpr std::string_view kOffChannelLabel = "Included off-channel stations (comma sep):";
constexpr std::string_view kOffChannelName = "Included off-channel stations";

// The contrast groups. The method that shows two rasters names the raster in its
// labels and messages; the others do not.
ContrastGroupSpec contrast_group(std::string_view raster, bool named, bool trimmed) {
    // Each array of three runs minimum, highlight, maximum. check_contrast relies on that order
    // when it compares the values and when it pairs a key with its field.
    struct Texts {
        std::string_view raster, label, order;
        std::array<std::string_view, 3> keys, ids, names;
    };
    // The field ids repeat from raster to raster, which works because a dialog using this table
    // has just one contrast group.
    static constexpr Texts plain[] = {
        {"10k", "Default Contrast:", "Contrast must be Min < Highlight < Max.",
         {"contrast_minimum_10k", "contrast_highlight_10k", "contrast_maximum_10k"},
         {"edit_contrast_min", "edit_contrast_hil", "edit_contrast_max"},
         {"Contrast Min", "Contrast Highlight", "Contrast Max"}},
        {"9k", "Default Contrast:", "Contrast must be Min < Highlight < Max.",
         {"contrast_minimum_9k", "contrast_highlight_9k", "contrast_maximum_9k"},
         {"edit_contrast_min", "edit_contrast_hil", "edit_contrast_max"},
         {"Contrast Min", "Contrast Highlight", "Contrast Max"}},
        {"sw", "Default Contrast:", "Contrast must be Min < Highlight < Max.",
         {"contrast_minimum_sw", "contrast_highlight_sw", "contrast_maximum_sw"},
         {"edit_contrast_min", "edit_contrast_hil", "edit_contrast_max"},
         {"Contrast Min", "Contrast Highlight", "Contrast Max"}},
        {"fm", "Default Contrast:", "Contrast must be Min < Highlight < Max.",
         {"contrast_minimum_fm", "contrast_highlight_fm", "contrast_maximum_fm"},
         {"edit_contrast_min", "edit_contrast_hil", "edit_contrast_max"},
         {"Contrast Min", "Contrast Highlight", "Contrast Max"}},
    };
    // Two groups share one dialog here, so the ids carry the raster. Texts are looked up by id,
    // and equal ids would make both groups read and write the same entry.
    static constexpr Texts named_rasters[] = {
        {"10k", "Default Contrast 10k:", "Contrast 10k must be Min < Highlight < Max.",
         {"contrast_minimum_10k", "contrast_highlight_10k", "contrast_maximum_10k"},
         {"edit_contrast_min_10k", "edit_contrast_hil_10k", "edit_contrast_max_10k"},
         {"Contrast Min 10k", "Contrast Highlight 10k", "Contrast Max 10k"}},
        {"9k", "Default Contrast 9k:", "Contrast 9k must be Min < Highlight < Max.",
         {"contrast_minimum_9k", "contrast_highlight_9k", "contrast_maximum_9k"},
         {"edit_contrast_min_9k", "edit_contrast_hil_9k", "edit_contrast_max_9k"},
         {"Contrast Min 9k", "Contrast Highlight 9k", "Contrast Max 9k"}},
    };
    // The arrays differ in length, so both are turned into spans to give the conditional a single
    // type.
    for (const Texts& t : named ? std::span<const Texts>(named_rasters) : std::span<const Texts>(plain))
        if (t.raster == raster) return ContrastGroupSpec{t.label, t.keys, t.ids, t.names, t.order, trimmed};
    // Reached for a raster the chosen table lacks, such as "sw" with named set. Since the specs
    // are built together, one wrong entry makes the first call of method_dialog_specs throw,
    // whichever method was wanted.
    throw std::logic_error("no contrast group " + std::string(raster));
}

ListFieldSpec off_channel_list() {
    return {kOffChannelLabel, "off_channel_includes_khz", "edit_off_channel", kOffChannelName, true};
}

// The order of the contrast groups and lists in a spec is the order in which they are checked, and
// so decides which message appears first. The layout items only arrange them on screen: the number
// in a Contrast or List item is an index into the spec's groups or lists and must be adjusted when
// those are reordered.
std::vector<MethodDialogSpec> build_specs() {
    using L = LayoutItem;
    std::vector<MethodDialogSpec> specs;
    specs.push_back({ImportMethod::CARRIER_10K, "MW 10kHz Channel Analysis Configuration", kFftSamplesMw,
                     kCalibrationTextFull, kCalibrationFull,
                     {contrast_group("10k", false, true)},
                     {{"Hidden channels (kHz, comma sep):", "hidden_channels_10k_khz", "edit_hide_channels",
                       "Hidden channels", false},
                      off_channel_list()},
                     {{L::Contrast, 0}, {L::List, 0}, {L::List, 1}}});
    specs.push_back({ImportMethod::CARRIER_MW, "MW 9+10kHz Channel Analysis Configuration", kFftSamplesMw,
                     kCalibrationTextFull, kCalibrationFull,
                     {contrast_group("10k", true, true), contrast_group("9k", true, true)},
                     {{"Hidden channels in 10k analysis (kHz, comma sep):", "hidden_channels_10k_khz",
                       "edit_hide_channels_10k", "Hidden channels in 10kHz Anaysis", false},
                      {"Hidden channels in 9k analysis (kHz, comma sep):", "hidden_channels_9k_khz",
                       "edit_hide_channels_9k", "Hidden channels in 9kHz Anaysis", false},
                      off_channel_list()},
                     // The 9 kHz rows stand above the 10 kHz ones, which are checked first.
                     {{L::Contrast, 1}, {L::List, 1}, {L::Gap, 0}, {L::Contrast, 0}, {L::List, 0}, {L::Gap, 0},
                      {L::List, 2}}});
    specs.push_back({ImportMethod::CARRIER_9K, "MW 9kHz Channel Analysis Configuration", kFftSamplesMw,
                     kCalibrationTextFull, kCalibrationFull,
                     // This dialog takes its contrast texts exactly as typed.
                     {contrast_group("9k", false, false)},
                     {{"Hidden channels (kHz, comma sep):", "hidden_channels_9k_khz", "edit_hide_channels",
                       "Hidden channels", false},
                      off_channel_list()},
                     {{L::Contrast, 0}, {L::List, 0}, {L::List, 1}}});
    specs.push_back({ImportMethod::CARRIER_5K, "SW 5kHz Channel Analysis Configuration", kFftSamplesMw,
                     kCalibrationTextActive, kCalibrationActive, {contrast_group("sw", false, true)}, {},
                     {{L::Contrast, 0}}});
    specs.push_back({ImportMethod::CARRIER_FM, "FM 100kHz Channel Analysis Configuration", kFftSamplesFm,
                     kCalibrationTextActive, kCalibrationActive, {contrast_group("fm", false, true)}, {},
                     {{L::Contrast, 0}}});
    return specs;
}

// The parse result is used unchecked, which holds as long as the tables contain nothing but digit
// texts.
std::vector<std::int64_t> fft_values(const MethodDialogSpec& spec) {
    std::vector<std::int64_t> values;
    for (const std::string_view text : spec.fft_samples_text) values.push_back(*parse_digits(text));
    return values;
}

// Compares as doubles so that a count saved as 120.0 still matches 120. A text "120" does not
// match.
bool numerically_equal(const Json& value, std::int64_t wanted) {
    return value.is_number() && value.get<double>() == static_cast<double>(wanted);
}

// A field absent from the map is checked as if it were empty, so the caller gets an ordinary
// message or result and no exception.
std::string field(const FieldTexts& texts, std::string_view id) {
    const auto found = texts.find(id);
    return found == texts.end() ? std::string() : found->second;
}

std::string quoted_integer_message(std::string_view name) {
    return "\"" + std::string(name) + "\" must be an integer value.";
}

}  // namespace

const std::vector<MethodDialogSpec>& method_dialog_specs() {
    // Built on the first call and not changed afterwards, so the pointers handed out by
    // method_dialog_spec stay valid. The first call must come after this file's constant vectors
    // are initialised, hence not from a static initialiser in another file.
    static const std::vector<MethodDialogSpec> specs = build_specs();
    return specs;
}

const MethodDialogSpec* method_dialog_spec(std::string_view method) {
    for (const MethodDialogSpec& spec : method_dialog_specs())
        if (spec.method == method) return &spec;
    return nullptr;
}

// The integer test comes before the float test so that whole numbers are shown without a decimal
// part. A missing parameter arrives here as null and leaves the field empty; booleans and nested
// values fall through to their JSON text.
std::string value_text(const Json& value) {
    if (value.is_number_integer()) return integer_text(value.get<std::int64_t>());
    if (value.is_number_float()) return real_text(value.get<double>());
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

std::string list_text(const Json& list) {
    std::string text;
    // A damaged saved value that is not a list is still shown, so the user can correct it in the
    // field.
    if (!list.is_array()) return value_text(list);
    for (const Json& element : list) {
        if (!text.empty()) text += ",";
        text += value_text(element);
    }
    return text;
}

// work_ is copied before the body runs, so a value that is not an object has to be replaced in
// both. This must happen first, because value() throws on anything but an object.
MethodConfig::MethodConfig(const MethodDialogSpec& spec, Json& parameters)
    : spec_(spec), parameters_(parameters), work_(parameters) {
    if (!parameters_.is_object()) parameters_ = Json::object();
    if (!work_.is_object()) work_ = Json::object();
    const std::vector<std::int64_t> offered = fft_values(spec_);
    const Json stored = parameters_.value("measurements_per_minute", Json());
    // Without this the row could open with no button pressed, since a missing, non-numeric or
    // unlisted count matches nothing. The default goes into both objects, so it remains even when
    // the dialog is closed without saving. For an MW method a stored 100 becomes 120.
    if (std::none_of(offered.begin(), offered.end(), [&](std::int64_t v) { return numerically_equal(stored, v); })) {
        parameters_["measurements_per_minute"] = offered.at(4);
        work_["measurements_per_minute"] = offered.at(4);
    }
}

std::vector<std::string> MethodConfig::captions(ToggleRowKind row) const {
    std::vector<std::string> texts;
    switch (row) {
        case ToggleRowKind::VideoResolution:
            for (const auto text : kVideoResolutionText) texts.emplace_back(text);
            break;
        case ToggleRowKind::FftSamples:
            for (const auto text : spec_.fft_samples_text) texts.emplace_back(text);
            break;
        case ToggleRowKind::Calibration:
            for (const auto text : spec_.calibration_method_text) texts.emplace_back(text);
            break;
    }
    return texts;
}

// Reads work_, so a press shows at once, before anything is saved. No result means that the stored
// value matches none of the buttons, and none should be shown pressed.
std::optional<std::size_t> MethodConfig::chosen(ToggleRowKind row) const {
    switch (row) {
        case ToggleRowKind::VideoResolution: {
            const Json value = work_.value("time_interval_ms", Json());
            for (std::size_t i = 0; i < kVideoResolutions.size(); ++i)
                if (numerically_equal(value, kVideoResolutions[i])) return i;
            return std::nullopt;
        }
        case ToggleRowKind::FftSamples: {
            const Json value = work_.value("measurements_per_minute", Json());
            const std::vector<std::int64_t> offered = fft_values(spec_);
            for (std::size_t i = 0; i < offered.size(); ++i)
                if (numerically_equal(value, offered[i])) return i;
            return std::nullopt;
        }
        case ToggleRowKind::Calibration: {
            const Json value = work_.value("calibration_method", Json());
            for (std::size_t i = 0; i < spec_.calibration_methods.size(); ++i)
                if (value.is_string() && value.get<std::string>() == spec_.calibration_methods[i]) return i;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Changes the working copy only; an index beyond the row is ignored. After a calibration press the
// caller needs a fresh calibration_view, because the captions and values of the two fields depend
// on the method.
void MethodConfig::press(ToggleRowKind row, std::size_t index) {
    switch (row) {
        case ToggleRowKind::VideoResolution:
            if (index < kVideoResolutions.size()) work_["time_interval_ms"] = kVideoResolutions[index];
            break;
        case ToggleRowKind::FftSamples:
            if (index < spec_.fft_samples_text.size()) work_["measurements_per_minute"] = fft_values(spec_)[index];
            break;
        case ToggleRowKind::Calibration:
            if (index < spec_.calibration_methods.size())
                work_["calibration_method"] = std::string(spec_.calibration_methods[index]);
            break;
    }
}

// Tells what the two calibration fields show for the method currently pressed. The second field
// has two roles: clock deviation with one reference carrier, second carrier with two.
// check_calibration interprets its text by the same rule, so both must change together.
std::optional<CalibrationView> MethodConfig::calibration_view() const {
    const Json stored = work_.value("calibration_method", Json());
    const std::string method = stored.is_string() ? stored.get<std::string>() : std::string();
    // A passive code left in the parameters of a method that does not offer it, such as the SW
    // one, counts as unknown and ends in the empty result below.
    const bool offers_passive = std::find(spec_.calibration_methods.begin(), spec_.calibration_methods.end(),
                                          CalibrationMethod::PASSIVE) != spec_.calibration_methods.end();
    if (method == CalibrationMethod::OFF || method == CalibrationMethod::SDR_HW ||
        (offers_passive && method == CalibrationMethod::PASSIVE))
        return CalibrationView{"-", "-", "", "", false};
    const std::string reference1 = value_text(work_.value("calibration_reference1_hz", Json()));
    if (method == CalibrationMethod::KNOWN_1)
        return CalibrationView{"Reference Carrier (Hz)", "SDR Clock Deviation", reference1,
                               value_text(work_.value("calibration_sdr_clock_deviation", Json())), true};
    if (method == CalibrationMethod::KNOWN_2)
        return CalibrationView{"Ref Carrier #1 (Hz)", "Ref Carrier #2 (Hz)", reference1,
                               value_text(work_.value("calibration_reference2_hz", Json())), true};
    return std::nullopt;
}

// Filled from the saved set and not from work_. The calibration fields are left out because their
// contents follow the pressed method and come from calibration_view.
FieldTexts MethodConfig::initial_texts() const {
    FieldTexts texts;
    for (const ContrastGroupSpec& group : spec_.contrast_groups)
        for (std::size_t i = 0; i < 3; ++i)
            texts[std::string(group.field_ids[i])] = value_text(parameters_.value(std::string(group.keys[i]), Json()));
    for (const ListFieldSpec& list : spec_.lists)
        texts[std::string(list.field_id)] = list_text(parameters_.value(std::string(list.key), Json::array()));
    return texts;
}

// Returns a message, or nothing on success. All three numbers are parsed and compared before the
// first is stored, so a rejected group leaves its old values in work_ intact.
std::optional<std::string> MethodConfig::check_contrast(const ContrastGroupSpec& group, const FieldTexts& texts) {
    std::array<std::int64_t, 3> values{};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string text = field(texts, group.field_ids[i]);
        // The untrimmed case passes blanks on to the parser as typed.
        const auto value = parse_digits(group.trimmed ? trim_c_blanks(text) : std::string_view(text));
        if (!value) return quoted_integer_message(group.names[i]);
        values[i] = *value;
    }
    // Both comparisons are strict: 10, 50, 90 passes, while 10, 10, 90 gets the order message.
    if (!(values[0] < values[1] && values[1] < values[2])) return std::string(group.order_message);
    for (std::size_t i = 0; i < 3; ++i) work_[std::string(group.keys[i])] = values[i];
    return std::nullopt;
}

// Stores the list in ascending order whatever order was typed, so "1370,693" is kept as 693 and
// 1370. The two branches differ in the JSON type they produce: reals are stored as floats and the
// others as integers, which value_text later displays differently.
std::optional<std::string> MethodConfig::check_list(const ListFieldSpec& list, const FieldTexts& texts) {
    const std::string text = field(texts, list.field_id);
    Json values = Json::array();
    if (list.reals) {
        auto parsed = extract_csv_finite_real(text, list.list_name);
        if (!parsed) return parsed.message();
        std::sort(parsed.value().begin(), parsed.value().end());
        for (const double v : parsed.value()) values.push_back(v);
    } else {
        auto parsed = extract_csv_integer(text, list.list_name);
        if (!parsed) return parsed.message();
        std::sort(parsed.value().begin(), parsed.value().end());
        for (const std::int64_t v : parsed.value()) values.push_back(v);
    }
    work_[std::string(list.key)] = std::move(values);
    return std::nullopt;
}

// The fields are read only for the two methods that use reference carriers. With any other method
// their texts are ignored and the numbers stored earlier are kept, ready for a later switch back.
std::optional<std::string> MethodConfig::check_calibration(const FieldTexts& texts) {
    const Json stored = work_.value("calibration_method", Json());
    const std::string method = stored.is_string() ? stored.get<std::string>() : std::string();
    const bool one_reference = method == CalibrationMethod::KNOWN_1;
    const bool two_references = method == CalibrationMethod::KNOWN_2;
    if (!one_reference && !two_references) return std::nullopt;
    const auto reference1 = parse_digits(trim_c_blanks(field(texts, "cal_value1")));
    if (!reference1) return "Calibration reference #1 must be integer value";
    // Stored before the second field is checked, so a failure there leaves the new first reference
    // in work_. The saved set is unaffected, and calibration_view then shows the new number.
    work_["calibration_reference1_hz"] = *reference1;
    if (one_reference) {
        const auto deviation = parse_clock_deviation(field(texts, "cal_value2"));
        if (!deviation) return "SDR Clock Deviation must be real value (0.9--1.1";
        work_["calibration_sdr_clock_deviation"] = *deviation;
    } else {
        const auto reference2 = parse_digits(trim_c_blanks(field(texts, "cal_value2")));
        if (!reference2) return "Calibration reference #2 must be integer value";
        work_["calibration_reference2_hz"] = *reference2;
    }
    return std::nullopt;
}

// Stops at the first failure, so the user sees one message at a time. Groups and lists accepted
// before it have already been written to work_; the next attempt parses their fields again and
// overwrites them.
std::optional<std::string> MethodConfig::parse_edit_inputs(const FieldTexts& texts) {
    for (const ContrastGroupSpec& group : spec_.contrast_groups)
        if (auto message = check_contrast(group, texts)) return message;
    for (const ListFieldSpec& list : spec_.lists)
        if (auto message = check_list(list, texts)) return message;
    return check_calibration(texts);
}

// Returning early on a message is what protects the saved set from half-checked input. The dialog
// can stay open and call this again with corrected texts.
std::optional<std::string> MethodConfig::save(const FieldTexts& texts) {
    if (auto message = parse_edit_inputs(texts)) return message;
    // Merges key by key: keys in work_ overwrite or are added, and keys found only in parameters_
    // survive. Since work_ began as a full copy, a change made to parameters_ elsewhere while the
    // dialog was open is overwritten for those keys.
    parameters_.update(work_);
    return std::nullopt;
}

}  // namespace brellix::dialogs
