/*
 * Runs the carrier view generator with real worker threads on three one-minute recordings of a
 * synthetic carrier, written once and shared by the tests. Each test owns a JSON storage object,
 * calls start and then polls: finished lines travel from the workers to poll_result, which answers
 * WAIT until the view is complete and in the storage, or until the run ends otherwise. Signal
 * levels are fixed so that exact pixel values can be expected, and the reader factory is replaced
 * where a test needs slow or failing reads.
 */
#include "carrierview/carrier_view_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "carrierview/carrier_view_storage.h"
#include "platform/worker.h"
#include "recording/sdr_data_file.h"
#include "support/iq_recording.h"
#include "support/temp_dir.h"

namespace brellix::carrierview {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kRate = 8000;
constexpr std::int64_t kCentreHz = 1'000'000;

// A carrier 3 Hz above 1005 kHz whose strength falls through the night (16-bit values).
std::complex<double> night_signal(double t) {
    // 5003 Hz is the distance from the centre: 1005 kHz less 1000 kHz, plus the 3 Hz. The
    // amplitude starts at 16000 and is about 6505 after the full 180 s, well inside the 16-bit
    // range.
    return std::polar(16000.0 * std::exp(-t / 200.0), 2.0 * std::numbers::pi * 5003.0 * t);
}

// Stands in for measured levels, so that marker strength depends on the time alone. An SNR of 20
// reaches the top of the 0 to 20 contrast and gives alpha 255; an SNR of 10 is half of it, 127.5,
// and shows as 128.
class FixedLevels final : public AnalysisLevels {
public:
    std::optional<RowContrast> contrast() const override { return RowContrast{0.0, 20.0}; }
    std::optional<double> snr_for_date(double, UtcTime date) const override {
        // The comparison is strict: the row at exactly 18:02:00, number 4 at 30 s a step, already
        // gets the lower value.
        return date < utc_time(2024, 1, 15, 18, 2) ? 20.0 : 10.0;
    }
};

// A reader that takes its time: 20 ms a read.
class SlowReader final : public SampleReader {
public:
    // Takes ownership of the wrapped reader and passes every call on; the delay sits in read
    // alone, so opening and seeking stay fast.
    explicit SlowReader(std::unique_ptr<SampleReader> reader) : reader_(std::move(reader)) {}
    std::int64_t frames() const override { return reader_->frames(); }
    void seek(std::int64_t frame_pos) override { reader_->seek(frame_pos); }
    SampleBlock read(std::int64_t frame_count, bool dual) override {
        std::this_thread::sleep_for(20ms);
        return reader_->read(frame_count, dual);
    }
    void close() override { reader_->close(); }

private:
    std::unique_ptr<SampleReader> reader_;
};

// The recordings are made once per suite because writing three minutes of samples for each test
// would be wasteful. Tests share `data_` and should leave it unchanged.
class GeneratorTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        data_ = std::make_shared<DataContainer>();
        data_->sampling_rate_hz = kRate;
        data_->center_frequency_hz = kCentreHz;
        for (int i = 0; i < 3; ++i) {
            const UtcTime start = utc_time(2024, 1, 15, 18, i);
            const std::string name = std::string(1, static_cast<char>('a' + i)) + ".wav";
            // Adding 60 s per file makes the fading run on across file borders: b.wav begins at t
            // = 60, where a.wav stops, and not at full strength again.
            FileInfo info = test::write_iq_recording(*dir_ / name, kRate, 60 * kRate, kCentreHz, start,
                                                     [i](double t) { return night_signal(t + 60.0 * i); }, "PCM_16");
            data_->file_list.push_back(info);
        }
        // An entry without a file at 18:03, the moment the last recording ends.
        data_->append_file(std::nullopt, utc_time(2024, 1, 15, 18, 3), 0);
    }
    // The folder is held by pointer so that it can be removed here, at the end of the suite, and
    // not at program exit.
    static void TearDownTestSuite() {
        delete dir_;
        data_.reset();
    }
    // Undoes a test's processor count so that it cannot affect the next one. TearDown also runs
    // when an ASSERT has left the test early.
    void TearDown() override { override_cpu_count(std::nullopt); }

    // The tests read results out of the `storage` they pass in, so it has to be declared before
    // the generator and outlive it.
    Generator generator(nlohmann::ordered_json& storage, GeneratorOptions options = {}) {
        return Generator(data_, std::make_shared<FixedLevels>(), storage, [](double, UtcTime) { return 0.0; },
                         std::move(options));
    }

    // The range is three minutes, so the step sets the amount of work: 30 s makes 6 jobs, 60 s
    // makes 3 and 1 s makes 180.
    static CarrierViewRequest request(double step_seconds = 30, bool background = false) {
        CarrierViewRequest r;
        r.frequency_khz = 1005;
        r.parameters = {1, step_seconds, 400, 4};
        r.time_range = {utc_time(2024, 1, 15, 18, 0), utc_time(2024, 1, 15, 18, 3)};
        r.background = background;
        return r;
    }

    // Polls until a result other than WAIT, as the window's timer would.
    static PollResult poll_until_done(Generator& g, std::vector<double>* fractions = nullptr) {
        // Gives up after 2000 rounds of 5 ms, some 10 s. The WAIT returned then fails the caller's
        // check, so a stuck generator does not hang the test run.
        for (int i = 0; i < 2000; ++i) {
            PollResult result = g.poll_result();
            if (result.kind != PollResult::Kind::WAIT) return result;
            if (fractions) fractions->push_back(result.fraction);
            std::this_thread::sleep_for(5ms);
        }
        return PollResult::of(PollResult::Kind::WAIT);
    }

    static inline test::TempDir* dir_ = nullptr;
    static inline std::shared_ptr<DataContainer> data_;
};

