// libFuzzer target: the JSON reader. A text read from memory and the same text
// streamed in the smallest chunks, with its tokens across chunk edges, must give the
// same value or both be refused; float arrays likewise.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/json_reader.h"
#include "platform/json_writer.h"

namespace {

using brellix::JsonParseError;
using brellix::JsonReader;

constexpr std::size_t kChunk = 4096;

// The document as text, or "refused".
std::string whole(const std::string& text, bool streamed) {
    try {
        if (!streamed) return brellix::json_text(brellix::parse_json_text(text));
        std::istringstream stream(text);
        JsonReader reader(stream, {}, kChunk);
        const auto value = reader.read_value();
        reader.finish();
        return brellix::json_text(value);
    } catch (const JsonParseError&) {
        return "refused";
    }
}

// An array read as floats: the bit patterns, whether all were numbers, or "refused".
std::string floats(const std::string& text, bool streamed) {
    try {
        std::vector<float> values;
        bool all_numbers;
        if (streamed) {
            std::istringstream stream(text);
            JsonReader reader(stream, {}, kChunk);
            all_numbers = reader.read_float_array(values);
            reader.finish();
        } else {
            JsonReader reader(text);
            all_numbers = reader.read_float_array(values);
            reader.finish();
        }
        std::string bits(all_numbers ? "all:" : "some:");
        bits.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
        return bits;
    } catch (const JsonParseError&) {
        return "refused";
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte places the text so that its first tokens fall on the first chunk edge.
    const std::size_t lead = kChunk - 96 + data[0] % 128;
    const std::string text = std::string(lead, ' ') + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    if (whole(text, false) != whole(text, true)) std::abort();
    if (floats(text, false) != floats(text, true)) std::abort();
    return 0;
}
