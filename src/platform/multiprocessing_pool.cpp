#include "platform/multiprocessing_pool.h"

#include <algorithm>
#include <chrono>

#include "platform/number_text.h"

namespace brellix {

namespace {

// How long the pool's end waits for jobs still running before it leaves them.
constexpr auto kEndBudget = std::chrono::seconds(2);

}  // namespace

std::size_t pool_size_for(unsigned cpu_count) { return std::clamp<std::size_t>(cpu_count, 1, 2); }

RenderPool::RenderPool(unsigned cpu_count) : jobs_(make_queue<TaskMessage>()) {
    const std::size_t count = pool_size_for(cpu_count);
    workers_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        workers_.emplace_back("rendering_pool_" + integer_text(static_cast<std::int64_t>(i + 1)),
                              [jobs = jobs_] {
                                  for (;;) {
                                      TaskMessage task = jobs->get();
                                      if (!task) return;
                                      task->run();
                                  }
                              });
    }
}

RenderPool::~RenderPool() {
    while (jobs_->try_get()) {
    }
    for (std::size_t i = 0; i < workers_.size(); ++i) jobs_->put(nullptr);
    const auto deadline = std::chrono::steady_clock::now() + kEndBudget;
    for (auto& worker : workers_) {
        const auto left = std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
        worker.join_for(left);
    }
}

RenderPool& get_pool() {
    static RenderPool pool(cpu_count());
    return pool;
}

}  // namespace brellix