TEST_F(GeneratorTest, AViewIsComputedStoredAndThenTakenFromTheStorage) {
    override_cpu_count(4);
    nlohmann::ordered_json storage = nlohmann::ordered_json::object();
    Generator g = generator(storage);
    g.start(request());
    EXPECT_TRUE(g.is_busy());
    EXPECT_EQ(g.worker_count(), 4u);
    EXPECT_EQ(g.jobs().size(), 6u);  // 18:00:00 ... 18:02:30
    // Six jobs among four workers: the shares add up to 6 and differ by one at most.
    EXPECT_EQ(g.jobs_per_worker(), (std::vector<std::size_t>{2, 1, 2, 1}));
    std::vector<double> fractions;
    const PollResult done = poll_until_done(g, &fractions);
    ASSERT_EQ(done.kind, PollResult::Kind::DONE) << done.text;
    EXPECT_EQ(done.key, "1005kHz_1_30_400_2024-01-15 18:00:00+00:00_2024-01-15 18:03:00+00:00");
    EXPECT_FALSE(g.is_busy());
    EXPECT_EQ(g.worker_count(), 0u);
    for (const double f : fractions) {
        EXPECT_GE(f, 0.0);
        // Strictly below 1, since a complete view is reported as DONE and no longer as WAIT with a
        // fraction.
        EXPECT_LT(f, 1.0);
    }

    const auto view = check_storage_entry(done.key, storage[done.key]);
    ASSERT_TRUE(view) << view.message();
    EXPECT_EQ(view.value().image_size.width, 400);
    EXPECT_EQ(view.value().image_size.height, 6);
    // Row 5 is the last: 18:00:00 plus 5 times 30 s.
    EXPECT_EQ(view.value().date_list[5], utc_time(2024, 1, 15, 18, 2, 30));
    const Image master = load_master_image(storage[done.key]["image_data"].get<std::string>()).value();
    for (int y = 0; y < 6; ++y) {
        // The peak marker at the carrier, 3 bins right of the centre; full strength
        // before 18:02, half from then on.
        EXPECT_EQ(master.pixel(203, y), (Color{255, 255, 255, static_cast<std::uint8_t>(y < 4 ? 255 : 128)})) << y;
    }

    // Asked again, whatever the marker width: from the storage, no worker started.
    CarrierViewRequest again = request();
    again.parameters.marker_width = 8;
    g.start(again);
    // Even a stored view counts as busy until a poll has collected the answer, so callers can use
    // the same start and poll sequence for both cases.
    EXPECT_TRUE(g.is_busy());
    EXPECT_EQ(g.worker_count(), 0u);
    const PollResult stored = g.poll_result();
    EXPECT_EQ(stored.kind, PollResult::Kind::DONE_FROMSTORAGE);
    EXPECT_EQ(stored.key, done.key);
    EXPECT_FALSE(g.is_busy());

    const auto pictures = g.get_image_table(done.key, 2);
    ASSERT_TRUE(pictures) << pictures.message();
    // The picture is scaled from the stored 400 by 6 master: 400 times 2 is 800 wide, and 6 times
    // 3 is 18 high.
    const SharedImage level = pictures.value()->level(3);
    EXPECT_EQ(level->width(), 800);
    EXPECT_EQ(level->height(), 18);
}

TEST_F(GeneratorTest, BackgroundGenerationsLeaveProcessorsFree) {
    override_cpu_count(12);
    nlohmann::ordered_json storage = nlohmann::ordered_json::object();
    Generator g = generator(storage);
    // A limit of 0 does not mean no workers: the generation gets six of the twelve processors.
    // With the limit at 2, set before the second start, the same request gets two.
    g.set_max_threads(0);
    g.start(request(30, true));
    EXPECT_EQ(g.worker_count(), 6u);
    g.cancel();
    g.set_max_threads(2);
    g.start(request(30, true));
    EXPECT_EQ(g.worker_count(), 2u);
    g.cancel();
}

