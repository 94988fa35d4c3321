#pragma once
// The scale strips around an overview image and around a carrier view: RGB
// images on a (60, 60, 60) background with white ticks and white 12-px labels.
// Each call draws a new image of exactly the size the caller needs and keeps
// nothing. Text is drawn by the given renderer (the program font, or a fake one
// in tests), placed by the top-left corner of its line box.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/utc_time.h"
#include "raster/image.h"
#include "raster/text_renderer.h"

namespace brellix {

inline constexpr Color kScaleBackground{60, 60, 60};

enum class StripSide { top, bottom, left, right };

// The channel rasters of the frequency strips.
enum class FrequencyRaster { f10k, f9k, f5k, f1k, ffm };

// A piece of a strip along the image's edge: `length` pixels from `from` (columns
// of a strip above or below the image, rows of one beside it). The piece's pixels
// are those of the whole strip there, so a window draws only what is in view.
// A negative length reaches to the strip's end; the default is the whole strip.
struct StripPart {
    long long from = 0;
    long long length = -1;
};

// Width of a frequency strip: the channels and ten more, 7 px each per zoom step.
long long scale_tb_width(long long num_channels, int zoom_factor_x);

// Frequency strip above ("top") or below ("bottom") an overview image: every slot
// is a column of 7 px per horizontal zoom step, the strip 10 columns wider than
// the image. Labels with a full-height line at round frequencies, long and short
// ticks towards the image, a red mark behind every bookmarked slot (kHz values).
Image create_scale_tb(FrequencyRaster raster, StripSide side, int height, int zoom_factor_x,
                      long long num_channels, long long khz_first, long long khz_last,
                      std::span<const double> bookmark_list, const TextRenderer& font, StripPart part = {});

// The time span the user marked beside the overview; both bounds inclusive.
struct TimeMarks {
    std::optional<UtcTime> start;
    std::optional<UtcTime> end;
};

// Time strip left or right of an overview image: one strip row per image row
// (entry k of date_list covers rows k * zoom_factor_y ...), ticks at round times
// of day chosen by the row density, labels "H:MM" next to the image, and a red
// 4-px bar along the outer edge beside the marked rows. A row that reaches
// several tick times at once (after a recording gap) gets its tick and label
// once for each, and the grid goes on from there.
Image create_scale_lr(StripSide side, int width, int zoom_factor_y, std::span<const UtcTime> date_list,
                      const TimeMarks& time_marks, const TextRenderer& font, StripPart part = {});

// Carrier-view strips. Above/below: the frequency offset from the channel in Hz,
// `zoom_factor_x` pixel columns per spectrum bin; labels are the offset modulo
// 1000 in three digits.
Image create_carrier_scale_tb(StripSide side, int height, int zoom_factor_x, long long bandwidth_hz,
                              double resolution_hz, const TextRenderer& font, StripPart part = {});
// Width of that strip: the bandwidth's bins, zoom_factor_x columns each.
long long carrier_scale_tb_width(int zoom_factor_x, long long bandwidth_hz, double resolution_hz);
// Tick steps of the offset strip in Hz by the Hz per pixel column; large 0 means
// no large ticks.
struct CarrierTickSteps {
    long long small_tick, large_tick, main_tick;
};
CarrierTickSteps carrier_tick_steps(double effective_resolution);
// Left/right (both sides alike): one strip row per image line, ticks every 1 to
// 240 minutes at least 30 lines apart, labels "HH:MM" with the hour padded by a
// blank.
Image create_carrier_scale_lr(int width, int zoom_factor_y, double resolution_seconds,
                              std::span<const UtcTime> date_list, const TextRenderer& font, StripPart part = {});

// Label texts: "{:d}:{:02d}" and "{:2d}:{:02d}" of a date's hour and minute.
std::string time_label(UtcTime date);
std::string carrier_time_label(UtcTime date);

}  // namespace brellix
