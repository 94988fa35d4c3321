// WiNRADIO RXW block files (G33): rate, start time and centre frequency from the
// first block, the frame count from every block prefix.
#include "recording/header_fields.h"
#include "recording/sdr_wav_header.h"
#include "recording/winradio_rxw.h"

namespace brellix {

// An early return leaves the frame count and rate unset, which the constructor then refuses as no
// recording of a known kind.
void SdrWavHeader::_parse_rxw(const std::string& file_path, const nlohmann::ordered_json*) {
    BinaryFile f(file_path);
    data_start_pos = static_cast<std::int64_t>(kRxwFileHeaderSize);
    const RxwFileHeader header = read_rxw_file_header(f);
    for (const char c : header.rdx_id)
        if (static_cast<unsigned char>(c) >= 0x80) throw RecordingDataError("identification is not ASCII");
    if (!is_rxw_file_header(header)) return;

    // The first block prefix comes directly after the file header.
    f.seek(kRxwFileHeaderSize);
    const RxwBlockPrefix first = read_rxw_block_prefix(f);
    const auto rate = rxw_sampling_rate_g33(first.block_sampling_rate_code);
    if (!rate) return;
    sampling_rate_hz = *rate;

    // The suffix with the time and frequency lies behind the samples, so the length given in the
    // prefix must be skipped first.
    f.skip(first.block_num_bytes);
    const RxwBlockSuffix suffix = read_rxw_block_suffix(f, kRxwBlockSuffixSizeG33);
    datetimeutc = _filetime_to_datetime(suffix.filetime);
    center_frequency_hz = suffix.center_frequency_hz;

    // The end block is a zero-based number: 9 means 10 blocks. The addition is done in 64 bits.
    const std::uint64_t block_count = std::uint64_t{read_rxw_end_block(f, header.offset_filesuffix)} + 1;
    frames = _winradio_get_num_frames(f, block_count, kRxwBlockSuffixSizeG33);
    subtype = "PCM_16";
    format = "WiNRADIO-RXW-G33";
}

}  // namespace brellix