TEST_F(GeneratorTest, CancelEndsTheWorkersAndPollsAnswerQuittingUntilTheNextStart) {
    nlohmann::ordered_json storage = nlohmann::ordered_json::object();
    Generator g = generator(storage);
    // A step of 1 s plans 180 jobs, so that there is work left for cancel to interrupt.
    g.start(request(1));
    const auto started = std::chrono::steady_clock::now();
    g.cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_FALSE(g.is_busy());
    EXPECT_EQ(g.worker_count(), 0u);
    EXPECT_EQ(g.poll_result().kind, PollResult::Kind::QUITTING);
    // Polled twice on purpose: reading QUITTING does not use it up.
    EXPECT_EQ(g.poll_result().kind, PollResult::Kind::QUITTING);
    EXPECT_TRUE(storage.empty());
    // The same generator must be usable after a cancel, without leftovers of the cancelled run
    // spoiling the new one.
    g.start(request(60));
    EXPECT_EQ(poll_until_done(g).kind, PollResult::Kind::DONE);
}

TEST_F(GeneratorTest, AWorkerThatFailsEndsTheGenerationAtOnceWithItsText) {
    override_cpu_count(2);
    nlohmann::ordered_json storage = nlohmann::ordered_json::object();
    GeneratorOptions options;
    options.open_reader = [](const std::string& path, const std::string& format) -> std::unique_ptr<SampleReader> {
        // Thrown inside a worker. The second half of the 180 jobs begins at 18:01:30, which lies
        // in b.wav, so the worker that holds it fails straight away while the other is still
        // reading a.wav.
        if (path.ends_with("b.wav")) throw BRLXFileOpenFailedException("cannot open the recording b.wav");
        return std::make_unique<SlowReader>(get_data_file(path, format));
    };
    Generator g = generator(storage, options);
    g.start(request(1));  // 180 jobs; the second worker fails on its first, the first takes 20 ms a job
    const auto started = std::chrono::steady_clock::now();
    const PollResult result = poll_until_done(g);
    ASSERT_EQ(result.kind, PollResult::Kind::ERROR);
    // The user sees the file name without its folder and a sentence of the generator's own, not
    // the text of the exception.
    EXPECT_EQ(result.text, "The carrier view could not be made from the recording\nb.wav\nIt could not be opened.");
    // The 90 jobs dealt to the other worker (1.8 s) were not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_FALSE(g.is_busy());
    EXPECT_EQ(g.worker_count(), 0u);
    EXPECT_TRUE(storage.empty());
}

TEST_F(GeneratorTest, ARangeWithoutReadableStepsEndsEmpty) {
    nlohmann::ordered_json storage = nlohmann::ordered_json::object();
    // The predicate rejects every recording, so the plan has no steps. One poll is enough to learn
    // this, as there is nothing to wait for.
    Generator g = generator(storage, GeneratorOptions{recording_reader_factory(), [](const std::string&) { return false; }});
    g.start(request());
    const PollResult result = g.poll_result();
    EXPECT_EQ(result.kind, PollResult::Kind::EMPTY);
    EXPECT_EQ(result.text, kEmptyPlanText);
    EXPECT_FALSE(g.is_busy());
    EXPECT_TRUE(storage.empty());
}

// A message of another kind than a line or a failure ends the
// workers and answers "Unknown result", but the generator stays busy.
TEST_F(GeneratorTest, AMessageOfAnotherKindAnswersUnknownResultAndStaysBusy) {
    override_cpu_count(2);
    nlohmann::ordered_json storage = nlohmann::ordered_json::object();
    GeneratorOptions options;
    options.open_reader = [](const std::string& path, const std::string& format) -> std::unique_ptr<SampleReader> {
        return std::make_unique<SlowReader>(get_data_file(path, format));
    };
    Generator g = generator(storage, options);
    g.start(request(1));  // 180 jobs at 20 ms a read: none is through yet
    ASSERT_TRUE(g.output_queue());
    // Put into the queue by hand, as if a worker had sent it; poll_result meets it before any real
    // line because the readers are slow.
    g.output_queue()->put(LineMessage::end_message());
    const PollResult result = g.poll_result();
    EXPECT_EQ(result.kind, PollResult::Kind::ERROR);
    EXPECT_EQ(result.text, "Unknown result");
    // Unlike a worker's failure, which clears the busy state by itself, this outcome leaves it set
    // until cancel is called.
    EXPECT_TRUE(g.is_busy());
    EXPECT_EQ(g.worker_count(), 0u);
    EXPECT_TRUE(storage.empty());
    g.cancel();
    EXPECT_FALSE(g.is_busy());
}

}  // namespace
}  // namespace brellix::carrierview
