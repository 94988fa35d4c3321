// The CAT port on QSerialPort, against a pseudo-terminal the test opens itself.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <unistd.h>

#include "app/cat_serial_port.h"
#include "app/widgets/pty_pair.h"
#include "app/widgets/qt_serial_line.h"

namespace brellix::app {
namespace {

const UtcTime kDate = utc_time(2024, 1, 31, 21, 5, 9);

// The sources read the fixture's fields through this, so a test changes position and the next poll
// sees it. cat is declared last and so goes first, while the fields its callbacks use still exist.
struct CatPtyTest : ::testing::Test {
    test::PtyPair pty;
    Coordinates position;
    bool playing = true;
    std::vector<std::string> errors;
    std::unique_ptr<CatSerialPort> cat;

    void SetUp() override {
        ASSERT_FALSE(pty.slave_name.empty());
        CatSerialPort::Sources s;
        // The written return type keeps this a reference to the fixture's position; a plain lambda
        // would return a copy.
        s.coordinates_player = [this]() -> const Coordinates& { return position; };
        s.demodulator = [] { return std::string("LSB"); };
        s.radio_playing = [this] { return playing; };
        s.current_dbm = [] { return 35.7; };
        s.carrier_offset_hz = [] { return 12.5; };
        s.show_error = [this](const std::string& text) { errors.push_back(text); };
        cat = std::make_unique<CatSerialPort>(std::make_shared<QtSerialLineOpener>(), std::move(s));
        cat->set_mode("RadioLog");
        cat->set_name(pty.slave_name);
        cat->open_cat_serial_port();
        ASSERT_TRUE(cat->is_open()) << (errors.empty() ? "" : errors[0]);
    }
    // A tick, then what reached the far end.
    std::string tick() {
        cat->poll_cat_serial_port();
        QCoreApplication::processEvents();
        std::string got;
        QElapsedTimer waited;
        waited.start();
        // The bytes cross the terminal at once, but let the kernel hand them over.
        while (waited.elapsed() < 60) {
            got += pty.received();
            // Leaves early once the text ends in a whole command and 20 ms have passed, so that a
            // further answer can still arrive. A silent poll takes the full 60 ms.
            if (!got.empty() && got.back() == ';' && waited.elapsed() > 20) break;
            usleep(2000);
        }
        return got;
    }
};

TEST_F(CatPtyTest, TheAnswersCrossTheLineOnceAndAgainAfterAi1) {
    position.set(999.0, kDate);
    // The first poll sends the full set: 35.7 dBm goes out as 35, and 999 kHz with a 12.5 Hz
    // offset as 999012, filled up to twelve digits.
    EXPECT_EQ(tick(), cat_if_answer(999, "LSB") + "IT20240131_210509;IS  35;IX000000999012;");
    EXPECT_EQ(tick(), "");
    pty.send("AI1;");
    std::string after;
    // Four ticks are joined because the answer need not come in the poll that reads the command.
    // The date is not sent again.
    for (int i = 0; i < 4; ++i) after += tick();
    EXPECT_EQ(after, cat_if_answer(999, "LSB") + "IS  35;IX000000999012;");
}

TEST_F(CatPtyTest, JunkAndAClosedFarEndLeaveTheProgramRunning) {
    position.set(999.0, kDate);
    tick();
    // The length is given because it counts ten written bytes and the literal's closing zero,
    // which a plain conversion would drop.
    pty.send(std::string("\xff\xfe\x80;;\x01junk", 11));
    for (int i = 0; i < 12; ++i) tick();
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(cat->is_open());
    pty.close_master();
    position.set(1000.0, kDate);
    // The new frequency gives the port something to write to the closed end; it may take up to
    // five polls to notice.
    for (int i = 0; i < 5 && cat->is_open(); ++i) cat->poll_cat_serial_port();
    EXPECT_FALSE(cat->is_open());
    // Polling a closed port must not report the same loss again.
    for (int i = 0; i < 3; ++i) cat->poll_cat_serial_port();
    EXPECT_EQ(errors.size(), 1u);
}

TEST(CatPty, ADeviceThatIsNotThereIsErrorOne) {
    std::vector<std::string> errors;
    CatSerialPort::Sources s;
    s.show_error = [&](const std::string& text) { errors.push_back(text); };
    CatSerialPort cat(std::make_shared<QtSerialLineOpener>(), std::move(s));
    cat.set_mode("R-5000");
    cat.set_name("/dev/no-such-tty");
    cat.open_cat_serial_port();
    EXPECT_FALSE(cat.is_open());
    EXPECT_EQ(errors, std::vector<std::string>{"Could not open serial port /dev/no-such-tty (error 1)"});
}

}  // namespace
}  // namespace brellix::app
