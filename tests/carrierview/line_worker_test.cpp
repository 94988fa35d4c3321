#include "carrierview/line_worker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <atomic>
#include <cmath>
#include <numbers>

#include "carrierview/line_computer.h"
#include "carrierview/line_samples.h"
#include "recording/sdr_data_file.h"
#include "support/iq_recording.h"
#include "support/temp_dir.h"

namespace brellix::carrierview {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kRate = 48000;
constexpr std::int64_t kCentreHz = 1'000'000;

// A carrier stepping up 10 Hz every quarter second: a line shows which second it
// was taken from.
std::complex<double> stepping_carrier(double t) {
    return std::polar(0.5, 2.0 * std::numbers::pi * (5000.0 + 10.0 * std::floor(4.0 * t)) * t);
}

CarrierViewJob job_in(const std::vector<FileInfo>& files, std::size_t index, std::int64_t offset) {
    CarrierViewJob job;
    job.index = index;
    for (const FileInfo& file : files) job.file_list.push_back(*file.path);
    job.file_format = files[0].file_format;
    job.file1_frame_offset = offset;
    job.sample_num_input = 48000;  // 1 Hz over 400 Hz: 400 bins
    job.sample_rate_input = kRate;
    job.frequency_hz = -5000.0;
    job.resolution_hz = 1.0;
    job.sample_up = 1;
    job.sample_down = 120;
    return job;
}

// Every message of the output queue until `count` lines or one other message came.
std::vector<LineMessage> collect(MessageQueue<LineMessage>& queue, std::size_t count) {
    std::vector<LineMessage> messages;
    while (messages.size() < count) {
        auto message = queue.get(10s);
        if (!message) break;
        const bool data = message->is_data();
        messages.push_back(std::move(*message));
        if (!data) break;
    }
    return messages;
}

class LineWorkerTest : public testing::Test {
protected:
    void SetUp() override {
        const UtcTime start = utc_time(2024, 1, 15, 18, 0, 0);
        // Two recordings of one signal, cut 1.5 s in.
        first_ = brellix::test::write_iq_recording(dir_ / "a.wav", kRate, 72000, kCentreHz, start,
                                          [](double t) { return stepping_carrier(t); });
        second_ = brellix::test::write_iq_recording(dir_ / "b.wav", kRate, 96000, kCentreHz, start + std::chrono::seconds(90),
                                           [](double t) { return stepping_carrier(t + 1.5); });
    }

    ReaderFactory counting_factory() {
        return [this](const std::string& path, const std::string& format) {
            ++opened_;
            return get_data_file(path, format);
        };
    }

    SpectrumLine line_of_signal(double from_seconds) {
        LineComputer computer;
        brellix::test::GeneratedSamples samples(kRate, 48000, [from_seconds](double t) { return stepping_carrier(t + from_seconds); });
        return computer.compute(job_in({first_}, 0, 0), samples).value();
    }

    brellix::test::TempDir dir_;
    FileInfo first_, second_;
    std::atomic<int> opened_{0};
};

TEST_F(LineWorkerTest, LinesOfOneAndOfTwoRecordingsComeBackByIndexAndTheReaderIsKept) {
    auto out = make_queue<LineMessage>();
    ProcessingBlock block(" A", false, out, counting_factory());
    block.set_job(JobMessage::data_message(job_in({first_}, 0, 0)));
    // 24000 frames of the first recording left, the rest from the second's frame 0.
    block.set_job(JobMessage::data_message(job_in({first_, second_}, 1, 48000)));
    block.set_job(JobMessage::data_message(job_in({second_}, 2, 48000)));
    const auto messages = collect(*out, 3);
    ASSERT_EQ(messages.size(), 3u);
    const double starts[] = {0.0, 1.0, 2.5};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(messages[i].is_data()) << messages[i].error_text();
        EXPECT_EQ(messages[i].data()->index, i);
        const SpectrumLine expected = line_of_signal(starts[i]);
        // Each line shows the carrier steps of its own second (the weakest bin,
        // which the scaling starts from, is a deep null and moves a little).
        ASSERT_EQ(messages[i].data()->line.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k)
            ASSERT_NEAR(messages[i].data()->line[k], expected[k], 2e-3) << i << " " << k;
    }
    // The first recording once, the second once: the third job reuses its reader.
    EXPECT_EQ(opened_.load(), 2);
    block.quit();
    EXPECT_TRUE(block.ended());
}

