/*
 * Checks how a typed QTH is vetted against the stored ones, and how a stored one is worded on its
 * button. The fixture fills a store with two names, and one table then runs new and existing
 * entries through the same check, comparing either the cleaned fields or the refusal text.
 */
#include "stations/qth_editing.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace brellix::stations {
namespace {

class QthEditing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.add_qth_entry("Home", "123"));
        ASSERT_TRUE(store.add_qth_entry("Cottage"));
        // These indexes expect the order of adding. Sorted by name, Cottage would come first and
        // the two entries would swap roles in the cases below.
        home = *store.qth_list()[0];
        cottage = *store.qth_list()[1];
    }
    test::TempDir folder;
    // Declared after the folder because its path is built from it, and members are initialised in
    // the order they are declared.
    QthContainer store{folder / "qth.json"};
    QthEntry home, cottage;
};

TEST_F(QthEditing, ChecksInOrderAndCleansTheInput) {
    const QthEntry fresh = store.get_new_entry();
    const struct {
        const QthEntry* edited;
        bool new_entry;
        QthInput typed;
        std::string refusal;  // empty: accepted
        QthInput cleaned;
    } cases[] = {
        {&fresh, true, {" Field ", " jo31ab ", " 0042 "}, "", {"Field", "JO31AB", "0042"}},
        {&fresh, true, {"Field", "ZZ99ZZ", ""}, "", {"Field", "ZZ99ZZ", ""}},
        {&fresh, true, {"Field", "", ""}, "", {"Field", "", ""}},
        {&fresh, true, {"   ", "bad", "x"}, "Name must not be empty", {}},
        {&fresh, true, {"HOME", "", ""}, "Name is already in use", {}},
        {&cottage, false, {"home", "", ""}, "Name is already in use", {}},
        {&home, false, {"HOME", "", ""}, "", {"HOME", "", ""}},
        {&home, false, {"Home", "", "7"}, "", {"Home", "", "7"}},
        {&fresh, true, {"Field", "JO31", ""}, std::string(kQthLocatorText), {}},
        {&fresh, true, {"Field", "JO31AB12", ""}, std::string(kQthLocatorText), {}},
        {&fresh, true, {"Field", "J031AB", ""}, std::string(kQthLocatorText), {}},
        {&fresh, true, {"Field", "JO3IAB", ""}, std::string(kQthLocatorText), {}},
        {&fresh, true, {"Field", "", "42a"}, "MWLIST ID must be empty or a number", {}},
        {&fresh, true, {"Field", "", "-1"}, "MWLIST ID must be empty or a number", {}},
    };
    // The name "HOME" is refused for a new entry but accepted for the entry already called Home,
    // so the comparison ignores case and leaves out the entry being edited. The case with three
    // bad fields reports only the name, which is therefore checked first.
    for (const auto& c : cases) {
        const auto result = checked_qth_input(store, *c.edited, c.new_entry, c.typed);
        if (c.refusal.empty()) {
            ASSERT_TRUE(result) << c.typed.name << ": " << result.message();
            EXPECT_EQ(result.value().name, c.cleaned.name);
            EXPECT_EQ(result.value().locator, c.cleaned.locator);
            EXPECT_EQ(result.value().mwlist_id, c.cleaned.mwlist_id);
        } else {
            ASSERT_FALSE(result) << c.typed.name << "/" << c.typed.locator;
            EXPECT_EQ(result.message(), c.refusal);
        }
    }
}

TEST_F(QthEditing, ButtonTextShowsWhatIsSet) {
    QthEntry entry;
    entry.name = "Home";
    // With locator and ID empty, their labels and commas must be missing too.
    EXPECT_EQ(qth_button_text(entry), "Home");
    entry.locator = "JO31AB";
    entry.mwlist_id = "123";
    EXPECT_EQ(qth_button_text(entry), "Home, QTH Locator: JO31AB, MWLIST_ID: 123");
}

}  // namespace
}  // namespace brellix::stations
