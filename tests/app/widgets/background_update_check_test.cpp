#include "app/widgets/background_update_check.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <optional>
#include <stdexcept>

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

}  // namespace
}  // namespace brellix::app