TEST_F(LineWorkerTest, AFailureBecomesOneMessageNamingTheRecordingAndNoLine) {
    auto out = make_queue<LineMessage>();
    ProcessingBlock block(" B", true, out);
    FileInfo missing = first_;
    missing.path = (dir_ / "missing.wav").string();
    block.set_job(JobMessage::data_message(job_in({missing}, 0, 0)));
    block.set_job(JobMessage::data_message(job_in({first_}, 1, 0)));
    const auto messages = collect(*out, 2);
    ASSERT_EQ(messages.size(), 1u);
    ASSERT_TRUE(messages[0].is_error());
    // Words for the box, not the trace.
    EXPECT_EQ(messages[0].error_text(),
              "The carrier view could not be made from the recording\nmissing.wav\nIt was not found.");
    block.quit();  // returns at once: the worker has ended
    EXPECT_TRUE(out->empty());
}

TEST_F(LineWorkerTest, AShortRecordingWithoutSuccessorFailsTheLine) {
    auto out = make_queue<LineMessage>();
    ProcessingBlock block(" C", false, out);
    block.set_job(JobMessage::data_message(job_in({first_}, 0, 48000)));  // 24000 of 48000 frames left
    const auto messages = collect(*out, 1);
    ASSERT_EQ(messages.size(), 1u);
    ASSERT_TRUE(messages[0].is_error());
    EXPECT_EQ(messages[0].error_text(),
              "The carrier view could not be made from the recording\n" +
                  std::filesystem::path(*first_.path).filename().string() +
                  "\nIt ends before the samples that the data file names:\n"
                  "the recording may have been cut short or replaced.");
}

TEST_F(LineWorkerTest, AnyOtherRequestComesBackAndEndsTheWorker) {
    auto out = make_queue<LineMessage>();
    ProcessingBlock block(" D", false, out);
    block.set_job(JobMessage::error_message("whatever"));
    const auto message = out->get(10s);
    ASSERT_TRUE(message);
    ASSERT_TRUE(message->is_error());
    EXPECT_EQ(message->error_text(), "whatever");
    for (int i = 0; i < 1000 && !block.ended(); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(block.ended());
}

TEST_F(LineWorkerTest, CancelDropsTheWaitingJobsAndStopEndsTheOneUnderWay) {
    auto out = make_queue<LineMessage>();
    {
        ProcessingBlock block(" E", false, out);
        for (std::size_t i = 0; i < 20; ++i) block.set_job(JobMessage::data_message(job_in({first_}, i, 0)));
        block.cancel();
        // The end is sent as a job here, not by quit(): quit drops what comes back
        // while it waits, so a slow line could take the end with it.
        block.set_job(JobMessage::end_message());
        // At most the line under way when cancel came; the end comes back last.
        std::size_t lines = 0;
        std::optional<LineMessage> last;
        while (auto message = out->get(10s)) {
            lines += message->is_data() ? 1 : 0;
            last = std::move(message);
            if (last->is_end()) break;
        }
        EXPECT_LE(lines, 1u);
        ASSERT_TRUE(last);
        EXPECT_TRUE(last->is_end());
        block.quit();
    }
    ProcessingBlock block(" F", false, out);
    for (std::size_t i = 0; i < 20; ++i) block.set_job(JobMessage::data_message(job_in({first_}, i, 0)));
    block.stop();
    for (int i = 0; i < 5000 && !block.ended(); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(block.ended());
    EXPECT_LE(out->size(), 1u);
}

TEST(LineWorkerNames, SixteenLettersThenAgain) {
    EXPECT_EQ(worker_idstring(0), " A");
    EXPECT_EQ(worker_idstring(15), " P");
    EXPECT_EQ(worker_idstring(16), " A");
    EXPECT_EQ(worker_idstring(65536), "AA");
}

}  // namespace
}  // namespace brellix::carrierview
