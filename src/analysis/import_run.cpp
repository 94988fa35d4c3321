/*
 * Wraps the engine's Generator as an ImportRun by passing each call straight through, and supplies
 * the factory that creates such runs.
 */
#include "analysis/import_run.h"

#include <utility>

namespace brellix {

namespace {

class EngineImportRun final : public ImportRun {
public:
    EngineImportRun(nlohmann::ordered_json configuration, int max_threads, std::shared_ptr<ImageExporter> exporter)
        : generator_(std::move(configuration), max_threads, std::move(exporter)) {}
    Status start() override { return generator_.start(); }
    Status wait_for_start() override { return generator_.wait_for_start(); }
    PollResult poll_result() override { return generator_.poll_result(); }
    bool is_busy() const override { return generator_.is_busy(); }
    void cancel() override { generator_.cancel(); }

private:
    Generator generator_;
};

}  // namespace

ImportRunFactory engine_import_run_factory(std::shared_ptr<ImageExporter> exporter) {
    // The factory can be called many times, so it keeps its own reference to the exporter and
    // hands a copy to each run. All runs of one factory therefore share a single exporter.
    return [exporter](nlohmann::ordered_json configuration, int max_threads) -> std::unique_ptr<ImportRun> {
        return std::make_unique<EngineImportRun>(std::move(configuration), max_threads, exporter);
    };
}

}  // namespace brellix
