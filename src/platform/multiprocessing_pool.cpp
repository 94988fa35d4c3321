#include "platform/multiprocessing_pool.h"

#include <algorithm>
#include <chrono>
#include <mutex>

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
                              [jobs = jobs_](std::stop_token stop) {
                                  while (!stop.stop_requested()) {
                                      std::optional<TaskMessage> task = jobs->get(stop);
                                      if (!task || !*task) return;
                                      (*task)->run();
                                  }
                              });
    }
}

RenderPool::~RenderPool() {
    jobs_->clear();
    for (auto& worker : workers_) worker.request_stop();
    const auto deadline = std::chrono::steady_clock::now() + kEndBudget;
    for (auto& worker : workers_) {
        const auto left = std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
        worker.join_for(left);
    }
}

namespace {

// The program's pool. Ended explicitly at the program's end, before statics go;
// what is left then ends with the statics.
std::mutex pool_mutex;
std::unique_ptr<RenderPool> program_pool;

}  // namespace

RenderPool& get_pool() {
    std::lock_guard lock(pool_mutex);
    if (!program_pool) program_pool = std::make_unique<RenderPool>(cpu_count());
    return *program_pool;
}

void end_pool() {
    std::unique_ptr<RenderPool> ending;
    {
        std::lock_guard lock(pool_mutex);
        ending = std::move(program_pool);
    }
}

}  // namespace brellix
