// The logbook panel's list painting 20 rows 400 px wide in the fixed font at
// density 1, with one long station name among them setting the station column
// (20, 40, 60 and 120 characters): the rows as the list shows them, fitted so
// that the date stays whole and then cut at the right, beside the same rows only
// cut at the right. Goal: the fitted rows take at most 3 times the cut ones.
// Then the same in a list 250 and 1000 px wide, and at 400 px with every other
// station in Arabic or Hebrew (rows whose columns stand in directional isolates).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "logbook/log_row_text.h"
#include "logbook/text_rules.h"
#include "logbook/widgets/log_row_list.h"
#include "logbook/widgets/panel_row_fitter.h"
#include "platform/number_text.h"
#include "platform/osapi_fontname.h"
#include "view/widgets/font_files.h"

namespace brellix {
namespace {

constexpr int kRows = 20;
constexpr int kListWidth = 400;
constexpr double kGoal = 3.0;

std::vector<LogbookPanelRowParts> panel_rows(std::size_t column, bool right_to_left = false) {
    static const char* const kStations[] = {"Radio Nacional de Espana", "BBC World Service", "Radio Romania Int",
                                            "Voice of Turkey", "RNE5", "Radio Kossuth", "Short", "China Radio Int"};
    static const char* const kRightToLeft[] = {"Radio Sawa \u0631\u0627\u062f\u064a\u0648 \u0633\u0648\u0627 #111",
                                               "\u05e7\u05d5\u05dc \u05d9\u05e9\u05e8\u05d0\u05dc"};
    std::string long_name = "Radio Nacional de Espana Madrid";
    while (long_name.size() < column) long_name += " Radio Nacional de Espana";
    long_name.resize(column);
    std::vector<LogbookPanelRowParts> rows;
    for (int i = 0; i < kRows; ++i) {
        LogEntry log;
        log.date = utc_time(2024, 3, 1 + i % 28, 21, 30);
        log.set_frequency_khz(531 + 9 * i);
        log.itu_country = "E";
        log.station = i == 0 ? long_name : std::string(kStations[i % std::size(kStations)]);
        if (right_to_left && i % 2 == 1) log.station = kRightToLeft[i / 2 % std::size(kRightToLeft)];
        log.sinpo = "35433";
        log.details = "ID at the top of the hour, then news";
        log.language = "Spanish";
        rows.push_back(logbook_panel_row_parts(log, column));
    }
    return rows;
}

// A list of `rows` as the logbook panel makes it, or (`fitted` false) one that
// only cuts each row at the right, as the panel did before its rows were fitted.
struct Panel {
    Panel(std::vector<LogbookPanelRowParts> parts, bool fitted, int width = kListWidth)
        : rows(std::move(parts)), font(font_from_file(get_fixed_font_name(), 13, true)), list({}, font) {
        std::vector<LogRowView> views;
        for (const LogbookPanelRowParts& row : rows) {
            LogRowView view;
            view.text = QString::fromStdString(row.text());
            views.push_back(std::move(view));
        }
        list.set_rows(std::move(views));
        if (fitted)
            list.set_fitter(panel_row_fitter(font, [this](std::size_t row) { return &rows[row]; }));
        list.resize(width, 400);
        list.show();
        QApplication::processEvents();
    }
    // Every row as it is painted.
    void shown() {
        for (std::size_t row = 0; row < rows.size(); ++row) benchmark::DoNotOptimize(list.shown_text(row));
    }
    std::vector<LogbookPanelRowParts> rows;
    QFont font;
    LogRowList list;
};

void BM_FittedRows(benchmark::State& state) {
    Panel panel(panel_rows(static_cast<std::size_t>(state.range(0))), true);
    for (auto _ : state) panel.shown();
}
BENCHMARK(BM_FittedRows)->Arg(20)->Arg(40)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);

void BM_ElidedRows(benchmark::State& state) {
    Panel panel(panel_rows(static_cast<std::size_t>(state.range(0))), false);
    for (auto _ : state) panel.shown();
}
BENCHMARK(BM_ElidedRows)->Arg(20)->Arg(40)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);

double seconds_of(const std::function<void()>& work, int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

// Both lists in interleaved rounds: the best time of each and the median of the
// ratios within a round, which the machine's changing load moves less.
void print_fitted_beside_elided(int width, bool right_to_left = false) {
    constexpr int kRounds = 15;
    double load = 0;
    if (getloadavg(&load, 1) != 1) load = -1;
    std::printf("\n%d logbook rows%s in a list %d px wide, fitted against only cut at the right (load %s)\n", kRows,
                right_to_left ? ", half of them right to left," : "", width, fixed_text(load, 1).c_str());
    std::printf("%15s %11s %11s %7s %7s %6s\n", "station column", "fitted_ms", "elided_ms", "ratio", "median", "goal");
    for (const std::size_t column : {20, 40, 60, 120}) {
        Panel fitted(panel_rows(column, right_to_left), true, width);
        Panel elided(panel_rows(column, right_to_left), false, width);
        double best_fitted = 1e300;
        double best_elided = 1e300;
        std::vector<double> ratios;
        for (int round = 0; round < kRounds; ++round) {
            const double f = seconds_of([&] { fitted.shown(); }, 20);
            const double e = seconds_of([&] { elided.shown(); }, 20);
            best_fitted = std::min(best_fitted, f);
            best_elided = std::min(best_elided, e);
            ratios.push_back(f / e);
        }
        std::sort(ratios.begin(), ratios.end());
        const double median = ratios[ratios.size() / 2];
        std::printf("%15zu %11s %11s %7s %7s %6s  %s\n", column, fixed_text(best_fitted * 1e3, 3).c_str(),
                    fixed_text(best_elided * 1e3, 3).c_str(), fixed_text(best_fitted / best_elided, 2).c_str(),
                    fixed_text(median, 2).c_str(), ("<=" + fixed_text(kGoal, 1)).c_str(),
                    median <= kGoal ? "goal met" : "GOAL NOT MET");
        std::printf("%15s the long name's row: %s\n", "", fitted.list.shown_text(0).toStdString().c_str());
    }
}

}  // namespace
}  // namespace brellix

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // 400 px first, then a narrow list and a wide one.
    for (const int width : {brellix::kListWidth, 250, 1000}) brellix::print_fitted_beside_elided(width);
    brellix::print_fitted_beside_elided(brellix::kListWidth, true);
    return 0;
}
