#pragma once
// Value tables of the high-resolution overview images: one value row per pixel
// row of the image at a vertical zoom level. Level 8 has one row per analysis
// row; each level below halves the one above (pairs merged by their maximum, an
// odd last row dropped); short analyses (under 300 rows) get level 16, and under
// 150 rows level 32, by doubling every row.
//
// Jobs compute the rows of their own level straight from the analysis rows
// (LevelRows), so nothing but the image is made per job; the table functions
// build the same rows as whole tables.

#include <cstddef>
#include <vector>

#include "model/data_container.h"
#include "view/overview_colors.h"

namespace brellix {

struct ValueRow {
    UtcTime date{};
    std::vector<double> data;  // 0..511 per channel, with fractions
    bool new_block = false;
};
using ValueTable = std::vector<ValueRow>;

// The vertical zoom levels of a build of `rows` analysis rows, in job order:
// [32, 16,] 8, 4, 2, 1.
std::vector<int> hires_zoom_levels(std::size_t rows);

// How the rows a doubling adds are dated: half a step after the row they copy
// (the 10 and 9 kHz analyses) or at the row's own date.
enum class CopyDates { half_step_later, same };

// Rows of one level as a source the drawing reads row by row.
class ValueRowSource {
public:
    virtual ~ValueRowSource() = default;
    virtual std::size_t size() const = 0;
    // Row k: its values into `data` (resized to the channel count), its date and flag.
    virtual void row(std::size_t k, std::vector<double>& data, UtcTime& date, bool& new_block) const = 0;
    // The flag of row k alone, without computing its values.
    virtual bool starts_block(std::size_t k) const = 0;
};

// The rows of one level computed from the analysis rows on demand.
class LevelRows final : public ValueRowSource {
public:
    LevelRows(const std::vector<AnalysisData>& rows, std::size_t num_channels, ValueScale scale, int zoom_y,
              CopyDates copies);
    std::size_t size() const override;
    void row(std::size_t k, std::vector<double>& data, UtcTime& date, bool& new_block) const override;
    bool starts_block(std::size_t k) const override;

private:
    // The scaled values of an analysis row, or their maximum with what `data` holds.
    void scaled(std::size_t analysis_row, std::vector<double>& data, bool keep_maximum) const;

    const std::vector<AnalysisData>& rows_;
    std::size_t channels_;
    ValueScale scale_;
    std::size_t group_ = 1;   // analysis rows per value row (levels 8 and below)
    std::size_t copies_ = 1;  // value rows per analysis row (levels 16 and 32)
    Microseconds half_step_{0};
    Microseconds quarter_step_{0};
};

// A whole table as a row source.
class TableRows final : public ValueRowSource {
public:
    explicit TableRows(const ValueTable& table) : table_(table) {}
    std::size_t size() const override { return table_.size(); }
    void row(std::size_t k, std::vector<double>& data, UtcTime& date, bool& new_block) const override;
    bool starts_block(std::size_t k) const override { return table_[k].new_block; }

private:
    const ValueTable& table_;
};

ValueTable make_value_table(const ValueRowSource& rows);
// One row per pair of input rows: date of the first, element-wise maximum, block
// start when either row starts one.
ValueTable make_half_res_table(const ValueTable& table_in);
// Every row followed by a copy that starts no block, dated as `copies` says (the
// half step is taken from the first two rows of the input).
ValueTable make_double_res_table(const ValueTable& table_in, CopyDates copies);

// Half a duration, to the microsecond (halves to even).
Microseconds half_of(Microseconds step);

}  // namespace brellix
