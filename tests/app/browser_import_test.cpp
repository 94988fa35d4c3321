/*
 * Checks which folder an import starts in and that the browser import builds the same
 * configuration as the batch command line.
 */
#include "app/browser_import.h"

#include <gtest/gtest.h>

#include "batch/batch_task.h"

namespace brellix::app {
namespace {

TEST(BrowserImport, StartFolderAndTheParameterSetBatchModeWouldBuild) {
    // A single path is used as it is, a list gives the folder of its files, and null falls back to
    // the current folder.
    EXPECT_EQ(import_start_folder(nlohmann::ordered_json("/rec")), "/rec");
    EXPECT_EQ(import_start_folder(nlohmann::ordered_json::array({"/rec/a.wav", "/rec/b.wav"})), "/rec");
    EXPECT_EQ(import_start_folder(nlohmann::ordered_json()), ".");

    nlohmann::ordered_json kept = {{"f5k", {{"title", "Night"}}}};
    const auto list = nlohmann::ordered_json::array({"/rec/a.wav", "/rec/b.wav"});
    const auto configuration = browser_import_configuration("f5k", kept, list);
    ASSERT_TRUE(configuration.ok());
    BatchTask batch = parse_batch_task("-import=f5k", kept, [](std::string_view) { return nullptr; });
    // Must hold before the dereferences below, which are undefined on an empty optional.
    ASSERT_TRUE(batch.configuration.has_value());
    (*batch.configuration)["import_path"] = list;
    EXPECT_EQ(configuration.value(), *batch.configuration);
    EXPECT_EQ(configuration.value()["title"], "Night");
    EXPECT_FALSE(browser_import_configuration("f7k", kept, list).ok());
}

}  // namespace
}  // namespace brellix::app
