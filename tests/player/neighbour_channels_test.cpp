/*
 * Checks which eliminators are set up against the channels next to the tuned one. The analysis
 * name decides spacing and cutoff, the two switches choose the lower and the upper neighbour, and
 * without a tuned channel the list is empty. Offsets are in hertz relative to the tuned carrier,
 * while the channel is given in kHz.
 */
#include "player/neighbour_channels.h"

#include <gtest/gtest.h>

namespace brellix::player {
namespace {

using List = std::vector<Eliminator>;

TEST(NeighbourChannels, ListsByAnalysisAndSwitches) {
    EXPECT_EQ(eliminator_list("analysis_9k", 999, true, true), (List{{-9000, 10000, 0.5}, {9000, 10000, 0.5}}));
    EXPECT_EQ(eliminator_list("analysis_9k", 999, false, true), (List{{9000, 10000, 0.5}}));
    EXPECT_EQ(eliminator_list("analysis_5k", 6005, true, false), (List{{-5000, 6000, 0.5}}));
    // With the 10 kHz analysis the neighbours come from the 9 kHz raster around the tuned channel:
    // 1010 lies between 1008 and 1017, hence -2000 and 7000.
    EXPECT_EQ(eliminator_list("analysis_10k", 1010, true, true), (List{{-2000, 6000, 0.5}, {7000, 6000, 0.5}}));
    EXPECT_EQ(eliminator_list("analysis_10k_lowres", 1010, true, true),
              (List{{-2000, 6000, 0.5}, {7000, 6000, 0.5}}));
    for (const char* other : {"analysis_1k", "analysis_fm", ""}) EXPECT_TRUE(eliminator_list(other, 999, true, true).empty());
    EXPECT_TRUE(eliminator_list("analysis_9k", 999, false, false).empty());
    // No tuned channel: nothing to eliminate.
    EXPECT_TRUE(eliminator_list("analysis_9k", std::nullopt, true, true).empty());
    // A frequency of 0 counts as no tuned channel.
    EXPECT_TRUE(eliminator_list("analysis_9k", 0.0, true, true).empty());
}

TEST(NeighbourChannels, TenKilohertzRasterNeighboursOnTheNineKilohertzRaster) {
    // Off the raster the two neighbours are 9 kHz apart: 530 lies between 522 and 531, which gives
    // -8000 and 1000.
    const double table[][3] = {{530, -8000, 1000},  {550, -1000, 8000},  {600, -6000, 3000},
                               {1000, -1000, 8000}, {1010, -2000, 7000}, {1600, -7000, 2000},
                               {1700, -8000, 1000}};
    for (const auto& row : table) {
        const List list = eliminator_list("analysis_10k", row[0], true, true);
        // An assert, since the indexing below needs both entries.
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].frequency_offset_hz, row[1]) << row[0];
        EXPECT_EQ(list[1].frequency_offset_hz, row[2]) << row[0];
    }
    // A channel on the 531 + 9 n raster itself: its two raster neighbours, never
    // an eliminator on the tuned carrier.
    for (double f : {540.0, 630.0, 1620.0})
        EXPECT_EQ(eliminator_list("analysis_10k", f, true, true), (List{{-9000, 6000, 0.5}, {9000, 6000, 0.5}})) << f;
}

}  // namespace
}  // namespace brellix::player
