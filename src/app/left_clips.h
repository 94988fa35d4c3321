#pragma once
// Clips that a kill cut short. The output stage records a clip into a hidden
// temporary file of the clip folder, which takes the clip's name only once the
// clip is closed; a crash, the OOM killer or a power cut leaves that file behind,
// and it is then the only copy of what the user listened to. Tidying the folder
// gives each such file of a program that is gone a visible name beside the
// clip's own, "0531kHz__20240131_210509-recovered.wav" (never over a file there:
// "-recovered-2", ...), after making the lengths in its WAV header match what was
// written; what is not a WAV file keeps its bytes as they are. What other writers
// left there (half-written copies of files kept whole) is removed.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brellix::app {

struct LeftClips {
    // The clips given a name, as full paths.
    std::vector<std::string> named;
    // A clip that could take no name (a folder that allows no change) stays hidden.
    struct Unnamed {
        std::string hidden_path;
        std::string cause;
    };
    std::vector<Unnamed> unnamed;

    bool empty() const { return named.empty() && unnamed.empty(); }
};

// Tidies `folder` as above. Blocks for as long as the folder's file system takes
// (a share that hangs holds it): for a worker.
LeftClips recover_left_clips(const std::string& folder);

// The title and text of the box that tells what was kept where; none when
// nothing was found.
std::optional<std::pair<std::string, std::string>> left_clips_box(const LeftClips& clips);

}  // namespace brellix::app
