/*
 * Keeps the receiving locations in memory and writes the whole list back as JSON at the end of
 * each add, update or delete. The constructor loads the file once and records in problem_ and
 * writable_ what went wrong; save_qth_list() decides by these whether the file may be replaced.
 * Fields stay JSON values, so one that is not text survives a load and save unchanged.
 * get_qth_container() creates the container shared by the process.
 */
#include "stations/qth_container.h"

#include <exception>

#include "platform/atomic_file.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"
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
        // Only the presence of the two keys is required, not their type. One bad element rejects
        // the whole file.
        if (!element.is_object() || !element.contains("uuid") || !element.contains("name"))
            throw std::runtime_error("a location without uuid or name");
        auto entry = std::make_unique<QthEntry>();
        entry->uuid = element["uuid"];
        entry->name = element["name"];
        // An absent optional key leaves the member at its default. Keys other than these four are
        // not read and so not written back.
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
    // Only a file that is certainly absent counts as an empty list without a problem. If the check
    // itself fails, the read below finds the reason.
    if (!fs::exists(path_, error) && !error) return;
    std::string content;
    if (const int reason = read_file_bytes(path_, content); reason != 0) {
        // Could not be read at all (access, I/O, a folder of the name).
        writable_ = false;
        problem_ = store_file_problem(StoreFileProblem::Kind::unreadable, path_, file_read_failure_text(reason));
        return;
    }
    try {
        qth_list_ = entries_from(parse_json_text(content));
    } catch (const std::exception& failure) {
        qth_list_.clear();
        // writable_ is left alone here: a damaged file may be replaced once save_qth_list() has
        // set it aside.
        problem_ = store_file_problem(StoreFileProblem::Kind::damaged, path_, failure.what());
    }
    // Checked after parsing, so the locations of a read-only file can still be used. A file that
    // is both damaged and read-only keeps the reason of the damage but counts as read-only.
    if (is_read_only_file(path_)) {
        writable_ = false;
        if (!problem_) problem_ = store_file_problem(StoreFileProblem::Kind::read_only, path_, "read-only");
        else problem_->kind = StoreFileProblem::Kind::read_only;
    }
}

Status QthContainer::save_qth_list() {
    // The list held now replaces a file that failed to load only once that file
    // is kept under another name.
    if (problem_ && !set_damaged_store_file_aside(*problem_, path_)) writable_ = false;
    if (!writable_) {
        // problem_ can be dereferenced because writable_ is cleared only where a problem is
        // recorded.
        const std::string why = problem_->kind == StoreFileProblem::Kind::read_only ? " is read-only"
                                : problem_->kind == StoreFileProblem::Kind::unreadable
                                    ? " cannot be read (" + problem_->reason + ")"
                                    : " could not be read and " + could_not_set_aside(*problem_);
        return failed("Receiving locations not saved: " + path_.string() + why + "; it is left as it is.");
    }
    Json document = Json::array();
    for (const auto& entry : qth_list_) {
        document.push_back(
            Json{{"uuid", entry->uuid}, {"name", entry->name}, {"locator", entry->locator}, {"mwlist_id", entry->mwlist_id}});
    }
    try {
        replace_private_file_atomically(path_, json_text(document));
    } catch (const std::exception& failure) {
        // The list in memory keeps the change, so a later successful save writes it too.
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

// The new entry is not in the list yet; passing it to update_entry() appends it.
QthEntry QthContainer::get_new_entry() const {
    QthEntry entry;
    entry.uuid = random_uuid_text();
    return entry;
}

Status QthContainer::update_entry(const QthEntry& entry) {
    for (const auto& stored : qth_list_) {
        // Compares JSON values, so a uuid that is not text can match here, unlike in the lookups
        // by text. The entry is overwritten in place, which keeps pointers from get_entry() valid.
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
        // The type test must come first: get_ref throws on a value that is not a string.
        if ((*it)->uuid.is_string() && (*it)->uuid.get_ref<const std::string&>() == uuid) {
            // Erasing invalidates the iterator, so the loop ends at once. Pointers to the other
            // entries stay valid, as each entry has its own allocation.
            qth_list_.erase(it);
            break;
        }
    }
    // Saves even when no entry matched.
    return save_qth_list();
}

// The uuid is tried first, the name only if no uuid was given or none matched. Names compare
// without regard to case, "Home" finding "HOME", and the first match in list order wins. The
// container still owns the entry: the pointer ends with its deletion, and edits through it reach
// the file only with the next save.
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

// The next get_qth_container() reads the file again; earlier references to the container and its
// entries dangle.
void reset_qth_container_for_testing() { process_container().reset(); }

}  // namespace brellix
