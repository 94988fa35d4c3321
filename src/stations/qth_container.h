#pragma once
// The user's receiving locations (QTHs), kept in "qth.json" in the per-user folder:
// a one-line JSON array of {"uuid", "name", "locator", "mwlist_id"} objects. The
// list in memory is the authority once loaded; every change rewrites the whole
// file atomically.
//
// A file that fails to load is left untouched and the store starts empty;
// file_problem() says why, for the user to be told. It is never written over:
// the first save moves a damaged file aside under a new name first, and a file
// that cannot be read at all or that the user made read-only is not saved to.
// The file is written with owner-only access (it holds the MWLIST identity).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/outcome.h"
#include "platform/store_file_problem.h"

namespace brellix {

// One receiving location. A field holds whatever JSON value the file had there
// (normally a text; `uuid` is null only in a record made by hand); the *_text
// accessors give the text, or "" for any other value.
struct QthEntry {
    nlohmann::ordered_json uuid = nullptr;
    nlohmann::ordered_json name = "";
    nlohmann::ordered_json mwlist_id = "";
    nlohmann::ordered_json locator = "";

    std::string uuid_text() const;
    std::string name_text() const;
    std::string mwlist_id_text() const;
    std::string locator_text() const;
};

class QthContainer {
public:
    // Loads the list from `file`; never fails (see above).
    explicit QthContainer(std::filesystem::path file);

    // The stored records in file order. Pointers to them stay valid until the
    // record is deleted.
    const std::vector<std::unique_ptr<QthEntry>>& qth_list() const { return qth_list_; }

    // Appends a new location with a fresh identifier and saves.
    Status add_qth_entry(const std::string& name, const std::string& mwlist_id = "");
    // A record with a fresh identifier, neither stored nor saved.
    QthEntry get_new_entry() const;
    // Copies the fields into the stored record with the same uuid (which keeps its
    // place), or appends a copy when there is none; then saves.
    Status update_entry(const QthEntry& entry);
    // Removes the first record with this uuid, if any, and saves in every case.
    Status delete_qth_entry(std::string_view uuid);

    // The first record whose uuid equals `uuid`; failing that (or without a uuid),
    // the first whose name equals `name` regardless of letter case; else null.
    QthEntry* get_entry(std::optional<std::string_view> uuid, std::optional<std::string_view> name = std::nullopt);

    // Writes the whole list. On failure the list stays in memory.
    Status save_qth_list();

    // Why the file was not loaded (and, once saved, where it was set aside).
    const std::optional<StoreFileProblem>& file_problem() const { return problem_; }
    const std::filesystem::path& path() const { return path_; }

private:
    void load();

    std::filesystem::path path_;
    std::vector<std::unique_ptr<QthEntry>> qth_list_;
    std::optional<StoreFileProblem> problem_;
    bool writable_ = true;
};

// The process's store at get_qth_list_path(), loaded on first use.
QthContainer& get_qth_container();
// Tests: forget the store so that the next get_qth_container() loads afresh.
void reset_qth_container_for_testing();

}  // namespace brellix
