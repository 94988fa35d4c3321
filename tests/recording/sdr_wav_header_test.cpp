// What every recording header shares: dispatch by extension, the derived fields and
// the failures that leave no record.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "header_expectations.h"

namespace brellix::test {
namespace {

TEST(SdrWavHeader, SubtypeSizes) {
    EXPECT_EQ(subtype_bytes("PCM_S8"), 1);
    EXPECT_EQ(subtype_bytes("PCM_U8"), 1);
    EXPECT_EQ(subtype_bytes("PCM_16"), 2);
    EXPECT_EQ(subtype_bytes("PCM_24"), 3);
    EXPECT_EQ(subtype_bytes("PCM_32"), 4);
    EXPECT_EQ(subtype_bytes("FLOAT"), 4);
    EXPECT_EQ(subtype_bytes("DOUBLE"), 8);
    // An unknown subtype gives no value, so it cannot be mistaken for a size of zero.
    EXPECT_EQ(subtype_bytes("ULAW"), std::nullopt);
}

TEST(SdrWavHeader, MissingFileFails) {
    TempDir dir;
    EXPECT_THROW(SdrWavHeader((dir / "missing.wav").string()), SdrWavHeaderError);
}

TEST(SdrWavHeader, DurationIsRoundedDown) {
    TempDir dir;
    WavSpec spec;
    spec.sampling_rate_hz = 192000;
    // 1000000 frames at 192000 a second last 5.2 s, and the fraction is dropped to give 5.
    spec.frames = 1000000;
    spec.sparse_samples = true;
    const auto path = dir / "SDRconnect_IQ_20240315_061500_9600000Hz.wav";
    write_wav(path, spec);
    const SdrWavHeader header(path.string());
    EXPECT_EQ(header.frames, 1000000);
    EXPECT_EQ(header.duration_seconds, 5);
    EXPECT_EQ(header.bytes_per_datavalue, 2);
}

TEST(SdrWavHeader, StartFromModificationTimeWhenTheFileGivesNone) {
    TempDir dir;
    const auto path = dir / "iq_float_sr1000.raw";
    // A frame is two 4-byte floats, so 90000 frames take 8 bytes each and last 90 s at the rate of
    // 1000 in the name.
    write_sparse_file(path, {}, 90000 * 8);  // 90 s
    // The modification time counts as the end of the recording, so the start is 12:00:00 less 90
    // s, or 11:58:30. It has to be set after the write, which would otherwise replace it.
    set_modification_time(path, utc_time(2024, 3, 1, 12, 0, 0));
    const SdrWavHeader header(path.string());
    EXPECT_EQ(start_text(header), "2024-03-01 11:58:30.000000");
    EXPECT_EQ(header.duration_seconds, 90);
    EXPECT_EQ(header.info, "");
    EXPECT_EQ(header.scale_factor, 1.0);
    EXPECT_EQ(header.num_iq_channels, 1);
}

// A header beyond every receiver (a rate or a centre beyond 10 GHz, a century of
// samples) is refused as damaged: an import would write a data file whose reader
// refuses it.
TEST(SdrWavHeader, ARecordingBeyondEveryReceiverIsRefused) {
    TempDir dir;
    const struct {
        const char* name;
        std::uintmax_t bytes;
        const char* why;
    } cases[] = {
        {"iq_pcm16_ch1_cf1000000_sr20000000000_dt20240301-120000.raw", 8, "sampling rate is out of range"},
        {"iq_pcm16_ch1_cf10000000001_sr250000_dt20240301-120000.raw", 8, "centre frequency is out of range"},
        {"iq_pcm16_ch1_cf-10000000001_sr250000_dt20240301-120000.raw", 8, "centre frequency is out of range"},
        {"iq_pcms8_ch1_cf1000000_sr1_dt20240301-120000.raw", 2ull * 3200000000ull, "longer than a century"},
    };
    // The first three files hold two frames and fail on the values in their names, and the
    // negative centre shows that the limit applies to the magnitude. The last holds 3200000000
    // frames of 2 bytes at 1 Hz, about 101 years. Checking the reason keeps a case from passing
    // because of some other failure.
    for (const auto& c : cases) {
        const auto path = dir / c.name;
        write_sparse_file(path, {}, c.bytes);
        try {
            SdrWavHeader header(path.string());
            ADD_FAILURE() << c.name << " was read";
        } catch (const SdrWavHeaderError& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
    // Exactly 10 GHz is still accepted, for the rate and the centre alike: the limits are
    // inclusive.
    const auto path = dir / "iq_pcm16_ch1_cf10000000000_sr10000000000_dt20240301-120000.raw";
    write_sparse_file(path, {}, 8);
    EXPECT_EQ(SdrWavHeader(path.string()).sampling_rate_hz, 10000000000);
}

// A folder holding a file of every kind: each is told by its extension.
TEST(SdrWavHeader, FolderOfEveryFormat) {
    // Fixes the local time zone for the whole test, so that times without a zone do not depend on
    // the machine.
    const ScopedTimeZone zone("UTC0");
    TempDir dir;
    WavSpec perseus;
    perseus.frames = 10;
    perseus.chunks = {rcvr_chunk(7100000, 3, 1710483300)};
    write_wav(dir / "perseus.WAV", perseus);
    WavSpec ddc;
    ddc.frames = 10;
    write_wav(dir / "rec-7.2MHz_21-03-05_12'00'00.ddc", ddc);
    // Three files share the extension .raw, so it does not settle the format by itself. This one
    // and the next carry their parameters in the name, while linrad.raw has none there and starts
    // with a header.
    write_sparse_file(dir / "iq_pcm16_sr48000_dt20240301-120000.raw", {}, 400);
    write_sparse_file(dir / "gqrx_20240301_120000_7100000_192000.raw", {}, 800);
    LinradHeader linrad;
    linrad.rx_rf_channels = 2;
    write_sparse_file(dir / "linrad.raw", linrad_header(linrad), 41 + 80);
    P22Header p22;
    p22.dual_channel_flag = 1;
    write_sparse_file(dir / "rec.p22", p22_header(p22), 128 + 160);
    RxwSpec rxw;
    rxw.blocks = {RxwBlockSpec{10, std::nullopt, 305, 116444736000000000, 7100000}};
    write_rxw(dir / "rec.rxw", rxw);
    write_file(dir / "notes.txt", "not a recording");
    // Samples under an extension that is not recognised must fail just as the text file does.
    write_sparse_file(dir / "rec.iq", {}, 400);

    const std::map<std::string, std::optional<std::string>> expected = {
        {"perseus.WAV", "Perseus SDR"},
        {"rec-7.2MHz_21-03-05_12'00'00.ddc", "WiNRADIO-DDC"},
        {"iq_pcm16_sr48000_dt20240301-120000.raw", "raw_iq"},
        {"gqrx_20240301_120000_7100000_192000.raw", "raw_iq"},
        {"linrad.raw", "Linrad-dual"},
        {"rec.p22", "P22-dual"},
        {"rec.rxw", "WiNRADIO-RXW-G33"},
        {"notes.txt", "(fails)"},
        {"rec.iq", "(fails)"},
    };
    std::map<std::string, std::optional<std::string>> found;
    // The order of a directory listing is unspecified, so results are collected in a map by file
    // name. Comparing whole maps also reveals a file that is missing or extra.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        try {
            found[name] = SdrWavHeader(entry.path().string()).format;
        } catch (const SdrWavHeaderError&) {
            // A failure is recorded as a result of its own, so one refused file does not end the
            // loop.
            found[name] = "(fails)";
        }
    }
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace brellix::test
