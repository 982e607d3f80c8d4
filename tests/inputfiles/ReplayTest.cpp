// Replay files: every float keeps its bits, and the recorder takes the
// starting progress and the input around each frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "inputfiles/Replay.h"
#include "inputfiles/ReplayRecorder.h"
#include "platform/Input.h"
#include "platform/Settings.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;

// Comparing floats with == takes 0.0 and -0.0 for equal, so the tests compare the bits. memcpy is
// the well-defined way to get them; a pointer cast would break the aliasing rules.
std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(Replay, AFileReadsBackToTheSameBits) {
    Replay r;
    // The largest 64-bit value has more digits than a double can hold, so a seed that passes
    // through a double on its way would come back changed.
    r.seed = std::numeric_limits<std::uint64_t>::max();
    r.level = -3;
    // Quotes, a backslash, a line break and a letter outside ASCII each need care in JSON, and
    // INT_MIN is the lowest int.
    r.progress = {{"Win", 1}, {"EnemyName", "Ünal \"the\" \\ Great\n"}, {"Ground", INT_MIN}};
    r.screen = {2560, 1080};
    r.scene = "/some where/scene.json";
    // These values are easily lost in text: two neighbouring floats that differ in the last bit
    // only, the smallest denormal, the largest float and both zeros.
    const float awkward[] = {1.0f / 60.0f, std::nextafter(1.0f / 60.0f, 1.0f),
                             0.1f,         std::numeric_limits<float>::denorm_min(),
                             FLT_MAX,      0.0f,
                             -0.0f,        3.4e-30f,
                             123456.789f};
    for (const float f : awkward) {
        // A replay refuses a negative dt, so the sign is dropped here. The positions below carry
        // it instead, once on each axis.
        ReplayFrame frame{.dt = std::fabs(f)};
        frame.before.push_back({.kind = InputEvent::Kind::Press, .position = {f, -f}});
        frame.before.push_back({.kind = InputEvent::Kind::Move, .position = {-f, f * 0.5f}});
        frame.before.push_back({.kind = InputEvent::Kind::Screen, .size = {800, 600}});
        frame.after.push_back({.kind = InputEvent::Kind::Release});
        frame.after.push_back(
            {.kind = InputEvent::Kind::Click, .target = "Canvas/Menu/StartButton"});
        frame.after.push_back({.kind = InputEvent::Kind::Type,
                               .target = "Canvas/Menu/NameField",
                               .text = "ß\t\"x\""});
        frame.after.push_back(
            {.kind = InputEvent::Kind::Call, .target = "GameManager.GameOver", .arg = true});
        r.frames.push_back(frame);
    }
    r.frames.push_back({});  // a frame with nothing fed

    std::string error;
    const auto back = Replay::Parse(r.ToJson(), &error);
    ASSERT_TRUE(back) << error;
    // Equality covers the events' kinds, targets and texts. The bit comparison that follows adds
    // what == on floats cannot see, such as the sign of a zero.
    EXPECT_EQ(*back, r);
    ASSERT_THAT(back->frames, SizeIs(r.frames.size()));
    for (std::size_t i = 0; i < r.frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Bits(back->frames[i].dt), Bits(r.frames[i].dt));
        for (std::size_t e = 0; e < r.frames[i].before.size(); ++e) {
            EXPECT_EQ(Bits(back->frames[i].before[e].position.x),
                      Bits(r.frames[i].before[e].position.x));
            EXPECT_EQ(Bits(back->frames[i].before[e].position.y),
                      Bits(r.frames[i].before[e].position.y));
        }
    }
}

