#pragma once
// The window's modal progress popup for its long jobs (loading a file, an import,
// a rebuild of the overview images): a label whose text the job changes and, when
// the job can be cancelled, a "Cancel" button. The job closes it when it ends.

#include <algorithm>
#include <string>

#include "app/window_constants.h"

namespace brellix::app {

class ProgressPopup {
public:
    virtual ~ProgressPopup() = default;
    virtual void set_text(const std::string& text) = 0;
    virtual std::string text() const = 0;
    // Closes the popup; later calls do nothing.
    virtual void close() = 0;
    virtual bool is_open() const = 0;
};

// Pixel size of the popup: a third of the window's width and a sixth of its
// height, but at least three quarters of the minimum width and a quarter of the
// minimum height.
struct ProgressPopupSize {
    int width;
    int height;
};
inline ProgressPopupSize progress_popup_size(int window_width, int window_height) {
    return {static_cast<int>(std::max(window_width / 3.0, minimum_width * 3.0 / 4.0)),
            static_cast<int>(std::max(window_height / 6.0, minimum_height / 4.0))};
}

}  // namespace brellix::app
