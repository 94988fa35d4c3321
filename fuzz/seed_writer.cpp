// Writes a seed corpus for the header fuzzer: one file of every format and vendor,
// each prefixed with the mode byte that names it as the fuzzer does.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "seed_files.h"
#include "support/recording_writers.h"

using namespace brellix;
using namespace brellix::test;
using brellix::fuzz::seed;
using brellix::fuzz::slurp;

// Each seed is the mode byte followed by the bytes of one input. Files that a writer puts on disk
// pass through the one scratch file and are read back, so a seed has to be saved before the next
// write replaces them.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: recording_fuzz_seeds <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::filesystem::path scratch = folder / "scratch.bin";
    const UtcTime start = utc_time(2024, 3, 15, 6, 15, 0);

    // Takes the spec by value, so the caller can change its own spec afterwards and call again, as
    // the RF64 variant below does.
    const auto wav_seed = [&](const std::string& name, char mode, WavSpec spec) {
        write_wav(scratch, spec);
        seed(folder, name, mode, slurp(scratch));
    };
    WavSpec plain;
    plain.frames = 8;
    for (const auto& [name, vendor] : {std::pair{"perseus", WavVendor::perseus},
                                       std::pair{"sdr_console", WavVendor::sdr_console},
                                       std::pair{"winrad", WavVendor::winrad},
                                       std::pair{"spectravue", WavVendor::spectravue}}) {
        // A fresh copy of plain for each vendor: each pair of files, RIFF and RF64, holds the
        // chunk of that vendor and no other.
        WavSpec spec = plain;
        spec.chunks = {vendor_chunk(vendor, 7100000, start, 1000000)};
        wav_seed(std::string("wav_") + name, '\0', spec);
        spec.container = WavContainer::rf64;
        wav_seed(std::string("rf64_") + name, '\0', spec);
    }
    WavSpec winrad_large = plain;
    winrad_large.riff_size = 0xFFFFFFF8;
    winrad_large.chunks = {winrad_auxi(system_time_of(start, 250), 7100000), wav_chunk("elad", "1234")};
    wav_seed("wav_winrad_large", '\0', winrad_large);
    wav_seed("wav_sdrconnect", '\1', plain);
    wav_seed("wav_sdrsharp", '\2', plain);
    WavSpec odd = plain;
    // RIFF pads a chunk of odd length to an even boundary, so 17 makes a reader deal with padding
    // before it gets to the chunks that follow.
    odd.fmt_size = 17;
    odd.chunks = {pad_byte_bridge(), rcvr_chunk(7100000, 5, 1710483300)};
    wav_seed("wav_odd_fmt", '\0', odd);

    LinradHeader linrad;
    linrad.timestamp = 1709294400.25;
    linrad.center_mhz = 1.001;
    linrad.rx_rf_channels = 2;
    seed(folder, "linrad", '\3', linrad_header(linrad) + std::string(32, '\1'));
    seed(folder, "raw_iq", '\4', std::string(64, '\2'));
    WavSpec ddc = plain;
    ddc.riff_size = 0xFFFFFFFF;
    wav_seed("ddc", '\5', ddc);
    P22Header p22;
    p22.dual_channel_flag = 1;
    p22.center_frequency_hz[0] = 7100000.0;
    seed(folder, "p22", '\6', p22_header(p22) + std::string(32, '\3'));

    RxwSpec rxw;
    rxw.blocks = {RxwBlockSpec{3, std::nullopt, 305, 116444736000000000, 7100000},
                  RxwBlockSpec{0, std::nullopt, 305, 116444736000000000, 7100000},
                  RxwBlockSpec{2, std::nullopt, 305, 116444736000000000, 7100000}};
    write_rxw(scratch, rxw);
    seed(folder, "rxw_g33", '\7', slurp(scratch));
    // Only the suffix size changes; the three blocks stay the same, so the two RXW seeds differ by
    // what that size brings with it.
    rxw.block_suffix_size = 108;
    write_rxw(scratch, rxw);
    seed(folder, "rxw_g39", '\x08', slurp(scratch));

    // These seeds carry a file name as well: mode byte, name, a NUL that ends the name, then the
    // bytes of a plain WAV file.
    for (const std::string name : {"iq_pcm16_ch2_cf1000000_sr250000_dt20240301-120000.raw",
                                   "gqrx_20240301_120000_7100000_192000_fc.raw",
                                   "rec-7.200MHz_21-03-05_12'00'00-^002.ddc", "06-15-00_9600000Hz.wav",
                                   "SDRconnect_IQ_20240315_061500_x.wav"}) {
        write_wav(scratch, plain);
        // The hash keeps quotes and carets out of the seed's own file name. Its value depends on
        // the standard library, so file names may differ between toolchains while the contents do
        // not. The separator is built with a count because a "\0" literal would append nothing.
        seed(folder, "named_" + std::to_string(std::hash<std::string>{}(name) % 100000), '\x09',
             name + std::string(1, '\0') + slurp(scratch));
    }
    // The scratch file lies inside the corpus folder; left there, it would count as a seed, with
    // its first content byte read as the mode.
    std::filesystem::remove(scratch);
    return 0;
}
