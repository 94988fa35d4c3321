#include "logbook/log_row_text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "logbook/text_rules.h"
#include "platform/number_text.h"

namespace brellix {

namespace {

std::string two_digits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// The frequency cut to its whole part.
std::string whole_khz_text(double khz) {
    const double whole = std::trunc(khz);
    if (std::abs(whole) < 9.0e15) return integer_text(static_cast<std::int64_t>(whole));
    return fixed_text(whole, 0);
}

}  // namespace

std::string log_date_text(UtcTime date) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const CivilTime c = civil_from_utc(date);
    std::string year = std::to_string(c.year);
    if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
    return year + "-" + kMonths[c.month - 1] + "-" + two_digits(static_cast<int>(c.day)) + " " + two_digits(c.hour) +
           ":" + two_digits(c.minute);
}

std::string log_frequency_column(const LogEntry& log) {
    const std::string& exact = log.frequency_khz_exact.text();
    const std::size_t point = exact.find('.');
    if (point != std::string::npos) {
        const std::size_t second_point = exact.find('.', point + 1);
        const std::string_view fraction =
            std::string_view(exact).substr(point + 1, second_point == std::string::npos ? std::string::npos
                                                                                         : second_point - point - 1);
        return right_aligned(std::string_view(exact).substr(0, point), 6) + "." + left_aligned(fraction, 4);
    }
    return right_aligned(whole_khz_text(log.frequency_khz), 6) + "     ";
}

std::string log_sinpo_column(const LogEntry& log) {
    return log.sinpo == LogEntry::no_sinpo ? std::string(5, ' ') : log.sinpo.text();
}

std::string log_details_column(const LogEntry& log) {
    const std::string& details = log.details.text();
    const std::string& details2 = log.details2.text();
    std::string text = !details.empty() && !details2.empty() ? details + " - " + details2 : details + details2;

    std::string extra = !log.language.text().empty() ? log.language.text() : log.lang_iso639_2.text();
    const auto append = [&extra](const std::string& part) {
        if (!extra.empty()) extra += ", ";
        extra += part;
    };
    if (!log.signal.text().empty()) append(log.signal.text());
    if (!log.snr.text().empty()) append(log.snr.text() + "dB");
    if (!extra.empty()) {
        if (!text.empty()) text += ", ";
        text += extra;
    }
    return text;
}

std::string logbook_panel_row_text(const LogEntry& log, std::size_t station_width) {
    return logbook_panel_row_parts(log, station_width).text();
}

namespace {

// The text between the directional isolates FSI and PDI, or as it is.
std::string column_text(std::string_view text, bool isolate) {
    return isolate ? "\u2068" + std::string(text) + "\u2069" : std::string(text);
}

// A left-aligned column: its padding stays after the isolates, at the column's
// right end, whichever way its text reads.
std::string left_aligned_column(std::string_view text, std::size_t width, bool isolate) {
    const std::size_t length = character_count(text);
    return column_text(text, isolate) + std::string(length < width ? width - length : 0, ' ');
}

// The texts of a log's columns, before they are padded and joined.
struct LogColumns {
    std::string frequency, country, station, date, sinpo, details;
    bool isolated = false;

    explicit LogColumns(const LogEntry& log)
        : frequency(log_frequency_column(log)),
          country(log.itu_country.text()),
          station(log.station.text()),
          date(log.date ? log_date_text(*log.date) : std::string(17, ' ')),
          sinpo(log_sinpo_column(log)),
          details(log_details_column(log)) {
        for (const std::string* text : {&frequency, &country, &station, &sinpo, &details})
            isolated = isolated || has_right_to_left_text(*text);
    }
    std::string in_column(const std::string& text) const { return column_text(text, isolated); }
};

}  // namespace

LogbookPanelRowParts logbook_panel_row_parts(const LogEntry& log, std::size_t station_width) {
    const LogColumns columns(log);
    LogbookPanelRowParts row;
    row.head = columns.in_column(columns.frequency) + "  " + left_aligned_column(columns.country, 3, columns.isolated) +
               "  ";
    row.station = columns.station;
    row.station_width = station_width;
    row.isolated = columns.isolated;
    row.date = "  " + columns.date;
    row.rest = "  " + columns.in_column(columns.sinpo) + "  " + columns.in_column(columns.details);
    return row;
}

std::string LogbookPanelRowParts::text() const {
    return head + left_aligned_column(station, station_width, isolated) + date + rest;
}

std::string panel_station_column(std::string_view station, std::size_t width, bool isolate) {
    if (character_count(station) <= width) return left_aligned_column(station, width, isolate);
    if (width == 0) return {};
    return column_text(std::string(first_characters(station, width - 1)) + "\u2026", isolate);
}

