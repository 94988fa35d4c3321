/*
 * The cases put a data file and recordings into a temporary folder, load the data file through
 * DataLoader, and check which folder each recording's path ends up in. Scene keeps a file's
 * presence on disk apart from its start time, which the fake header reader supplies from a map.
 * The reader logs the paths it is asked for, so a case can also check how many headers were read.
 * Recordings and start times must be in place before load(), because the search runs inside
 * load_file. The last case uses a real WAV header instead of the fake.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <unistd.h>

#include "model/data_loader.h"
#include "model_fixtures.h"
#include "platform/helpers.h"
#include "recording/sdr_wav_header.h"

namespace brellix {
namespace {

using Json = nlohmann::ordered_json;
using test::TempDir;

// The starts differ by one second, so a recording compared with the other entry's date would not
// match.
const char* kStartA = "2024-03-05 10:00:00.000000";
const char* kStartB = "2024-03-05 10:00:01.000000";

// Two recordings a.wav and b.wav, the data file at data/set.brx, the import folder rec/.
struct Scene {
    // Must stay the first member: the two folder strings are initialised from it, and members are
    // initialised in declaration order.
    TempDir dir;
    test::FakeHeaders headers;
    std::string data_folder = (dir / "data").string();
    std::string import_folder = (dir / "rec").string();

    Scene() {
        std::filesystem::create_directories(dir / "data");
        std::filesystem::create_directories(dir / "rec");
    }
    // The file on disk makes the recording present; the map entry gives its start. The key is the
    // plain join of folder, slash and name, and the fake answers with no start unless the loader
    // asks for exactly that string.
    void place(const std::string& folder, const std::string& name, const char* start) {
        const std::string path = folder + "/" + name;
        test::write_file(path, "recording");
        headers.starts[path] = string_to_date(start);
    }
    // An omitted argument arrives as a null Json and selects two_recordings(). The check is an
    // EXPECT because ASSERT needs a function returning void.
    std::shared_ptr<DataContainer> load(Json content = {}) {
        if (content.is_null()) content = two_recordings();
        const std::string path = test::write_brx(dir, content, "data/set.brx");
        DataLoader loader(headers.reader());
        auto result = loader.load_file(path, false);
        EXPECT_TRUE(result.ok()) << result.message();
        return result.value();
    }
    // Points the import path at rec/ and ends with a nameless entry, the gap that must stay
    // without a path.
    Json two_recordings() const {
        Json content = test::small_brx();
        content["general"]["import_path"] = import_folder;
        content["file_list"] = Json::array({{{"name", "a.wav"}, {"date", kStartA}, {"num_frames", 2000000}},
                                            {{"name", "b.wav"}, {"date", kStartB}, {"num_frames", 2000000}},
                                            {{"name", nullptr}, {"date", "2024-03-05 10:00:02.000000"}, {"num_frames", 0}}});
        return content;
    }
};

// A path is expected even for a recording that is not accessible, so a missing file still shows
// where it was looked for. The flags are for a.wav and b.wav, in that order. The size check guards
// the indexing below.
void expect_paths(const DataContainer& dc, const std::string& folder, std::vector<bool> accessible) {
    ASSERT_EQ(dc.file_list.size(), 3u);
    EXPECT_EQ(dc.file_list[0].path, folder + "/a.wav");
    EXPECT_EQ(dc.file_list[1].path, folder + "/b.wav");
    EXPECT_EQ(dc.file_list[0].accessible, accessible[0]);
    EXPECT_EQ(dc.file_list[1].accessible, accessible[1]);
    EXPECT_FALSE(dc.file_list[2].path);
    EXPECT_FALSE(dc.file_list[2].accessible);
}

TEST(RecordingSearch, MovedTogetherWithTheDataFile) {
    Scene s;
    s.place(s.data_folder, "a.wav", kStartA);
    s.place(s.data_folder, "b.wav", kStartB);
    // A matching copy in the import folder as well shows that the folder of the data file takes
    // precedence.
    s.place(s.import_folder, "a.wav", kStartA);
    expect_paths(*s.load(), s.data_folder, {true, true});
    EXPECT_EQ(s.headers.asked, (std::vector<std::string>{s.data_folder + "/a.wav"}));  // one header read
}

TEST(RecordingSearch, AStartReadAsLocalTimeVerifiesTheFolderToo) {
    // Imported with file-name times read as local time: read as UTC the name gives
    // another start.
    Scene s;
    // Read as UTC the start is 12:00, two hours off the stored 10:00. Only the entry in
    // local_starts matches, so the second reading decides.
    s.place(s.data_folder, "a.wav", "2024-03-05 12:00:00.000000");
    s.place(s.data_folder, "b.wav", kStartB);
    s.headers.local_starts[s.data_folder + "/a.wav"] = string_to_date(kStartA);
    expect_paths(*s.load(), s.data_folder, {true, true});
    EXPECT_EQ(s.headers.asked, (std::vector<std::string>(2, s.data_folder + "/a.wav")));  // UTC, then local
}

TEST(RecordingSearch, DataFileMovedAlone) {
    Scene s;
    s.place(s.import_folder, "a.wav", kStartA);
    s.place(s.import_folder, "b.wav", kStartB);
    expect_paths(*s.load(), s.import_folder, {true, true});
}

TEST(RecordingSearch, FirstPresentRecordingIsTheProbe) {
    Scene s;
    s.place(s.data_folder, "b.wav", kStartB);  // compared with its own stored start
    // a.wav is absent but still gets a path in the folder that b.wav verified.
    expect_paths(*s.load(), s.data_folder, {false, true});
    EXPECT_EQ(s.headers.asked, (std::vector<std::string>{s.data_folder + "/b.wav"}));
}

TEST(RecordingSearch, OtherStartTimeBesideTheDataFile) {
    Scene s;
    // One microsecond off is enough to reject the folder, and the search moves on to the import
    // folder, where b.wav is missing.
    s.place(s.data_folder, "a.wav", "2024-03-05 10:00:00.000001");
    s.place(s.import_folder, "a.wav", kStartA);
    expect_paths(*s.load(), s.import_folder, {true, false});
}

TEST(RecordingSearch, NothingFoundAnywhere) {
    Scene s;
    // With no recording in either folder, the paths fall back to the import folder.
    expect_paths(*s.load(), s.import_folder, {false, false});
}

TEST(RecordingSearch, UnreadableProbeHeaders) {
    Scene s;
    s.place(s.import_folder, "a.wav", kStartA);
    s.place(s.import_folder, "b.wav", kStartB);
    // The reader throws for this path, and the load must still succeed.
    s.headers.unreadable.insert(s.import_folder + "/a.wav");
    expect_paths(*s.load(), s.import_folder, {true, true});  // not verified, still the import folder

    // The folder beside the data file gets no such leniency: with its probe unreadable, the paths
    // go to the import folder. That one was never created, so a.wav counts as inaccessible
    // although it exists in data/.
    Scene t;
    t.place(t.data_folder, "a.wav", kStartA);
    t.headers.unreadable.insert(t.data_folder + "/a.wav");
    Json content = t.two_recordings();
    content["general"]["import_path"] = (t.dir / "gone").string();
    expect_paths(*t.load(content), (t.dir / "gone").string(), {false, false});
}

TEST(RecordingSearch, HeaderWithoutStartTimeNeverMatches) {
    Scene s;
    s.place(s.data_folder, "a.wav", kStartA);
    // Replaces the start set by place() with an empty one, so the file is present and its header
    // readable, but there is nothing to compare.
    s.headers.starts[s.data_folder + "/a.wav"] = std::nullopt;
    expect_paths(*s.load(), s.import_folder, {false, false});
}

TEST(RecordingSearch, NamesThatAreNotBareFileNamesAreRefused) {
    Scene s;
    test::write_file(s.dir / "secret.wav", "x");
    // The file exists and its start matches, so only the check of the name can keep it out.
    s.headers.starts[(s.dir / "data" / ".." / "secret.wav").string()] = string_to_date(kStartA);
    Json content = s.two_recordings();
    content["file_list"][0]["name"] = "../secret.wav";
    content["file_list"][1]["name"] = "..";
    const auto dc = s.load(content);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(dc->file_list[i].path) << i;
        EXPECT_FALSE(dc->file_list[i].accessible) << i;
    }
    // The names are turned down before any header is read.
    EXPECT_TRUE(s.headers.asked.empty());
    for (const char* name : {"a.wav", "rec..wav", "x y.wav"}) EXPECT_TRUE(is_bare_file_name(name)) << name;
    for (const char* name : {"", ".", "..", "a/b.wav", "/abs.wav", "a\\b.wav"}) EXPECT_FALSE(is_bare_file_name(name)) << name;
    // The explicit length keeps the embedded zero byte; without it the string would end after "a",
    // which is a valid name.
    EXPECT_FALSE(is_bare_file_name(std::string("a\0b", 3)));
}

TEST(RecordingSearch, ImportOfSelectedFilesUsesTheirCommonFolder) {
    Scene s;
    s.place(s.import_folder, "a.wav", kStartA);
    s.place(s.import_folder, "b.wav", kStartB);
    Json content = s.two_recordings();
    // Here import_path is a list of files rather than one folder, and their shared parent is rec/.
    content["general"]["import_path"] = Json::array({s.import_folder + "/a.wav", s.import_folder + "/b.wav"});
    expect_paths(*s.load(content), s.import_folder, {true, true});
}

TEST(RecordingSearch, BareDataFileNameLooksInTheWorkingFolder) {
    Scene s;
    s.place(s.data_folder, "a.wav", kStartA);
    // A data file named without a folder yields recording paths without one, so the fake needs
    // this bare key too.
    s.headers.starts["a.wav"] = string_to_date(kStartA);
    test::write_brx(s.dir, s.two_recordings(), "data/set.brx");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(s.dir / "data");
    DataLoader loader(s.headers.reader());
    const auto result = loader.load_file("set.brx", false);
    // The working folder belongs to the whole process, so it is restored before the ASSERT below
    // can leave the test.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(result.value()->file_list[0].path, "a.wav");
    EXPECT_TRUE(result.value()->file_list[0].accessible);
}

// A Perseus-style WAV: its rcvr chunk carries the start second.
void write_perseus_wav(const std::filesystem::path& path, std::uint32_t start_second) {
    std::string bytes;
    // Writes the lowest byte first whatever the host's byte order: 1000 becomes E8 03 00 00.
    const auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i))); };
    const auto u16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<char>(v >> (8 * i))); };
    const std::uint32_t frames = 1000;
    bytes += "RIFF";
    // Counts everything after this field: the WAVE tag, the fmt and rcvr chunks with their 8-byte
    // headers, the data header and the samples, 4056 bytes for 1000 frames.
    u32(4 + 24 + 20 + 8 + frames * 4);
    bytes += "WAVE";
    bytes += "fmt ";
    u32(16);
    u16(1);       // PCM
    u16(2);       // I and Q
    u32(192000);  // rate
    u32(192000 * 4);
    u16(4);
    u16(16);
    bytes += "rcvr";
    u32(12);
    u32(1000000);  // centre frequency
    u32(1);        // rate index
    u32(start_second);
    bytes += "data";
    u32(frames * 4);
    bytes.append(frames * 4, '\0');
    test::write_file(path, bytes);
}

TEST(RecordingSearch, RealRecordingHeaderVerifiesTheFolder) {
    TempDir dir;
    const std::uint32_t start_second = 1709632800;  // 2024-03-05 10:00:00 UTC
    write_perseus_wav(dir / "a.wav", start_second);
    // Tries the header directly first, so a build that cannot read it skips the test instead of
    // failing in the search.
    try {
        SdrWavHeader header((dir / "a.wav").string());
    } catch (const std::exception& e) {
        GTEST_SKIP() << "recording headers cannot be read in this build: " << e.what();
    }
    Json content = test::small_brx();
    // This folder does not exist, so the recording can only be found beside the data file.
    content["general"]["import_path"] = (dir / "elsewhere").string();
    content["file_list"][0]["date"] = kStartA;
    // No fake reader is passed, so the start has to come from the WAV itself.
    DataLoader loader;
    const auto result = loader.load_file(test::write_brx(dir, content), false);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(result.value()->file_list[0].path, (dir / "a.wav").string());
    EXPECT_TRUE(result.value()->file_list[0].accessible);
}

}  // namespace
}  // namespace brellix
