#pragma once
// Publishing one log to the station-list service MWLIST: one HTTPS POST of a
// form to "/logpost5.php". The form is posted by the one HTTP client, so the call
// blocks; the editor runs it through an MwlistUploader, which in the window runs
// it on a worker while a wait popup holds the window (platform/background_call.h).

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "logbook/log_entry.h"
#include "platform/http_client.h"

namespace brellix {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// omid, email, freq ("999.0"), uid, datetime ("31-01-2000 18:05:00") and, when
// the public details are not empty, details (at most 136 characters).
FormFields mwlist_log_form(const LogEntry& log, const std::string& mwlist_email, const std::string& mwlist_omid);

// The form as the development build's dry run shows it: the e-mail address and
// the location's MWLIST id are masked, they never reach the debug output.
std::string masked_form_text(const FormFields& form);

struct MwlistUploadOptions {
    HttpService service;
    // A development build only writes the form to the debug output.
    bool release_build = true;
};
// The program's service and build.
MwlistUploadOptions program_mwlist_upload_options();

// True when the log was posted and the service answered with a 2xx status (or,
// in a development build, the dry run was written). False, sending nothing, when
// the e-mail address or MWLIST id is empty or the frequency is 2000 kHz or more;
// false when the request failed or the service refused the log.
bool do_upload(const LogEntry& log, const std::string& mwlist_email, const std::string& mwlist_omid,
               const MwlistUploadOptions& options);

// Runs uploads for the editor and reports each outcome on the GUI thread.
class MwlistUploader {
public:
    virtual ~MwlistUploader() = default;
    virtual void upload(LogEntry log, std::string mwlist_email, std::string mwlist_omid,
                        std::function<void(bool uploaded)> done) = 0;
};

// Uploads on the caller's thread and answers at once (tests, tools).
class BlockingMwlistUploader final : public MwlistUploader {
public:
    explicit BlockingMwlistUploader(MwlistUploadOptions options) : options_(std::move(options)) {}
    void upload(LogEntry log, std::string mwlist_email, std::string mwlist_omid,
                std::function<void(bool)> done) override {
        done(do_upload(log, mwlist_email, mwlist_omid, options_));
    }

private:
    MwlistUploadOptions options_;
};

}  // namespace brellix
