#include "stations/qth_container.h"

#include <exception>

#include "platform/json_file.h"
#include "platform/osapi_directories.h"
#include "platform/random_uuid.h"
#include "platform/text_case.h"
#include "platform/unreadable_file.h"

namespace brellix {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

std::string text_of(const Json& field) { return field.is_string() ? field.get<std::string>() : std::string(); }

// The records of a parsed file; throws when the value is not a location list.
std::vector<std::unique_ptr<QthEntry>> entries_from(const Json& document) {
    if (!document.is_array()) throw std::runtime_error("not a list");
    std::vector<std::unique_ptr<QthEntry>> entries;
    for (const Json& element : document) {
        if (!element.is_object() || !element.contains("uuid") || !element.contains("name"))
            throw std::runtime_error("a location without uuid or name");
        auto entry = std::make_unique<QthEntry>();
        entry->uuid = element["uuid"];
        entry->name = element["name"];
        if (element.contains("locator")) entry->locator = element["locator"];
        if (element.contains("mwlist_id")) entry->mwlist_id = element["mwlist_id"];
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::unique_ptr<QthContainer>& process_container() {
    static std::unique_ptr<QthContainer> container;
    return container;
}

}  // namespace

std::string QthEntry::uuid_text() const { return text_of(uuid); }
std::string QthEntry::name_text() const { return text_of(name); }
std::string QthEntry::mwlist_id_text() const { return text_of(mwlist_id); }
std::string QthEntry::locator_text() const { return text_of(locator); }

QthContainer::QthContainer(fs::path file) : path_(std::move(file)) { load(); }

void QthContainer::load() {
    std::error_code error;
    if (!fs::exists(path_, error) && !error) return;
    try {
        qth_list_ = entries_from(read_json_file(path_));
        return;
    } catch (const std::system_error& failure) {
        // Could not be read at all (access, I/O): leave it where it is.
        writable_ = false;
        load_problem_ = std::string("Cannot read ") + failure.what() + "; receiving locations are not saved.";
        return;
    } catch (const std::exception&) {
    }
    if (const auto aside = move_unreadable_file_aside(path_)) {
        load_problem_ = "The receiving locations file could not be read and was moved to " + aside->string() + ".";
    } else {
        writable_ = false;
        load_problem_ = "Cannot read " + path_.string() + " and cannot move it aside; receiving locations are not saved.";
    }
}

Status QthContainer::save_qth_list() const {
    if (!writable_) return failed(load_problem_);
    Json document = Json::array();
    for (const auto& entry : qth_list_) {
        document.push_back(
            Json{{"uuid", entry->uuid}, {"name", entry->name}, {"locator", entry->locator}, {"mwlist_id", entry->mwlist_id}});
    }
    try {
        write_json_file(path_, document);
    } catch (const std::exception& failure) {
        return failed(std::string("Receiving locations not saved: ") + failure.what());
    }
    return succeeded();
}

Status QthContainer::add_qth_entry(const std::string& name, const std::string& mwlist_id) {
    auto entry = std::make_unique<QthEntry>(get_new_entry());
    entry->name = name;
    entry->mwlist_id = mwlist_id;
    qth_list_.push_back(std::move(entry));
    return save_qth_list();
}

QthEntry QthContainer::get_new_entry() const {
    QthEntry entry;
    entry.uuid = random_uuid_text();
    return entry;
}

Status QthContainer::update_entry(const QthEntry& entry) {
    for (const auto& stored : qth_list_) {
        if (stored->uuid == entry.uuid) {
            *stored = entry;
            return save_qth_list();
        }
    }
    qth_list_.push_back(std::make_unique<QthEntry>(entry));
    return save_qth_list();
}

Status QthContainer::delete_qth_entry(std::string_view uuid) {
    for (auto it = qth_list_.begin(); it != qth_list_.end(); ++it) {
        if ((*it)->uuid.is_string() && (*it)->uuid.get_ref<const std::string&>() == uuid) {
            qth_list_.erase(it);
            break;
        }
    }
    return save_qth_list();
}

QthEntry* QthContainer::get_entry(std::optional<std::string_view> uuid, std::optional<std::string_view> name) {
    if (uuid) {
        for (const auto& entry : qth_list_)
            if (entry->uuid.is_string() && entry->uuid.get_ref<const std::string&>() == *uuid) return entry.get();
    }
    if (name) {
        const std::string wanted = upper_case_text(*name);
        for (const auto& entry : qth_list_)
            if (entry->name.is_string() && upper_case_text(entry->name.get_ref<const std::string&>()) == wanted)
                return entry.get();
    }
    return nullptr;
}

QthContainer& get_qth_container() {
    auto& container = process_container();
    if (!container) container = std::make_unique<QthContainer>(get_qth_list_path());
    return *container;
}

void reset_qth_container_for_testing() { process_container().reset(); }

}  // namespace brellix
