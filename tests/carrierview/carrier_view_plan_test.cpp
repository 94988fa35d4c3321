/*
 * Builds small recording lists by hand and checks which spectrum line jobs the planner makes from
 * them: their dates, frame offsets, files and frequencies. data_set, request and context supply
 * the inputs, and plan joins them with line sizes computed from the same rate as the recordings,
 * so offsets can be checked as plain frame counts. Files and compensation offsets come from
 * callbacks, so no recording has to exist on disk. The last test covers how jobs are spread over
 * worker threads.
 */
#include "carrierview/carrier_view_plan.h"

#include <gtest/gtest.h>

#include <set>

#include "carrierview/carrier_view_generator.h"

namespace brellix::carrierview {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

// One frame lasts 125 microseconds at this rate, and a line of 1 Hz resolution reads 8000 frames.
// The offsets written out in the tests rest on both numbers.
constexpr double kRate = 8000;

// Recordings a.wav, b.wav ... of the given lengths (seconds) starting at the
// given minutes after 18:00, then the end entry.
DataContainer data_set(const std::vector<std::pair<int, double>>& recordings) {
    DataContainer data;
    data.sampling_rate_hz = kRate;
    data.center_frequency_hz = 1'000'000;
    char name = 'a';
    UtcTime end{};
    for (const auto& [minute, length] : recordings) {
        const UtcTime start = utc_time(2024, 1, 15, 18, minute, 0);
        data.append_file(std::string(1, name++) + ".wav", start, static_cast<std::int64_t>(length * kRate), "WAV");
        data.file_list.back().path = "/rec/" + *data.file_list.back().name;
        end = start + Microseconds(static_cast<long long>(length * 1e6));
    }
    // The closing entry has no name and no frames; it carries the end of the last recording, its
    // start plus its length. With an empty list it would get the default time.
    data.append_file(std::nullopt, end, 0);
    return data;
}

CarrierViewRequest request(int begin_minute, int end_minute, double step = 60) {
    CarrierViewRequest r;
    r.frequency_khz = 1005;
    r.parameters = {1, step, 400, 4};
    r.time_range = {utc_time(2024, 1, 15, 18, begin_minute), utc_time(2024, 1, 15, 18, end_minute)};
    return r;
}

// The step at exactly 18:01 is the one with a compensation offset, which shows that the planner
// asks per date. The set is copied into the callback because the argument is gone once the
// function returns.
PlanContext context(std::set<std::string> missing = {}) {
    return {[](double, UtcTime date) { return date == utc_time(2024, 1, 15, 18, 1) ? 0.5 : 0.0; },
            [missing](const std::string& path) { return !missing.contains(path); }};
}

std::vector<CarrierViewJob> plan(const DataContainer& data, const CarrierViewRequest& r, const PlanContext& c) {
    return plan_jobs(data, r, line_sizes(kRate, r.parameters.bandwidth_hz, r.parameters.resolution_hz), c);
}

// Decimation is rate over bandwidth, 2,000,000 / 400 = 5000; output is bandwidth over resolution,
// 400 / 1; input is rate over resolution, so 2,000,000 / 0.05 = 40,000,000.
TEST(CarrierViewPlan, SizesFollowRateBandwidthAndResolution) {
    const LineSizes sizes = line_sizes(2'000'000, 400, 1);
    EXPECT_EQ(sizes.sample_up, 1);
    EXPECT_EQ(sizes.sample_down, 5000);
    EXPECT_EQ(sizes.output_length, 400);
    EXPECT_EQ(sizes.sample_num_input, 2'000'000);
    EXPECT_EQ(line_sizes(2'000'000, 800, 0.05).sample_num_input, 40'000'000);
}

TEST(CarrierViewPlan, OneJobPerStepBeforeTheEnd) {
    const DataContainer data = data_set({{0, 600}});
    const auto jobs = plan(data, request(0, 3), context());
    ASSERT_EQ(jobs.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(jobs[i].index, i);
        EXPECT_EQ(jobs[i].date, utc_time(2024, 1, 15, 18, static_cast<int>(i)));
        EXPECT_EQ(jobs[i].file1_frame_offset, static_cast<std::int64_t>(i) * 60 * 8000);
        EXPECT_EQ(jobs[i].file_list, std::vector<std::string>{"/rec/a.wav"});
        EXPECT_EQ(jobs[i].sample_num_input, 8000);
        EXPECT_EQ(jobs[i].file_format, "WAV");
    }
    // Centre minus channel minus the compensation offset of the step's date.
    EXPECT_DOUBLE_EQ(jobs[0].frequency_hz, -5000.0);
    EXPECT_DOUBLE_EQ(jobs[1].frequency_hz, -5000.5);
}

TEST(CarrierViewPlan, AMissingRecordingLeavesItsStepsOut) {
    const DataContainer data = data_set({{0, 60}, {1, 60}, {2, 60}});
    const auto jobs = plan(data, request(0, 3), context({"/rec/b.wav"}));
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].date, utc_time(2024, 1, 15, 18, 0));
    EXPECT_EQ(jobs[1].date, utc_time(2024, 1, 15, 18, 2));
    // The index counts jobs, not time steps: 18:02 is the third step but gets 1, leaving no hole.
    EXPECT_EQ(jobs[1].index, 1u);
}

