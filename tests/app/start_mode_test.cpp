#include "app/start_mode.h"

#include <gtest/gtest.h>

namespace brellix {
namespace {

using Kind = StartMode::Kind;

struct Case {
    std::vector<std::string> arguments;
    Kind kind;
    std::optional<std::string> start_file;
    bool nostart;
};

TEST(StartMode, OnlyTheFirstArgumentCounts) {
    const Case cases[] = {
        {{}, Kind::main_window, std::nullopt, false},
        {{"Data.BRX"}, Kind::main_window, "Data.BRX", false},
        {{"--NOSTART"}, Kind::main_window, std::nullopt, true},
        {{"a.brx", "--nostart"}, Kind::main_window, "a.brx", false},
        {{"--nostart", "a.brx"}, Kind::main_window, std::nullopt, true},
        {{"night.csv", "x"}, Kind::batch, std::nullopt, false},
        {{"-import=f10k,path=/r", "-import=f9k,path=/s"}, Kind::batch, std::nullopt, false},
        {{""}, Kind::batch, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        const StartMode mode = choose_start_mode(c.arguments);
        EXPECT_EQ(mode.kind, c.kind);
        EXPECT_EQ(mode.start_file, c.start_file);
        EXPECT_EQ(mode.nostart, c.nostart);
        EXPECT_EQ(mode.batch_tasks, c.kind == Kind::batch ? c.arguments : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace brellix
