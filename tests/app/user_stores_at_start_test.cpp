/*
 * Checks what prepare_user_stores does with the preferences and the receiving locations at start:
 * it creates a first location when the list is empty and returns the notices for the user,
 * preferences first. The two fakes hold a file problem that the test sets, and they change it when
 * the damaged file is set aside, as the notice texts then show. Batch runs get single lines from
 * batch_start_notes instead.
 */
#include "app/user_stores_at_start.h"

#include <gtest/gtest.h>

#include "app/memory_preferences.h"

namespace brellix::app {
namespace {

class DamagedPreferences : public MemoryPreferences {
public:
    std::optional<StoreFileProblem> file_problem() const override { return problem; }
    // Only a damaged file is moved. The problem stays set and gains the new path, so the notice
    // can still name it afterwards.
    void set_damaged_file_aside() override {
        if (problem && problem->kind == StoreFileProblem::Kind::damaged) problem->set_aside_as = "/u/preferences.py.unreadable";
    }
    std::optional<StoreFileProblem> problem;
};

class FakeLocations : public LocationStore {
public:
    bool empty() const override { return names.empty(); }
    Status add_qth_entry(const std::string& name, const std::string& id) override {
        // Recorded before the refusal is decided, so a failed save also leaves its name here. The
        // form is name/id, and "Default/" therefore means an empty id.
        names.push_back(name + "/" + id);
        // The new path becomes known only during this call, so a notice that names it must use the
        // problem as it stands after the entry was added.
        if (problem && problem->kind == StoreFileProblem::Kind::damaged) problem->set_aside_as = "/u/qth.json.unreadable";
        return refuse ? failed("Receiving locations not saved: disk full") : succeeded();
    }
    std::optional<StoreFileProblem> file_problem() const override { return problem; }
    std::vector<std::string> names;
    std::optional<StoreFileProblem> problem;
    bool refuse = false;
};

TEST(UserStoresAtStart, TheFirstLocationAndWhatTheUserIsTold) {
    DamagedPreferences preferences;
    FakeLocations locations;
    WindowSettings settings;
    settings.qth = "not set";
    // "not set" is no usable name, so the location becomes "Default". Creating it without trouble
    // gives no notice.
    EXPECT_TRUE(prepare_user_stores(preferences, &locations, settings).empty());
    EXPECT_EQ(locations.names, std::vector<std::string>{"Default/"});

    // Both files damaged: the preferences box first, naming where each went.
    preferences.problem = store_file_problem(StoreFileProblem::Kind::damaged, "/u/preferences.py", "line 1: x");
    // Empties the list again, so that a first location is due once more, this time with the name
    // and id from the settings: "Home/77".
    locations.names.clear();
    locations.problem = store_file_problem(StoreFileProblem::Kind::damaged, "/u/qth.json", "Expecting value");
    settings.qth = "Home";
    settings.mwlist_email = "dx@example.org";
    settings.mwlist_omid = "77";
    const auto notices = prepare_user_stores(preferences, &locations, settings);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].title, "Preferences");
    EXPECT_NE(notices[0].text.find("set aside as /u/preferences.py.unreadable; default settings are used."),
              std::string::npos)
        << notices[0].text;
    EXPECT_EQ(notices[1].title, "Receiving locations");
    EXPECT_EQ(notices[1].text,
              "The receiving locations file /u/qth.json could not be read (Expecting value).\nIt was set aside as "
              "/u/qth.json.unreadable; the list of receiving locations starts empty.\nThe receiving location \"Home\" "
              "was made in its place.");
    EXPECT_EQ(locations.names, std::vector<std::string>{"Home/77"});

    // A save that fails without a file problem is said too.
    preferences.problem.reset();
    // A fresh fake has no names and no file problem, which leaves the refused save as the only
    // thing to report.
    locations = FakeLocations();
    locations.refuse = true;
    const auto refused = prepare_user_stores(preferences, &locations, settings);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].text, "Receiving locations not saved: disk full");
}

TEST(UserStoresAtStart, BatchLinesForBothFiles) {
    // Unreadable differs from damaged: the file is not set aside but stays where it is, and the
    // line says so.
    const auto unreadable = store_file_problem(StoreFileProblem::Kind::unreadable, "/u/qth.json", "Is a directory");
    EXPECT_EQ(batch_start_notes(std::nullopt, unreadable),
              std::vector<std::string>{"Receiving locations file /u/qth.json cannot be read (Is a directory); it is "
                                       "left as it is and the list of receiving locations starts empty."});
    EXPECT_TRUE(batch_start_notes(std::nullopt, std::nullopt).empty());
}

}  // namespace
}  // namespace brellix::app
