// Recording a session as it is played, and the window's folder of replays.
//
//   Recording   ReplayRecorder
//   The folder  NewReplayFile (oldest removed first, by the time in the name)
#include "app/ReplayRecorder.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "match/ProgressKeys.h"
#include "platform/Settings.h"
#include "platform/engine/AtomicFile.h"

namespace ink {

namespace {

// StartedBefore cuts ".json" off without checking, so it may only be given names that pass here.
bool IsReplayName(std::string_view name) {
    return name.starts_with("replay-") && name.ends_with(".json");
}

// Replay names sort by their start time, and the sessions of one second by
// the number NewReplayFile adds to the later ones: "replay-<stamp>.json",
// then "replay-<stamp>-2.json" and on.
bool StartedBefore(const std::string& a, const std::string& b) {
    // The key is the name up to the stamp and a number, 1 when there is none.
    // "replay-<stamp>.json" gives 1 and "replay-<stamp>-10.json" gives 10, after "-2"; comparing
    // plain text would put "-10" before "-2", and both before the first session.
    auto key = [](const std::string& name) {
        const std::string stem = name.substr(0, name.size() - std::string_view(".json").size());
        // "replay-" and a stamp "YYYYMMDD-HHMMSS"
        constexpr std::size_t kStampEnd = 7 + 15;
        if (stem.size() > kStampEnd + 1 && stem[kStampEnd] == '-') {
            const char* first = stem.data() + kStampEnd + 1;
            const char* last = stem.data() + stem.size();
            int n = 0;
            const auto [ptr, ec] = std::from_chars(first, last, n);
            // The rest of the stem must be one whole number that fits an int. Any other name is
            // compared by its full stem.
            if (ec == std::errc() && ptr == last)
                return std::pair(stem.substr(0, kStampEnd), n);
        }
        return std::pair(stem, 1);
    };
    return key(a) < key(b);
}

// UTC keeps the names in order when local time is set back an hour.
std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

}  // namespace

ReplayRecorder::ReplayRecorder(std::filesystem::path file, std::uint64_t seed,
                               const SettingsStore& settings, glm::ivec2 screen,
                               const std::filesystem::path& scene)
    : file_(std::move(file)), screen_(screen) {
    replay_.seed = seed;
    replay_.level = settings.GetInt(keys::kLevel, 0);
    for (const char* key : keys::kAll) {
        if (std::string_view(key) == keys::kLevel)
            continue;
        // A value of a kind the store does not read counts as absent, here too;
        // copying a text is no reason to warn that it is not a number.
        if (const auto stored = settings.Stored(key))
            std::visit([&](const auto& value) { replay_.progress.emplace(key, value); }, *stored);
    }
    replay_.screen = screen;
    if (!scene.empty()) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(scene, ec);
        replay_.scene = ec ? scene : absolute;
    }
}

ReplayRecorder::~ReplayRecorder() {
    if (input_)
        input_->SetEventLog(nullptr);
}

// The input writes into log_ through a pointer, so a recorder listens to one input at a time and
// lets go of the previous one first.
void ReplayRecorder::Listen(Input& input) {
    if (input_)
        input_->SetEventLog(nullptr);
    input_ = &input;
    input.SetEventLog(&log_);
}

// Moves logged pointer events behind what is already pending. Record calls this before adding its
// own event, so a press made before a click also comes before it in the frame.
void ReplayRecorder::TakePointerEvents() {
    for (const PointerEvent& p : log_)
        pending_.push_back(InputEvent::FromPointer(p));
    log_.clear();
}

void ReplayRecorder::Record(InputEvent event) {
    TakePointerEvents();
    pending_.push_back(std::move(event));
}

// With no frame recorded yet there is nothing to follow, so the event becomes input of the first
// frame.
void ReplayRecorder::RecordAfterFrame(InputEvent event) {
    if (replay_.frames.empty()) {
        Record(std::move(event));
        return;
    }
    replay_.frames.back().after.push_back(std::move(event));
}

void ReplayRecorder::StartFrame(float dt, const Input& input) {
    TakePointerEvents();
    // The interface is laid out by the screen's size, density and insets: a
    // replay plays its presses on the same layout.
    const glm::ivec2 screen{input.screenWidth(), input.screenHeight()};
    if (screen != screen_ || input.pointScale() != points_ || input.safeInsets() != insets_) {
        InputEvent resized;
        resized.kind = InputEvent::Kind::Screen;
        resized.size = screen;
        resized.points = input.pointScale();
        resized.insets = input.safeInsets();
        pending_.push_back(resized);
        screen_ = screen;
        points_ = input.pointScale();
        insets_ = input.safeInsets();
    }
    replay_.frames.push_back({dt, std::move(pending_), {}});
    pending_.clear();
}

bool ReplayRecorder::Save(std::string* error) {
    return replay_.Save(file_, error);
}

std::filesystem::path NewReplayFile(const std::filesystem::path& folder, int keep,
                                    std::uintmax_t maxBytes) {
    RemoveStaleTemporaries(folder, IsReplayName);
    std::error_code ec;
    struct Kept {
        std::filesystem::path file;
        std::uintmax_t bytes = 0;
    };
    std::vector<Kept> old;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (IsReplayName(it->path().filename().string())) {
            // A size that can't be read counts as 0 and has its own error code, since an error in
            // ec would end the walk.
            std::error_code sizeEc;
            const std::uintmax_t bytes = it->file_size(sizeEc);
            old.push_back({it->path(), sizeEc ? 0 : bytes});
        }
    }
    std::sort(old.begin(), old.end(), [](const Kept& a, const Kept& b) {
        return StartedBefore(a.file.filename().string(), b.file.filename().string());
    });
    // The newest first, as long as they fit.
    const std::size_t room = static_cast<std::size_t>(std::max(keep - 1, 0));
    // The total also counts removed files, so once the limit is passed every older file goes. With
    // a limit of 50 and sizes 30, 30 and 5 from the newest, the totals are 30, 60 and 65, and only
    // the first stays.
    std::uintmax_t total = 0;
    std::size_t kept = 0;
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        total += it->bytes;
        if (kept < room && total <= maxBytes)
            ++kept;
        else
            std::filesystem::remove(it->file, ec);
    }

    const std::string base = "replay-" + UtcStamp();
    std::filesystem::path file = folder / (base + ".json");
    for (int n = 2; std::filesystem::exists(file, ec) && n < 1000; ++n)
        file = folder / (base + "-" + std::to_string(n) + ".json");
    return file;
}

}  // namespace ink
