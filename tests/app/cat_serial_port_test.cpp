// The CAT port's answers and rules, on a serial line in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <deque>

#include "app/cat_serial_port.h"

namespace brellix::app {
namespace {

// Checks the text a CAT port writes for a radio's frequency, mode, time and level, and when it
// writes it. The first group of tests calls the answer formatters directly. The others drive one
// port through a fixture: opening it hands over a line held in memory, queued bytes stand for what
// the peer sends, and each poll may append to the text written. The fixture's fields are the
// player's state, so a test changes a field, polls once and compares only what that poll added.
const UtcTime kDate = utc_time(2024, 1, 31, 21, 5, 9);

// A read has three outcomes: a byte, nothing waiting (both parts empty), or an error text once
// broken is set.
struct MemoryLine : SerialLine {
    std::deque<std::uint8_t> incoming;
    std::string written;
    bool broken = false;
    bool is_open() const override { return true; }
    Read read_byte() override {
        if (broken) return {std::nullopt, "device gone"};
        if (incoming.empty()) return {};
        const std::uint8_t b = incoming.front();
        incoming.pop_front();
        return {b, std::nullopt};
    }
    std::optional<std::string> write(std::string_view text) override {
        if (broken) return "device gone";
        // Text piles up over the line's whole life, which is why tick() cuts off what was there
        // before.
        written += text;
        return std::nullopt;
    }
};

struct MemoryOpener : SerialLineOpener {
    // Not owning: the port gets the line itself, so this pointer is good only while the port keeps
    // it. It stays null until an opening succeeds, and send() and tick() need it set.
    MemoryLine* line = nullptr;
    int opened = 0;
    enum class Fail { none, throws, nothing, closed } fail = Fail::none;
    std::unique_ptr<SerialLine> open(const std::string&) override {
        // Counted before the failure cases, so a failed attempt counts too.
        ++opened;
        if (fail == Fail::throws) throw std::runtime_error("no such device");
        if (fail == Fail::nothing) return nullptr;
        if (fail == Fail::closed) {
            struct Closed : MemoryLine {
                bool is_open() const override { return false; }
            };
            return std::make_unique<Closed>();
        }
        auto made = std::make_unique<MemoryLine>();
        line = made.get();
        return made;
    }
};

struct CatTest : ::testing::Test {
    std::shared_ptr<MemoryOpener> opener = std::make_shared<MemoryOpener>();
    Coordinates position;
    std::string demodulator = "AM";
    bool playing = false;
    double dbm = 35.7;
    double offset = 12.5;
    std::vector<std::string> errors;
    // Must stay below opener, as members are initialised in the order they are declared and this
    // one copies it.
    CatSerialPort cat{opener, sources()};

