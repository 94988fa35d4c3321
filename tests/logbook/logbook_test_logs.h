#pragma once
// Logs and stores for the logbook tests.

#include <filesystem>
#include <memory>
#include <string>

#include "logbook/logbook_container.h"
#include "support/temp_dir.h"

namespace brellix::test {

inline LogEntryPtr make_log(double khz, UtcTime date, const std::string& station = "Station",
                            const std::string& country = "D") {
    auto log = std::make_shared<LogEntry>();
    log->date = date;
    log->set_frequency_khz(khz);
    log->station = station;
    log->itu_country = country;
    log->language = "";
    log->qth = "Home";
    return log;
}

// A row text as it reads, without the directional isolates around its columns.
inline std::string without_isolates(std::string text) {
    for (const char* mark : {"\u2068", "\u2069"})
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) text.erase(at, 3);
    return text;
}

// A store in a folder of its own.
struct TestLogbook {
    TempDir folder;
    LogbookContainer store{folder / "logbook.json", folder / "logbook_backup.json"};

    LogEntryPtr add(LogEntryPtr log) {
        (void)store.add_log_entry(log);
        return log;
    }
    LogbookAccess access() { return LogbookAccess{true, "", &store}; }
};

}  // namespace brellix::test