TEST(CarrierViewPlan, GapsAndRecordingEnds) {
    // a: 18:00-18:00:30, gap, b: 18:01-18:02 (60 s), c: 18:02-18:03 (60 s).
    const DataContainer data = data_set({{0, 30}, {1, 60}, {2, 60}});
    {
        // 18:00:30 lies in the gap: the next recording from its first frame, grid date kept.
        CarrierViewRequest r = request(0, 1, 30);
        r.time_range.begin += seconds(30);
        const auto jobs = plan(data, r, context());
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].date, utc_time(2024, 1, 15, 18, 0, 30));
        EXPECT_EQ(jobs[0].file_list, std::vector<std::string>{"/rec/b.wav"});
        EXPECT_EQ(jobs[0].file1_frame_offset, 0);
        // ... but not when that recording is missing.
        EXPECT_TRUE(plan(data, r, context({"/rec/b.wav"})).empty());
    }
    {
        // A line starting 1000 frames before the end of b reads on in c.
        CarrierViewRequest r = request(1, 2);
        // Starts at 18:01:59.875, so 1000 of the 8000 frames come from b and the other 7000 from
        // c.
        r.time_range.begin += Microseconds(60'000'000 - 1000 * 125);
        const auto jobs = plan(data, r, context());
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].file_list, (std::vector<std::string>{"/rec/b.wav", "/rec/c.wav"}));
        EXPECT_EQ(jobs[0].file1_frame_offset, 60 * 8000 - 1000);
        // With c missing, the plan ends there.
        EXPECT_TRUE(plan(data, r, context({"/rec/c.wav"})).empty());
    }
    {
        // Steps whose frames run past the end of the last recording give no job.
        const auto jobs = plan(data, request(2, 3, 0.5), context());
        // Half-second steps advance 4000 frames. The last line that fits starts at 480000 - 8000 =
        // 472000, or 59 s, giving 118 + 1 jobs; the step at 59.5 s would need frames up to 484000.
        ASSERT_FALSE(jobs.empty());
        EXPECT_LE(jobs.back().file1_frame_offset + 8000, 60 * 8000);
        EXPECT_EQ(jobs.size(), 119u);  // 18:02:00 ... 18:02:59
    }
}

TEST(CarrierViewPlan, AFollowingRecordingTooShortEndsThePlan) {
    const DataContainer data = data_set({{0, 60}, {1, 0.05}});
    CarrierViewRequest r = request(0, 1, 30);
    r.time_range.begin += Microseconds(59'500'000);  // 4000 frames into b, which has 400
    EXPECT_TRUE(plan(data, r, context()).empty());
    r.time_range.begin -= Microseconds(500'000);  // ends exactly with a
    EXPECT_EQ(plan(data, r, context()).size(), 1u);
}

TEST(CarrierViewPlan, EndNotAfterBeginPlansNothing) {
    const DataContainer data = data_set({{0, 600}});
    EXPECT_TRUE(plan(data, request(3, 3), context()).empty());
    EXPECT_TRUE(plan(data, request(4, 3), context()).empty());
    EXPECT_EQ(time_step_count(request(0, 3).time_range, 60), 3);
    // 180 s / 70 s is 2.57 and counts as 3, since steps at 0, 70 and 140 s begin before the end.
    EXPECT_EQ(time_step_count(request(0, 3).time_range, 70), 3);
    EXPECT_EQ(time_step_count(request(3, 0).time_range, 60), 0);
}

TEST(CarrierViewWorkers, CountAndDealing) {
    struct Case {
        unsigned cpus;
        int max_threads;
        std::size_t foreground, background;
    };
    // A max_threads of 0 sets no cap. In the background up to 3 threads stay as they are, 4 to 8
    // give up 2, and from 9 on 6. The cap applies first: 16 CPUs capped at 12 leave 12 - 6 = 6,
    // not 10.
    const Case cases[] = {{1, 0, 1, 1},  {3, 0, 3, 3},   {4, 0, 4, 2},    {5, 0, 5, 3},    {8, 0, 8, 6},
                          {9, 0, 9, 3},  {10, 0, 10, 4}, {12, 0, 12, 6},  {16, 0, 16, 10}, {24, 0, 24, 18},
                          {16, 2, 2, 2}, {16, 12, 12, 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(generation_worker_count(c.cpus, c.max_threads, false), c.foreground) << c.cpus << " " << c.max_threads;
        EXPECT_EQ(generation_worker_count(c.cpus, c.max_threads, true), c.background) << c.cpus << " " << c.max_threads;
    }
    std::vector<std::size_t> dealt(4, 0);
    std::size_t previous = 0;
    for (std::size_t n = 0; n < 10; ++n) {
        // The expected split matches n * 4 / 10 rounded down: jobs 0-2 go to worker 0, 3-4 to 1,
        // 5-7 to 2 and 8-9 to 3.
        const std::size_t worker = worker_of_job(n, 10, 4);
        EXPECT_GE(worker, previous);  // contiguous runs
        previous = worker;
        ++dealt[worker];
    }
    EXPECT_EQ(dealt, (std::vector<std::size_t>{3, 2, 3, 2}));
}

}  // namespace
}  // namespace brellix::carrierview
