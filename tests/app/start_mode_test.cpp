/*
 * Checks small decisions that need no window: the mode chosen from the arguments, the density from
 * a scaling text, the absolute path of a start file and the help page for a popup. The inputs go
 * in as plain values and most checks are table rows. Coordinates is the exception, since it keeps
 * state: its test works on one object, and each set or reset builds on the one before.
 */
#include "app/start_mode.h"

#include <gtest/gtest.h>

#include "app/coordinates.h"
#include "app/help_page.h"
#include "app/start_file.h"

namespace brellix::app {
namespace {

// Lower case is for matching only: "Data.BRX" is recognised by its ending but comes back in its
// own spelling.
TEST(StartMode, OnlyTheFirstArgumentCountsInLowerCase) {
    struct Case {
        std::vector<std::string> arguments;
        StartMode::Kind kind;
        std::optional<std::string> start_file;
        bool nostart;
    };
    // No argument, a .brx ending or --nostart gives the main window; -h or --help gives the help;
    // the other texts here, even an empty one, give a batch run. "a.brx.bak" shows that .brx must
    // stand at the end, and "a.brx" followed by "--nostart" that a later switch has no effect.
    const std::vector<Case> cases = {
        {{}, StartMode::Kind::MainWindow, std::nullopt, false},
        {{"Data.BRX"}, StartMode::Kind::MainWindow, "Data.BRX", false},
        {{"--NOSTART"}, StartMode::Kind::MainWindow, std::nullopt, true},
        {{"a.brx", "--nostart"}, StartMode::Kind::MainWindow, "a.brx", false},
        {{"--nostart", "a.brx"}, StartMode::Kind::MainWindow, std::nullopt, true},
        {{"night.csv"}, StartMode::Kind::Batch, std::nullopt, false},
        {{""}, StartMode::Kind::Batch, std::nullopt, false},
        {{"-import=f10k,path=/rec", "x.brx"}, StartMode::Kind::Batch, std::nullopt, false},
        {{"a.brx.bak"}, StartMode::Kind::Batch, std::nullopt, false},
        {{"--HELP"}, StartMode::Kind::Help, std::nullopt, false},
        {{"-h", "-import=f10k,path=/rec"}, StartMode::Kind::Help, std::nullopt, false},
        {{"-import=f10k,path=/rec", "--help"}, StartMode::Kind::Batch, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const StartMode mode = choose_start_mode(c.arguments);
        // front() on an empty vector is undefined, so the row without arguments needs its own
        // label.
        const std::string label = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(mode.kind, c.kind) << label;
        EXPECT_EQ(mode.start_file, c.start_file) << label;
        EXPECT_EQ(mode.nostart, c.nostart) << label;
        // A batch run gets the whole list, first argument included; the other modes get an empty
        // one.
        EXPECT_EQ(mode.batch_arguments,
                  c.kind == StartMode::Kind::Batch ? c.arguments : std::vector<std::string>{})
            << label;
    }
}

// Beyond the densities a screen can have (1e300: every size in pixels would
// leave the integers) the toolkit's own density stays too.
TEST(StartMode, ScalingSetsTheDensityOnlyForAPositiveNumber) {
    EXPECT_EQ(display_density_from_scaling("auto"), std::nullopt);
    EXPECT_EQ(display_density_from_scaling("1.25"), 1.25);
    EXPECT_EQ(display_density_from_scaling("2"), 2.0);
    // Both ends of the range belong to it: 10 and 0.1 give a density, while 10.5 and 0.05 in the
    // list below do not.
    EXPECT_EQ(display_density_from_scaling("10"), 10.0);
    EXPECT_EQ(display_density_from_scaling("0.1"), 0.1);
    for (const char* bad : {"", "big", "0", "-1.5", "nan", "inf", "1e300", "-1e300", "10.5", "0.05"})
        EXPECT_EQ(display_density_from_scaling(bad), std::nullopt) << bad;
}

TEST(StartMode, ABareStartFileIsMadeAbsolute) {
    // A relative path is joined to the folder and its ".." resolved; an absolute path ignores the
    // folder.
    EXPECT_EQ(absolute_start_file("rec.brx", "/data/night"), "/data/night/rec.brx");
    EXPECT_EQ(absolute_start_file("../rec.brx", "/data/night"), "/data/rec.brx");
    EXPECT_EQ(absolute_start_file("/other/rec.brx", "/data/night"), "/other/rec.brx");
}

TEST(Coordinates, SetNeverClearsAndZeroIsAValue) {
    Coordinates c;
    EXPECT_FALSE(c.is_valid());
    c.set(5000.0);
    EXPECT_FALSE(c.is_valid());
    EXPECT_EQ(c.date(), std::nullopt);
    // std::nullopt leaves a part as it is, so the 5000 kHz set before now joins the date and the
    // pair becomes valid. Only reset() empties it here.
    c.set(std::nullopt, utc_time(2024, 1, 2, 3, 4, 5));
    EXPECT_TRUE(c.is_valid());
    c.set(std::nullopt, std::nullopt);
    EXPECT_EQ(c.frequency_khz(), 5000.0);
    c.reset();
    EXPECT_FALSE(c.is_valid());
    // Validity asks whether both parts are present, not whether the number is nonzero, so 0 kHz
    // counts.
    c.set(0.0, utc_time(2024, 1, 1));
    EXPECT_TRUE(c.is_valid());
}

TEST(HelpPage, ChosenByThePopupInFront) {
    struct Case {
        PopupContent topmost;
        bool log_editor_open;
        std::string_view page;
    };
    // Without a popup, the log editor decides between the general and the log page, and an
    // untitled popup leaves the log page in place. Import and Other win even while the editor is
    // open.
    const std::vector<Case> cases = {
        {PopupContent::None, false, "brellix_help.html"},
        {PopupContent::None, true, "brellix_help_log.html"},
        {PopupContent::Untitled, true, "brellix_help_log.html"},
        {PopupContent::Import, true, "brellix_help_import.html"},
        {PopupContent::Setup, false, "brellix_help_setup.html"},
        {PopupContent::QthManager, false, "brellix_help_setup.html"},
        {PopupContent::AnalysisSelection, false, "brellix_help_analysis_options.html"},
        // A message box in front of the Setup dialog, or the About box.
        {PopupContent::Other, true, "brellix_help.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(help_page_for(c.topmost, c.log_editor_open), c.page) << static_cast<int>(c.topmost);
}

}  // namespace
}  // namespace brellix::app

#include "app/inline_markup.h"

namespace brellix::app {
namespace {

TEST(InlineMarkup, TagsBecomeRichTextAndTheRestStaysText) {
    // The "dp" after a size is dropped and the number becomes pixels. A tag left open stays open
    // in the output, and brackets that form no known tag pass through as text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[size=24dp]Brellix rev. 1492[/size]\n\nStarting...",
         "<span style=\"font-size:24px\">Brellix rev. 1492</span><br><br>Starting..."},
        {"[b]a < b & c[/b]", "<b>a &lt; b &amp; c</b>"},
        {"[size=22][b]open", "<span style=\"font-size:22px\"><b>open"},
        {"[unknown] [size=x]", "[unknown] [size=x]"},
        {"[b", "[b"},
    };
    for (const auto& [markup, rich] : cases) EXPECT_EQ(markup_to_rich_text(markup), rich) << markup;
}

}  // namespace
}  // namespace brellix::app
