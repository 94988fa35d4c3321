// The logbook panel's list laying out 20 rows 400 px wide in the fixed font at
// density 1, with one long station name among them setting the station column
// (20, 40, 60 and 120 characters): the rows as the list shows them, in columns,
// the station narrowed so that the date stays whole and then cut at the right,
// beside the same rows as one line of text only cut at the right (as a list of
// plain lines would show them). Goal: the fitted rows take at most 3 times the
// cut lines. Then the same in a list 250 and 1000 px wide, and at 400 px with
// every other station in Arabic or Hebrew (letters from a fallback font). Last,
// handing 10000 rows of the Find results to the list, which measures each text
// once, and handing them again after a click, which measures none.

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
#include "platform/number_text.h"
#include "platform/osapi_fontname.h"
#include "view/widgets/font_files.h"

namespace brellix {
namespace {

constexpr int kRows = 20;
constexpr int kListWidth = 400;
constexpr double kGoal = 3.0;

std::vector<LogEntry> panel_logs(std::size_t column, bool right_to_left = false) {
    static const char* const kStations[] = {"Radio Nacional de Espana", "BBC World Service", "Radio Romania Int",
                                            "Voice of Turkey", "RNE5", "Radio Kossuth", "Short", "China Radio Int"};
    static const char* const kRightToLeft[] = {"Radio Sawa \u0631\u0627\u062f\u064a\u0648 \u0633\u0648\u0627 #111",
                                               "\u05e7\u05d5\u05dc \u05d9\u05e9\u05e8\u05d0\u05dc"};
    std::string long_name = "Radio Nacional de Espana Madrid";
    while (long_name.size() < column) long_name += " Radio Nacional de Espana";
    long_name.resize(column);
    std::vector<LogEntry> logs;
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
        logs.push_back(log);
    }
    return logs;
}

std::vector<LogRowView> views_of(const std::vector<LogEntry>& logs,
                                 std::vector<std::string> (*columns_of)(const LogEntry&)) {
    std::vector<LogRowView> views;
    for (const LogEntry& log : logs) {
        LogRowView view;
        for (const std::string& text : columns_of(log)) view.columns.push_back(QString::fromStdString(text));
        views.push_back(std::move(view));
    }
    return views;
}

// A list of the logs as the logbook panel makes it, and the same rows as lines.
struct Panel {
    Panel(const std::vector<LogEntry>& logs, std::size_t column, int list_width = kListWidth)
        : font(font_from_file(get_fixed_font_name(), 13, true)), metrics(font), width(list_width), list({}, font) {
        list.set_rows(views_of(logs, logbook_panel_row_columns), logbook_panel_columns(column));
        for (const LogEntry& log : logs) lines.push_back(QString::fromStdString(logbook_panel_row_text(log, column)));
        list.resize(list_width, 400);
        list.show();
        QApplication::processEvents();
    }
    // Every row as it is painted.
    void shown() {
        for (std::size_t row = 0; row < list.rows().size(); ++row) benchmark::DoNotOptimize(list.shown_pieces(row));
    }
    // Every line cut at the right.
    void cut() {
        for (const QString& line : lines) benchmark::DoNotOptimize(metrics.elidedText(line, Qt::ElideRight, width));
    }
    QFont font;
    QFontMetrics metrics;
    int width;
    LogRowList list;
    std::vector<QString> lines;
};

void BM_FittedRows(benchmark::State& state) {
    const auto column = static_cast<std::size_t>(state.range(0));
    Panel panel(panel_logs(column), column);
    for (auto _ : state) panel.shown();
}
BENCHMARK(BM_FittedRows)->Arg(20)->Arg(40)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);

void BM_ElidedRows(benchmark::State& state) {
    const auto column = static_cast<std::size_t>(state.range(0));
    Panel panel(panel_logs(column), column);
    for (auto _ : state) panel.cut();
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
        Panel panel(panel_logs(column, right_to_left), column, width);
        double best_fitted = 1e300;
        double best_elided = 1e300;
        std::vector<double> ratios;
        for (int round = 0; round < kRounds; ++round) {
            const double f = seconds_of([&] { panel.shown(); }, 20);
            const double e = seconds_of([&] { panel.cut(); }, 20);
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
        std::printf("%15s the long name's row: %s\n", "", panel.list.shown_text(0).toStdString().c_str());
    }
}

// The Find results of a large logbook handed to the list: the first time every
// text is measured; after a click, which hands the same rows in again with one
// of them selected, none is.
void print_find_results_set(std::size_t count) {
    double load = 0;
    if (getloadavg(&load, 1) != 1) load = -1;
    const std::vector<LogEntry> some = panel_logs(20, true);
    std::vector<LogEntry> logs;
    for (std::size_t i = 0; i < count; ++i) {
        LogEntry log = some[i % kRows];
        log.set_frequency_khz(153 + static_cast<double>(i % 3000));
        logs.push_back(std::move(log));
    }
    const std::vector<LogRowView> views = views_of(logs, logbook_search_row_columns);
    const QFont font = font_from_file(get_fixed_font_name(), 13, true);
    LogRowList list({}, font);
    const double first = seconds_of([&] { list.set_rows(views, logbook_search_columns()); }, 1);
    std::vector<LogRowView> clicked = views;
    clicked[count / 2].selected = true;
    const double again = seconds_of([&] { list.set_rows(clicked, logbook_search_columns()); }, 5);
    std::printf("\n%zu Find results handed to the list (load %s): first %s ms, again after a click %s ms\n", count,
                fixed_text(load, 1).c_str(), fixed_text(first * 1e3, 1).c_str(), fixed_text(again * 1e3, 1).c_str());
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
    brellix::print_find_results_set(10000);
    return 0;
}
