#pragma once
// The application's font at the display density. Widgets that set no text size
// of their own (buttons, labels, message texts, menus, tool tips) take the
// application's font, so it must grow with the dp sizes of their boxes.

#include <QFont>

namespace brellix {

// Sets the application's font to the platform's own font with its size times
// the display density. Call once the application exists and the density is set.
void use_density_application_font();

// The platform's own font at density 1, for a widget whose size is given in
// pixels at every density (the carrier-view time fields): its texts must fit
// that box.
QFont pixel_sized_font();

}  // namespace brellix
