// libFuzzer target: the preferences text and its Python-literal reader. The first
// byte chooses the mode: 0 a whole preferences text, 1 one literal. Whatever reads
// must write and read back to the same values; nothing may crash, hang or grow
// beyond its input (the reader is linear).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/preferences_store.h"
#include "platform/python_literal.h"

namespace {

using Json = nlohmann::ordered_json;

// Values compare as the writer keeps them (NaN is written as None).
bool same(const Json& a, const Json& b) {
    if (a.is_number_float() && std::isnan(a.get<double>())) return b.is_null();
    return a == b;
}

void round_trip(const Json& value) {
    const Json again = brellix::parse_python_literal(brellix::python_literal_text(value));
    if (!same(value, again)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 1) {
        try {
            round_trip(brellix::parse_python_literal(text));
        } catch (const brellix::PythonLiteralError&) {
        }
        return 0;
    }
    const brellix::PreferencesReading reading = brellix::read_preferences_text(text);
    if (reading.unreadable_statements > 0 && reading.first_problem_line == 0) std::abort();
    for (const auto& [key, value] : reading.entries) round_trip(value);
    // The whole file as the store writes it reads back whole.
    const brellix::PreferencesStore::Entries again =
        brellix::parse_preferences_text(brellix::preferences_text(reading.entries));
    if (again.size() != reading.entries.size()) std::abort();
    for (std::size_t i = 0; i < again.size(); ++i)
        if (again[i].first != reading.entries[i].first || !same(reading.entries[i].second, again[i].second)) std::abort();
    return 0;
}
