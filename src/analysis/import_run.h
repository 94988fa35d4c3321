#pragma once
// One import as a window drives it (the main window's import flow, the batch
// window's task loop): the engine's Generator in the program, a fake in tests.

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "analysis/import_generator.h"
#include "platform/outcome.h"

namespace brellix {

class ImportRun {
public:
    virtual ~ImportRun() = default;
    // Returns at once; a refusal of the checks comes from the poll (or from
    // wait_for_start).
    virtual Status start() = 0;
    // Waits until the recordings are checked and planned: their refusal, or
    // success. Never on a thread that must not wait.
    virtual Status wait_for_start() = 0;
    virtual PollResult poll_result() = 0;
    virtual bool is_busy() const = 0;
    virtual void cancel() = 0;
};

using ImportRunFactory =
    std::function<std::unique_ptr<ImportRun>(nlohmann::ordered_json configuration, int max_threads)>;

// Imports through the engine, with the report images drawn by `exporter`.
ImportRunFactory engine_import_run_factory(std::shared_ptr<ImageExporter> exporter);

}  // namespace brellix
