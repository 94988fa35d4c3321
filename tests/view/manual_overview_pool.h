#pragma once
// An overview job pool that runs nothing by itself: the test finishes or fails
// each job by hand, in any order, on its own thread.

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "view/image_maker.h"

namespace brellix::test {

class ManualOverviewPool final : public OverviewJobPool {
public:
    PoolResultHandle<OverviewJobResult> submit(std::function<OverviewJobResult()> job, WakeUp on_ready) override {
        jobs.push_back({std::move(job), std::make_shared<PoolResult<OverviewJobResult>>(), std::move(on_ready)});
        return jobs.back().result;
    }
    void finish(std::size_t i) {
        jobs[i].result->set_value(jobs[i].job());
        if (jobs[i].on_ready) jobs[i].on_ready();
    }
    void fail(std::size_t i, const char* what) {
        jobs[i].result->set_failure(std::make_exception_ptr(std::runtime_error(what)));
        if (jobs[i].on_ready) jobs[i].on_ready();
    }
    void finish_all() {
        for (std::size_t i = 0; i < jobs.size(); ++i)
            if (!jobs[i].result->ready()) finish(i);
    }

    struct Job {
        std::function<OverviewJobResult()> job;
        PoolResultHandle<OverviewJobResult> result;
        WakeUp on_ready;
    };
    std::vector<Job> jobs;
};

}  // namespace brellix::test