namespace {

// The largest k in [lo, hi] for which `fits` holds, where it holds up to some k
// and not after it; nothing when it does not hold at lo. The first probes lie at
// `guess` and beside it, so a right guess costs two.
template <typename Fits>
std::optional<std::size_t> last_fitting(std::size_t lo, std::size_t hi, std::size_t guess, const Fits& fits) {
    std::optional<std::size_t> last;
    // Every k below `from` fits, and none above `to`; the answer lies in between.
    std::ptrdiff_t from = static_cast<std::ptrdiff_t>(lo);
    std::ptrdiff_t to = static_cast<std::ptrdiff_t>(hi);
    const auto probe = [&](std::ptrdiff_t k) {
        if (fits(static_cast<std::size_t>(k))) {
            last = static_cast<std::size_t>(k);
            from = k + 1;
        } else {
            to = k - 1;
        }
    };
    const auto first = std::clamp(static_cast<std::ptrdiff_t>(guess), from, to);
    probe(first);
    const std::ptrdiff_t beside = last ? first + 1 : first - 1;
    if (from <= beside && beside <= to) probe(beside);
    while (from <= to) probe(from + (to - from) / 2);
    return last;
}

}  // namespace

std::string fitted_panel_row_text(const LogbookPanelRowParts& row, double room,
                                  const std::function<double(std::string_view)>& width_of) {
    return PanelRowFitting(width_of).fitted(row, room);
}

PanelRowFitting::PanelRowFitting(std::function<double(std::string_view)> width_of)
    : width_of_(std::move(width_of)), blank_(width_of_(" ")), ellipsis_(width_of_("\u2026")) {}

// The width of a station column falls as it narrows, by a blank while it is
// padded and by a character while it is cut; only the step from the whole name to
// the cut one may widen it (an ellipsis wider than the two characters it takes the
// place of). So each of the two stretches is searched, the padded one first, and
// the first column from the widest down that lets the date stay is the one that
// narrowing it a character at a time would reach. Widths add up: a column's width
// follows from a few parts, never from the whole row measured again.
std::string PanelRowFitting::fitted(const LogbookPanelRowParts& row, double room) const {
    const std::size_t widest = row.station_width;
    const std::size_t narrowest = std::min(widest, kNarrowestStationColumn);
    const auto with_column = [&](std::size_t width) {
        return row.head + panel_station_column(row.station, width, row.isolated) + row.date + row.rest;
    };
    if (widest == narrowest) return with_column(widest);

    // The whole row, or the date beside the ellipsis with which the list cuts the
    // rest: the rest counts only while it is narrower than the ellipsis, which its
    // first characters tell when they are as wide already.
    double beside_date = std::min(width_of_(first_characters(row.rest, 2)), ellipsis_);
    if (beside_date < ellipsis_) beside_date = std::min(width_of_(row.rest), ellipsis_);
    const double column_room = room - width_of_(row.head + row.date) - beside_date;
    // Characters of a blank's width that `space` holds.
    const auto cells = [this](double space) {
        return blank_ > 0 && space > 0 ? static_cast<std::size_t>(std::min(space / blank_, 1e9)) : std::size_t{0};
    };

    const std::size_t length = character_count(row.station);
    if (length <= widest) {
        const std::size_t lo = std::max(length, narrowest);
        const double name = width_of_(row.station);
        const auto padded_fits = [&](std::size_t width) {
            return name + static_cast<double>(width - length) * blank_ <= column_room;
        };
        if (const auto width = last_fitting(lo, widest, length + cells(column_room - name), padded_fits))
            return with_column(*width);
    }
    // Cut: the first `kept` characters and the ellipsis.
    if (length > narrowest) {
        const std::size_t cut_widest = std::min(length - 1, widest);
        const auto cut_fits = [&](std::size_t kept) {
            return width_of_(first_characters(row.station, kept)) + ellipsis_ <= column_room;
        };
        if (const auto kept = last_fitting(narrowest - 1, cut_widest - 1, cells(column_room - ellipsis_), cut_fits))
            return with_column(*kept + 1);
    }
    return with_column(narrowest);
}

std::string logbook_search_row_text(const LogEntry& log) {
    const LogColumns c(log);
    return c.date + " " + c.in_column(c.frequency) + " " + left_aligned_column(c.country, 3, c.isolated) + " " +
           c.in_column(c.sinpo) + " " + c.in_column(c.station) + " - " + c.in_column(c.details);
}

}  // namespace brellix