    CatSerialPort::Sources sources() {
        CatSerialPort::Sources s;
        // The return type is spelled out because a plain lambda would return a copy instead of a
        // reference to the fixture's position.
        s.coordinates_player = [this]() -> const Coordinates& { return position; };
        s.demodulator = [this] { return demodulator; };
        s.radio_playing = [this] { return playing; };
        s.current_dbm = [this] { return dbm; };
        s.carrier_offset_hz = [this] { return offset; };
        s.show_error = [this](const std::string& text) { errors.push_back(text); };
        return s;
    }
    void open(const std::string& mode) {
        cat.set_mode(mode);
        cat.set_name("/dev/ttyCAT");
        cat.open_cat_serial_port();
    }
    std::string tick() {
        const std::size_t before = opener->line->written.size();
        cat.poll_cat_serial_port();
        return opener->line->written.substr(before);
    }
    void send(std::string_view bytes) {
        // The cast keeps bytes above 127 as they are where char is signed: '\xff' arrives as 255.
        for (char c : bytes) opener->line->incoming.push_back(static_cast<std::uint8_t>(c));
    }
};

TEST(CatAnswers, GoldenTexts) {
    const std::string if_answer = cat_if_answer(999, "AM");
    // 999 kHz is written as 999000 Hz in 11 digits. With "IF" and the 16 zeros that makes 29
    // characters, so the mode digit sits at index 29.
    EXPECT_EQ(if_answer, "IF00000999000" + std::string(16, '0') + "5" + "000" + "0000;");
    EXPECT_EQ(if_answer.size(), 38u);
    EXPECT_EQ(cat_if_answer(15110, "USB").substr(2, 11), "00015110000");
    EXPECT_EQ(cat_if_answer(999, "USB")[29], '2');
    EXPECT_EQ(cat_if_answer(999, "LSB")[29], '1');
    for (const char* other : {"SAM", "FSAM", "FM", "DSB"}) EXPECT_EQ(cat_if_answer(999, other)[29], '5');
    EXPECT_EQ(cat_it_answer(kDate), "IT20240131_210509;");
    // The level is cut, not rounded (35.7 gives 35, 123.9 gives 123), and right-aligned in four
    // columns.
    EXPECT_EQ(cat_is_answer(35.7), "IS  35;");
    EXPECT_EQ(cat_is_answer(123.9), "IS 123;");
    // Halves go to the even number: 999012.5 gives 999012, while 999013.5 gives 999014.
    EXPECT_EQ(cat_ix_answer(999, 12.5), "IX000000999012;");
    EXPECT_EQ(cat_ix_answer(999, 13.5), "IX000000999014;");
}

TEST_F(CatTest, OffOrNoNameOpensNothing) {
    open("OFF");
    cat.set_name("");
    cat.set_mode("RadioLog");
    // Called directly, since open() would set the name again.
    cat.open_cat_serial_port();
    EXPECT_EQ(opener->opened, 0);
    EXPECT_TRUE(errors.empty());
    open("R-5000");
    EXPECT_TRUE(cat.is_open());
    open("OFF");  // the next opening closes the open port
    EXPECT_FALSE(cat.is_open());
}

TEST_F(CatTest, OpeningFailuresNameTheirKind) {
    opener->fail = MemoryOpener::Fail::throws;
    open("R-5000");
    opener->fail = MemoryOpener::Fail::nothing;
    open("R-5000");
    opener->fail = MemoryOpener::Fail::closed;
    open("R-5000");
    // The number tells the kind: 1 for an exception, 2 for no line, 3 for a line that is not open.
    EXPECT_EQ(errors, (std::vector<std::string>{"Could not open serial port /dev/ttyCAT (error 1)",
                                                "Could not open serial port /dev/ttyCAT (error 2)",
                                                "Could not open serial port /dev/ttyCAT (error 3)"}));
    EXPECT_FALSE(cat.is_open());
}

TEST_F(CatTest, AnswersGoOutOnlyWhenTheyChangeAndAi1SendsThemAgain) {
    open("R-5000");
    // No position: commands are still read, nothing is written.
    send("AI1;");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tick(), "");
    EXPECT_EQ(cat.command_string(), "");
    position.set(999.0, kDate);
    EXPECT_EQ(tick(), cat_if_answer(999, "AM") + "IT20240131_210509;");
    EXPECT_EQ(tick(), "");
    // One byte per tick: "AI1;" takes four.
    send("AI1;");
    EXPECT_EQ(tick() + tick() + tick(), "");
    // AI1 repeats IF but not the time.
    EXPECT_EQ(tick(), cat_if_answer(999, "AM"));
    // Another command is dropped without an answer; a changed demodulator sends IF.
    send("FA;");
    demodulator = "USB";
    // This tick reads only the 'F' of "FA;", so IF comes from the new demodulator alone. The two
    // ticks below read the rest.
    EXPECT_EQ(tick(), cat_if_answer(999, "USB"));
    playing = true;
    EXPECT_EQ(tick() + tick(), "");  // R-5000: never IS or IX
}

TEST_F(CatTest, RadioLogAddsLevelAndExactFrequencyWhilePlaying) {
    open("RadioLog");
    position.set(999.0, kDate);
    EXPECT_EQ(tick(), cat_if_answer(999, "AM") + "IT20240131_210509;");
    playing = true;
    EXPECT_EQ(tick(), "IS  35;IX000000999012;");
    dbm = -3.0;
    offset = 20.0;
    EXPECT_EQ(tick(), "IX000000999020;");  // a level of 0 or below writes no IS
    send("AI1;");
    tick(), tick(), tick();
    dbm = 35.7;
    // The fourth tick reads the ';'. IX comes again although its number has not changed since the
    // last one.
    EXPECT_EQ(tick(), cat_if_answer(999, "AM") + "IS  35;IX000000999020;");
    // A data file's level beyond a float (infinite) is told as none.
    dbm = std::numeric_limits<double>::infinity();
    offset = 21.0;
    // The new offset makes this tick write something, so the missing IS stands out.
    EXPECT_EQ(tick(), "IX000000999021;");
}

// The answers' numbers are held within what they can show: the exact frequency
// of a carrier offset beyond every integer, a level beyond one.
TEST(CatAnswers, NumbersBeyondAnIntegerAreHeldAtItsEnd) {
    // Converting a double outside the integer's range is undefined in C++, so the value has to be
    // limited first. NaN, which has no nearest end, comes out as zero.
    EXPECT_EQ(cat_is_answer(1e300), "IS9223372036854775807;");
    EXPECT_EQ(cat_ix_answer(999, -1e300), "IX-9223372036854775808;");
    EXPECT_EQ(cat_if_answer(std::nan(""), "AM").substr(0, 13), "IF00000000000");
}

TEST_F(CatTest, BytesAboveAsciiAreIgnoredAndAFailingLineClosesWithOneMessage) {
    open("R-5000");
    send("\xff\x80\xc3");
    // Sent apart from the bytes above, because in one literal the 'A' would be read as a further
    // hex digit of \xc3.
    send("AI1;");
    // Three ignored bytes and four of "AI1;", one for each tick.
    for (int i = 0; i < 7; ++i) tick();
    EXPECT_EQ(cat.command_string(), "");
    EXPECT_TRUE(errors.empty());
    opener->line->broken = true;
    // Polled directly, as tick() would look at the line again after the port may have let it go.
    cat.poll_cat_serial_port();
    EXPECT_FALSE(cat.is_open());
    cat.poll_cat_serial_port();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/dev/ttyCAT"), std::string::npos);
}

}  // namespace
}  // namespace brellix::app
