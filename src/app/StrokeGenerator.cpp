#include "app/StrokeGenerator.h"

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>
#include <nlohmann/json.hpp>

#include "app/TextFile.h"
#include "platform/JsonNumber.h"
#include "platform/JsonText.h"
#include "platform/Random.h"

namespace ink {

namespace {

constexpr int kMinJoints = 20;
constexpr int kMaxJoints = 70;
constexpr float kMissChance = 0.1f;
/// The stroke keeps to within this angle of +x, so it always points at the opponent.
constexpr float kMaxHeading = 75.0f;
/// How far from the sword base a stroke may go: the stages are some 80 units
/// wide, and a point far out of reach (3e38) turns into no world point at all.
constexpr double kMaxReach = 1000.0;

glm::vec2 Heading(float degrees) {
    const float r = glm::radians(degrees);
    return {std::cos(r), std::sin(r)};
}

}  // namespace

StrokePoints RandomStroke(std::uint64_t seed, float jointDistance) {
    // Apart from the scene's own source, so the stroke does not shift the match's draws.
    Random random(seed ^ 0x5eed5eed5eed5eedull);
    const int joints = random.Range(kMinJoints, kMaxJoints + 1);
    const float length = static_cast<float>(joints) * jointDistance;
    const int bends = random.Range(0, 4);
    const bool misses = random.Value() < kMissChance;

    glm::vec2 at(0.0f);
    if (misses)
        at = Heading(random.Range(50.0f, 130.0f)) * random.Range(1.0f, 3.0f);
    float heading = random.Range(-35.0f, 35.0f);

    StrokePoints points{at};
    const float piece = length / static_cast<float>(bends + 1);
    for (int i = 0; i <= bends; ++i) {
        at += Heading(heading) * piece;
        points.push_back(at);
        heading = std::clamp(heading + random.Range(-45.0f, 45.0f), -kMaxHeading, kMaxHeading);
    }
    return points;
}

std::optional<std::vector<StrokePoints>> LoadStrokes(const std::filesystem::path& file,
                                                     std::string* error) {
    const std::optional<std::string> text = ReadTextFile(file);
    if (!text) {
        *error = file.string() + ": cannot read the strokes";
        return std::nullopt;
    }
    auto fail = [&](const std::string& problem) {
        *error = file.string() + ": " + problem;
        return std::nullopt;
    };
    std::string problem;
    const std::optional<nlohmann::json> parsed = ParseJsonText(*text, &problem);
    if (!parsed)
        return fail(problem);
    const nlohmann::json& j = *parsed;
    if (!j.is_array() || j.empty())
        return fail("expected a list of strokes");
    std::vector<StrokePoints> strokes;
    for (std::size_t s = 0; s < j.size(); ++s) {
        const std::string which = "stroke " + std::to_string(s + 1) + ": ";
        if (!j[s].is_array() || j[s].empty())
            return fail(which + "expected a list of [x, y] points");
        StrokePoints points;
        for (const auto& p : j[s]) {
            if (!p.is_array() || p.size() != 2 || !NumberFits<float>(p[0]) ||
                !NumberFits<float>(p[1]) || std::abs(p[0].get<double>()) > kMaxReach ||
                std::abs(p[1].get<double>()) > kMaxReach)
                return fail(which + "a point is [x, y] in world units from the sword base, " +
                            "each at most " + std::to_string(static_cast<int>(kMaxReach)));
            points.push_back({p[0].get<float>(), p[1].get<float>()});
        }
        strokes.push_back(std::move(points));
    }
    return strokes;
}

}  // namespace ink
