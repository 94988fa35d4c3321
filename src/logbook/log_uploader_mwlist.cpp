/*
 * Turns one log into MWLIST's form and posts it, answering only whether that worked. do_upload
 * first turns away what cannot be sent, then builds the form; a development build stops there and
 * writes it, masked, to the debug output.
 */
#include "logbook/log_uploader_mwlist.h"

#include "logbook/log_validation.h"
#include "logbook/text_rules.h"
#include "platform/debug.h"
#include "platform/number_text.h"
#include "platform/service_addresses.h"
#include "platform/version.h"

namespace brellix {

namespace {

// A single digit gets a leading zero: 5 gives "05", while 12 stays "12".
std::string two_digits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// "%d-%m-%Y %H:%M:%S"
std::string mwlist_date_text(UtcTime date) {
    const CivilTime c = civil_from_utc(date);
    std::string year = std::to_string(c.year);
    // The year is padded to four digits, so 987 becomes "0987".
    if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
    return two_digits(static_cast<int>(c.day)) + "-" + two_digits(static_cast<int>(c.month)) + "-" + year + " " +
           two_digits(c.hour) + ":" + two_digits(c.minute) + ":" + two_digits(c.second);
}

}  // namespace

FormFields mwlist_log_form(const LogEntry& log, const std::string& mwlist_email, const std::string& mwlist_omid) {
    FormFields form = {
        {"omid", mwlist_omid},
        {"email", mwlist_email},
        {"freq", fixed_text(log.frequency_khz, 1)},
        {"uid", log.fmlist_id.value_or("")},
        {"datetime", log.date ? mwlist_date_text(*log.date) : std::string()},
    };
    const std::string& details = log.details.text();
    // Validation refuses longer details for a new log with the MWLIST switch on, so the cut
    // matters to callers that come without that check.
    if (!details.empty()) form.emplace_back("details", std::string(first_characters(details, kMwlistDetailsLimit)));
    return form;
}

std::string masked_form_text(const FormFields& form) {
    std::string text;
    for (const auto& [key, value] : form) {
        if (!text.empty()) text += ' ';
        const bool secret = key == "omid" || key == "email";
        // An empty secret stays empty, which shows that it is missing. A filled one gives text
        // such as "omid=*** freq=999.0".
        text += key + "=" + (secret ? std::string(value.empty() ? "" : "***") : value);
    }
    return text;
}

MwlistUploadOptions program_mwlist_upload_options() {
    return MwlistUploadOptions{mwlist_service(), version::is_release()};
}

bool do_upload(const LogEntry& log, const std::string& mwlist_email, const std::string& mwlist_omid,
               const MwlistUploadOptions& options) {
    if (mwlist_email.empty() || mwlist_omid.empty()) return false;
    // 1999.9 kHz passes and 2000 does not. These checks stand before the dry run, so a development
    // build refuses the same logs.
    if (log.frequency_khz >= 2000) return false;
    const FormFields form = mwlist_log_form(log, mwlist_email, mwlist_omid);
    if (!options.release_build) {
        debug_print("dry-run", masked_form_text(form));
        // The dry run counts as uploaded, so the editor goes on as after a real upload.
        return true;
    }
    HttpPostRequest request;
    request.url = options.service.url("/logpost5.php");
    request.headers = {"User-agent: tolvane"};
    request.body = form_encode_fields(form);
    request.connect_timeout = options.service.connect_timeout;
    request.read_timeout = options.service.read_timeout;
    request.total_timeout = options.service.total_timeout;
    // A failed request has no reply to read, so that is tested before the status. A status of 204
    // counts as success, 302 as failure.
    const Outcome<HttpReply> reply = http_post(request);
    // A refusal by the service (an error status) is a failed upload, offered again.
    if (!reply || reply.value().status < 200 || reply.value().status > 299) {
        debug_print("log upload failed");
        return false;
    }
    debug_print("log upload successful");
    return true;
}

}  // namespace brellix