TEST(Replay, TheRecorderTakesTheStartingProgressAndTheInputAroundEachFrame) {
    TempDir dir;
    // The values are picked for what should become of them: Level goes to its own field, Win and
    // EnemyName into the progress, while the fraction in Ground and the unknown Other are dropped.
    dir.Write("settings.json",
              R"({"Level": 2, "Win": 1, "EnemyName": "Ada", "Ground": 1.5, "Other": 4})");
    SettingsStore settings(dir.path());
    Input input;
    input.SetScreenSize(1000, 500);
    {
        ReplayRecorder recorder(dir.path() / "r.json", 42, settings, {1000, 500}, {});
        // From here on the recorder hears what happens to the input by itself. Clicks on named
        // objects do not pass through Input and are handed over with Record.
        recorder.Listen(input);
        input.Press({1.5f, 2.5f});
        recorder.Record({.kind = InputEvent::Kind::Click, .target = "A/B"});
        input.Move({3.0f, 4.0f});
        // StartFrame closes the list gathered so far and makes it the "before" of the new frame,
        // so press, click and move keep the order in which they came.
        recorder.StartFrame(0.02f, input);
        // This goes to the "after" of the frame just started, while the release and the new size
        // that follow wait for the next StartFrame.
        recorder.RecordAfterFrame({.kind = InputEvent::Kind::Click, .target = "C"});
        input.Release();
        input.SetScreenSize(640, 480);
        recorder.StartFrame(0.03f, input);
        // A phone's density and notch lay the interface out too.
        input.SetPointScale(3.0f);
        input.SetSafeInsets({141.0f, 141.0f, 0.0f, 63.5f});
        // Two separate calls changed the density and the insets, yet the frame gets a single
        // Screen event that holds both together with the current size.
        recorder.StartFrame(0.03f, input);
        recorder.StartFrame(0.03f, input);
        std::string error;
        ASSERT_TRUE(recorder.Save(&error)) << error;
    }
    input.Press({9.0f, 9.0f});  // no longer listened to: nothing dangles

    std::string error;
    const auto r = Replay::Load(dir.path() / "r.json", &error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->seed, 42u);
    EXPECT_EQ(r->level, 2);
    // Only the keys the game reads, and only as kinds it reads them: a
    // fraction counts as absent.
    EXPECT_EQ(r->progress,
              (std::map<std::string, Replay::StoredValue>{{"Win", 1}, {"EnemyName", "Ada"}}));
    EXPECT_EQ(r->screen, glm::ivec2(1000, 500));
    using K = InputEvent::Kind;
    // One frame for each of the four StartFrame calls.
    ASSERT_THAT(r->frames, SizeIs(4));
    EXPECT_EQ(r->frames[0].dt, 0.02f);
    EXPECT_THAT(r->frames[0].before,
                ElementsAreArray({InputEvent{.kind = K::Press, .position = {1.5f, 2.5f}},
                                  InputEvent{.kind = K::Click, .target = "A/B"},
                                  InputEvent{.kind = K::Move, .position = {3.0f, 4.0f}}}));
    EXPECT_THAT(r->frames[0].after,
                ElementsAreArray({InputEvent{.kind = K::Click, .target = "C"}}));
    ASSERT_THAT(r->frames[1].before, SizeIs(2));
    EXPECT_EQ(r->frames[1].before[0].kind, K::Release);
    EXPECT_EQ(r->frames[1].before[1], (InputEvent{.kind = K::Screen, .size = {640, 480}}));
    EXPECT_THAT(r->frames[1].after, IsEmpty());
    EXPECT_THAT(r->frames[2].before,
                ElementsAreArray({InputEvent{.kind = K::Screen,
                                             .size = {640, 480},
                                             .points = 3.0f,
                                             .insets = {141.0f, 141.0f, 0.0f, 63.5f}}}));
    EXPECT_THAT(r->frames[3].before, IsEmpty()) << "only a change is recorded";

    // The recorded event is fed to a fresh Input, which shows that density and insets also find
    // their way back when played.
    Input played;
    FeedInputEvent(r->frames[2].before[0], played, {});
    EXPECT_EQ(played.pointScale(), 3.0f);
    EXPECT_EQ(played.safeInsets(), (Input::Insets{141.0f, 141.0f, 0.0f, 63.5f}));
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted to make them
    // comparable. '-' sorts before '.', which puts "120000-2.json" ahead of "120000.json" although
    // it is the later session.
    std::sort(names.begin(), names.end());
    return names;
}

// The folder of a session per launch stays small: the oldest replays go
// first, by count and by size, and what killed writers left goes at once.
TEST(Replay, TheReplayFolderKeepsTheNewestWithinItsCountAndSize) {
    TempDir dir;
    const auto folder = dir.path() / "replays";
    // Ten sessions of a kilobyte; the last two began within the same second.
    for (int day = 1; day <= 9; ++day)
        dir.Write("replays/replay-2024010" + std::to_string(day) + "-120000.json",
                  std::string(1000, 'r'));
    dir.Write("replays/replay-20240109-120000-2.json", std::string(1000, 'r'));
    // The id of a process that has ended marks a temporary nobody will finish.
    const std::string dead = std::to_string(PidOfAnEndedProcess());
    dir.Write("replays/replay-20240101-120000.json.tmp-" + dead, std::string(1000, 't'));
    // The parent of the test process is alive while the test runs, so its id stands for a writer
    // still at work.
    const std::string live = "replays/replay-20240109-120000.json.tmp-" + std::to_string(getppid());
    dir.Write(live, "t");
    dir.Write("replays/notes.txt", "mine");

    // At most 8 kept before the new one, and at most 5 kB together.
    const auto file = NewReplayFile(folder, 9, 5500);
    EXPECT_EQ(file.parent_path(), folder);
    EXPECT_THAT(file.filename().string(), StartsWith("replay-"));
    EXPECT_THAT(NamesIn(folder),
                ElementsAreArray(std::vector<std::string>{
                    "notes.txt", "replay-20240106-120000.json", "replay-20240107-120000.json",
                    "replay-20240108-120000.json", "replay-20240109-120000-2.json",
                    "replay-20240109-120000.json",
                    "replay-20240109-120000.json.tmp-" + std::to_string(getppid())}))
        << "the newest five, the later of one second's two among them, and a live writer's "
           "temporary";

    // A count of 2 leaves one old session, and of the two from the same second it has to be the
    // one numbered 2.
    NewReplayFile(folder, 2);
    EXPECT_THAT(NamesIn(folder),
                ElementsAreArray(std::vector<std::string>{
                    "notes.txt", "replay-20240109-120000-2.json",
                    "replay-20240109-120000.json.tmp-" + std::to_string(getppid())}));
}

}  // namespace
}  // namespace ink::test
