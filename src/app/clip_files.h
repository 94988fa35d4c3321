#pragma once
// The files of recorded clips: their names, the name proposal of the save
// question, and the conversion of a recorded 24-bit WAV clip to FLAC (16-bit) or
// MP3 (variable bit rate) with libsndfile.

#include <optional>
#include <string>
#include <string_view>

#include "platform/outcome.h"
#include "platform/utc_time.h"

namespace brellix::app {

// "0999kHz__20240131_210509.wav": the frequency in whole kHz with at least four
// digits, two underscores, the compact date.
std::string clip_file_name(double frequency_khz, UtcTime date);

// The proposal of the save question: the clip's file name without ".wav".
std::string clip_name_proposal(const std::string& clip_path);
// Where the text cursor stands in the proposal: between the two underscores.
int clip_name_cursor_column(const std::string& proposal);

// ".mp3", ".flac" or ".wav" for the preference `recording_file_format`.
std::string clip_extension(std::string_view recording_file_format);

// True when this machine's libsndfile can write MPEG layer III.
bool mp3_supported();

// Writes the WAV clip at `wav_path` as `format` ("FLAC" or "MP3") to `new_path`,
// at the clip's rate and channel count. The new file takes its name only while
// nothing has it: a file (or symbolic link) of that name makes it fail and stays
// untouched. A failure leaves no half-written file; where it is that the new file
// could take no name, `naming_error` (when given) gets the errno value that says
// why, as rename_without_replacing gives it (EEXIST, EINVAL, ENAMETOOLONG, ...).
Status convert_clip(const std::string& wav_path, const std::string& new_path, std::string_view format,
                    int* naming_error = nullptr);

}  // namespace brellix::app
