#include <gtest/gtest.h>

#include "recording/sdr_data_file.h"

// Replaced by the reader tests.
TEST(SampleReaders, UnknownFormatsAreRefused) {
    EXPECT_THROW(brellix::get_data_file("/nonexistent.wav", "Jaguar"), brellix::BRLXFileOpenFailedException);
}
