/*
 * Follows the update check from the decision at start, through a real request to a server on the
 * loopback interface, to the announcement and the date of the next check. get_version produces a
 * result, and update_check_outcome turns it into what to show and what to store, given the own
 * build number and the current time. The time is passed in, so the tests do not depend on the
 * clock.
 */
#include "app/update_check_flow.h"

#include <gtest/gtest.h>

#include "support/loopback_http_server.h"
#include "support/loopback_version_server.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpServer;

// Late in the day and with microseconds, so a next check computed as now plus 24 hours would not
// equal kTomorrow, which is midnight.
const UtcTime kNow = utc_time(2024, 5, 17, 21, 40, 12, 345678);
const UtcTime kToday = utc_time(2024, 5, 17);
const UtcTime kTomorrow = utc_time(2024, 5, 18);

TEST(UpdateCheck, WhatTheStartSchedules) {
    struct Case {
        std::string state;
        UtcTime next;
        UpdateStartAction action;
    };
    // The date counts only for "yes", where today is already due. "ask" asks although the date is
    // tomorrow, and "no" does nothing although it is today.
    const std::vector<Case> cases = {
        {"yes", utc_time(2024, 5, 16), UpdateStartAction::Check},
        {"yes", kToday, UpdateStartAction::Check},
        {"yes", kTomorrow, UpdateStartAction::Nothing},
        {"ask", kTomorrow, UpdateStartAction::Ask},
        {"no", kToday, UpdateStartAction::Nothing},
    };
    for (const auto& c : cases) EXPECT_EQ(update_action_at_start(c.state, c.next, kNow), c.action) << c.state;
}

UpdateCheckSettings loopback(const std::string& host) { return test::loopback_update_check(host); }

TEST(UpdateCheck, OutcomesOfTheVersionServer) {
    struct Case {
        std::string reply;
        std::int64_t own_build;
        std::optional<std::string> announcement;
    };
    // Only a build number above the own one is announced, so 1500 against 1492 is, while 1492 and
    // 1300 are not. An error status or a body that is no number gives no announcement either.
    const std::vector<Case> cases = {
        {LoopbackHttpServer::reply_with("1500\n"), 1492, "Brellix version 1500 is available for download"},
        {LoopbackHttpServer::reply_with("1492\n"), 1492, std::nullopt},
        {LoopbackHttpServer::reply_with("1300\n"), 1492, std::nullopt},
        {LoopbackHttpServer::reply_with("1500\n"), 999999999, std::nullopt},  // development build
        {LoopbackHttpServer::reply_with("Not Found", 404), 1492, std::nullopt},
        {LoopbackHttpServer::reply_with("<html>garbage</html>"), 1492, std::nullopt},
    };
    for (const auto& c : cases) {
        // A new server for each row, alive until the end of the loop body and so throughout the
        // request.
        LoopbackHttpServer server(c.reply);
        const UpdateCheckOutcome outcome = update_check_outcome(get_version(loopback(server.host())), c.own_build, kNow);
        EXPECT_EQ(outcome.announcement, c.announcement) << c.reply;
        // Answered or not, the next check is due tomorrow.
        EXPECT_EQ(outcome.next_check, kTomorrow) << c.reply;
    }
    // No network at all: also tomorrow, without a box.
    const auto offline = update_check_outcome(
        get_version(loopback("127.0.0.1:" + std::to_string(test::closed_loopback_port()))), 1492, kNow);
    EXPECT_EQ(offline.announcement, std::nullopt);
    EXPECT_EQ(offline.next_check, kTomorrow);
}

TEST(UpdateCheck, AnErrorKeepsTheNextDate) {
    // Unlike a server that cannot be reached, an ERROR result gives no next date, so there is no
    // new one to store.
    const UpdateCheckOutcome outcome =
        update_check_outcome({std::string(update_check_kind::ERROR), 0, "Crash in process get_version\n"}, 1492, kNow);
    EXPECT_EQ(outcome.announcement, std::nullopt);
    EXPECT_EQ(outcome.next_check, std::nullopt);
}

TEST(UpdateCheck, DateTexts) {
    EXPECT_EQ(utc_date_text(kNow), "2024-05-17");
    EXPECT_EQ(parse_utc_date_text("2024-05-17"), kToday);
    // Reading accepts a month or day of one digit, although writing pads them to two.
    EXPECT_EQ(parse_utc_date_text("2024-5-7"), utc_time(2024, 5, 7));
    // "2024-02-30" has the right shape but names no real day. The trailing space and "x" show that
    // the whole text must match.
    for (const char* bad : {"", "2024-02-30", "24-05-17", "2024/05/17", "2024-05-17 ", "2024-05-17x", "yesterday"})
        EXPECT_EQ(parse_utc_date_text(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace brellix::app
