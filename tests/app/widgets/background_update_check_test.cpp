#include "app/widgets/background_update_check.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/worker.h"
#include "support/loopback_https_server.h"
#include "support/loopback_version_server.h"

namespace brellix::app {
namespace {

TEST(BackgroundUpdateCheck, AnswersOnTheOwnersThreadAndAFailureOnTheWorkerIsAFailedCheck) {
    QObject owner;
    std::vector<UpdateCheckResult> answers;
    bool fail = false;
    BackgroundUpdateCheck check(
        &owner,
        [&fail]() -> UpdateCheckResult {
            if (fail) throw std::runtime_error("no network stack");
            return UpdateCheckResult{"VERSION", 1500, {}};
        },
        [&answers](const UpdateCheckResult& answer) { answers.push_back(answer); });

    check.start();
    check.start();  // one check at a time
    EXPECT_TRUE(check.running());
    ASSERT_TRUE(QTest::qWaitFor([&answers] { return !answers.empty(); }, 5000));
    EXPECT_FALSE(check.running());
    EXPECT_EQ(answers[0].kind, "VERSION");
    EXPECT_EQ(answers[0].build, 1500);

    fail = true;
    check.start();
    ASSERT_TRUE(QTest::qWaitFor([&answers] { return answers.size() == 2; }, 5000));
    EXPECT_EQ(answers[1].kind, "ERROR");
    EXPECT_NE(answers[1].error_text.find("no network stack"), std::string::npos) << answers[1].error_text;
}

// An update server that trickles its reply (a byte now and then, so no silence
// limit trips) cannot hold the program's end: the end asks every worker to stop,
// and the check's request ends at once.
TEST(BackgroundUpdateCheck, TheProgramsEndDoesNotWaitForATricklingServer) {
    using namespace std::chrono_literals;
    test::LoopbackHttpsServer trickling({test::LoopbackHttpsServer::Step::trickle(300, 100ms)}, /*tls=*/false);
    UpdateCheckSettings settings = test::loopback_update_check("127.0.0.1:" + std::to_string(trickling.port()));
    settings.read_timeout = 10s;
    QObject owner;
    std::vector<UpdateCheckResult> answers;
    BackgroundUpdateCheck check(
        &owner, [settings] { return get_version(settings); },
        [&answers](const UpdateCheckResult& answer) { answers.push_back(answer); });
    check.start();
    for (int i = 0; i < 500 && trickling.requests().empty(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(trickling.requests().size(), 1u);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(stop_and_join_all_workers(5s));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    // The cancelled check answers like any failed one.
    ASSERT_TRUE(QTest::qWaitFor([&answers] { return !answers.empty(); }, 2000));
    EXPECT_EQ(answers[0].kind, "VERSION");
    EXPECT_EQ(answers[0].build, 0);
}

}  // namespace
}  // namespace brellix::app
