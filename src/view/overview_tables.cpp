/*
 * Produces the value rows for each vertical zoom level, either on demand through LevelRows or as
 * whole tables. LevelRows works from a single ratio: below level 8 it merges group_ analysis rows
 * into one by their maximum, above it repeats one row copies_ times, and the other factor stays 1.
 * The table functions reach the same levels by repeated halving or doubling.
 */
#include "view/overview_tables.h"

#include <algorithm>
#include <cmath>

namespace brellix {

namespace {
constexpr std::size_t kDoubleBelowRows = 300;
constexpr int kFinestLevel = 8;
constexpr int kHighestLevel = 32;
}  // namespace

std::vector<int> hires_zoom_levels(std::size_t rows) {
    std::vector<int> levels = {8, 4, 2, 1};
    // 100 rows add level 16, then 200 add level 32; 200 rows at the start add only level 16. With
    // no rows the count stays 0, and the level limit ends the loop.
    for (std::size_t current = rows; current < kDoubleBelowRows && levels.front() * 2 <= kHighestLevel; current *= 2)
        levels.insert(levels.begin(), levels.front() * 2);
    return levels;
}

Microseconds half_of(Microseconds step) {
    return Microseconds(static_cast<long long>(std::nearbyint(static_cast<double>(step.count()) / 2.0)));
}

// Keeps a reference to the analysis rows, which must therefore outlive this object. Level 2 gives
// groups of 4, level 32 gives 4 copies.
LevelRows::LevelRows(const std::vector<AnalysisData>& rows, std::size_t num_channels, ValueScale scale, int zoom_y,
                     CopyDates copies)
    : rows_(rows), channels_(num_channels), scale_(scale) {
    if (zoom_y <= kFinestLevel)
        group_ = static_cast<std::size_t>(kFinestLevel / std::max(1, zoom_y));
    else
        copies_ = static_cast<std::size_t>(zoom_y / kFinestLevel);
    // One row gives no step to halve: its copies keep its date.
    if (copies == CopyDates::half_step_later && rows_.size() >= 2) {
        // The step between the first two rows stands for the whole analysis, even where later rows
        // are spaced differently.
        half_step_ = half_of(rows_[1].date - rows_[0].date);
        quarter_step_ = half_of(half_step_);
    }
}

// Dividing first drops an incomplete last group: 19 rows at level 2 give 4 value rows, as halving
// 19 to 9 to 4 does.
std::size_t LevelRows::size() const { return rows_.size() / group_ * copies_; }

void LevelRows::scaled(std::size_t analysis_row, std::vector<double>& data, bool keep_maximum) const {
    const auto& r = rows_[analysis_row];
    // A row shorter than the channel list (a damaged file) reads as 0 beyond its end.
    const std::size_t n = std::min({channels_, r.signal.size(), r.noise.size()});
    // This branch needs data already filled by a call without keep_maximum. Channels beyond n stay
    // untouched, which equals a maximum with 0 because scaled values are never negative.
    if (keep_maximum) {
        for (std::size_t i = 0; i < n; ++i)
            data[i] = std::max(data[i], scale_(static_cast<double>(r.signal[i]) - static_cast<double>(r.noise[i])));
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        data[i] = scale_(static_cast<double>(r.signal[i]) - static_cast<double>(r.noise[i]));
    std::fill(data.begin() + static_cast<std::ptrdiff_t>(n), data.end(), 0.0);
}

bool LevelRows::starts_block(std::size_t k) const {
    // Only the first copy of a row may start a block, otherwise the gap band would be repeated for
    // each copy.
    if (copies_ > 1) return k % copies_ == 0 && rows_[k / copies_].new_block;
    for (std::size_t r = k * group_; r < (k + 1) * group_; ++r)
        if (rows_[r].new_block) return true;
    return false;
}

void LevelRows::row(std::size_t k, std::vector<double>& data, UtcTime& date, bool& new_block) const {
    data.resize(channels_);
    if (copies_ > 1) {
        const std::size_t r = k / copies_;
        const std::size_t copy = k % copies_;
        scaled(r, data, false);
        new_block = copy == 0 && rows_[r].new_block;
        // Level 16: the row, then half a step later. Level 32 doubles that again
        // with a quarter step: +0, +1/4, +1/2, +3/4.
        const Microseconds offsets2[] = {Microseconds(0), half_step_};
        const Microseconds offsets4[] = {Microseconds(0), quarter_step_, half_step_, half_step_ + quarter_step_};
        date = rows_[r].date + (copies_ == 2 ? offsets2[copy] : offsets4[copy]);
        return;
    }
    const std::size_t first = k * group_;
    // The first row of the group overwrites whatever data held from an earlier call; the others
    // only raise it, so 10 and 40 merge to 40.
    for (std::size_t r = first; r < first + group_; ++r) scaled(r, data, r != first);
    date = rows_[first].date;
    new_block = starts_block(k);
}

void TableRows::row(std::size_t k, std::vector<double>& data, UtcTime& date, bool& new_block) const {
    const ValueRow& r = table_[k];
    data = r.data;
    date = r.date;
    new_block = r.new_block;
}

ValueTable make_value_table(const ValueRowSource& rows) {
    ValueTable table(rows.size());
    for (std::size_t k = 0; k < table.size(); ++k) rows.row(k, table[k].data, table[k].date, table[k].new_block);
    return table;
}

ValueTable make_half_res_table(const ValueTable& table_in) {
    ValueTable table;
    table.reserve(table_in.size() / 2);
    // Comparing k + 1 with the size avoids subtracting from an unsigned zero on an empty table. Of
    // 5 rows, the last is dropped.
    for (std::size_t k = 0; k + 1 < table_in.size(); k += 2) {
        const ValueRow& a = table_in[k];
        const ValueRow& b = table_in[k + 1];
        ValueRow merged{a.date, a.data, a.new_block || b.new_block};
        for (std::size_t i = 0; i < merged.data.size() && i < b.data.size(); ++i)
            merged.data[i] = std::max(merged.data[i], b.data[i]);
        table.push_back(std::move(merged));
    }
    return table;
}

ValueTable make_double_res_table(const ValueTable& table_in, CopyDates copies) {
    Microseconds half(0);
    // On a second doubling the first two rows are already half a step apart, so this yields the
    // quarter step: 10 s becomes 5 s, then 2.5 s.
    if (copies == CopyDates::half_step_later && table_in.size() >= 2) half = half_of(table_in[1].date - table_in[0].date);
    ValueTable table;
    table.reserve(table_in.size() * 2);
    for (const ValueRow& r : table_in) {
        table.push_back(r);
        table.push_back(ValueRow{r.date + half, r.data, false});
    }
    return table;
}

}  // namespace brellix
