#pragma once
// Fixed values of the main window: what the image area shows, the pixel sizes of
// the scale strips and the window's minimum size.

namespace brellix::app {

// What the image area shows; the numbers are the stored values.
enum class OverviewMode { CHANNELS_ALL = 1, CHANNELS_ONE = 2 };

// Left and right time scales, and the corner spacers beside the top and bottom
// scales, in pixels.
inline constexpr int scale_width_lr = 50;
// Top and bottom frequency scales, in pixels.
inline constexpr int scale_height_tb = 30;
// Minimum window size (dp, raw pixels on macOS); also the base of popup widths.
inline constexpr int minimum_width = 1024;
inline constexpr int minimum_height = 728;
// Zoom at which a carrier view's images are fetched and its offsets converted.
inline constexpr int carrier_view_base_frequency_zoom = 2;

}  // namespace brellix::app
