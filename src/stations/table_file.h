#pragma once
// The read-only text tables installed in the program's "resources" folder (the
// ITU country table, the ISO 639-2 language table): UTF-8 read strictly, one
// record a line with a fixed number of fields, no header, no comment and no blank
// line. Line ends LF, CR LF and CR read alike; a line end after the last record
// gives no further record. Nothing but line feeds at the ends of a line is
// trimmed, so blanks stay part of the fields. A byte-order mark is no exception:
// it would become part of the first field.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"

namespace brellix::stations {

using TableRecord = std::vector<std::string>;

// The records of `text`, each split at every `separator`; fails at the first
// line that does not give exactly `field_count` fields, and on text that is not
// UTF-8. `name` is the file named in the messages.
Outcome<std::vector<TableRecord>> parse_table_text(std::string_view text, char separator, std::size_t field_count,
                                                   const std::string& name);

// The same for the file at `path`; a file that cannot be read fails too.
Outcome<std::vector<TableRecord>> read_table_file(const std::filesystem::path& path, char separator,
                                                  std::size_t field_count);

// The program's "resources" folder, beside the running program; tests may point
// it elsewhere (nothing given: back to the program's own).
std::filesystem::path resources_folder();
void set_resources_folder_for_testing(std::optional<std::filesystem::path> folder);

}  // namespace brellix::stations
