#include "app/StrokeGenerator.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/Random.h"
#include "platform/engine/FileRead.h"
#include "platform/engine/JsonNumber.h"
#include "platform/engine/JsonText.h"

namespace ink {

namespace {

constexpr int kMinJoints = 20;
constexpr int kMaxJoints = 70;
/// A stub's joints: the first lies at the press, one more every spacing.
constexpr int kMinStubJoints = 4;
constexpr int kMaxStubJoints = 10;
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

constexpr std::pair<std::string_view, StrokeStyle> kStyles[] = {
    {"bent", StrokeStyle::Bent},
    {"straight", StrokeStyle::Straight},
    {"curved", StrokeStyle::Curved},
    {"hooked", StrokeStyle::Hooked},
    {"attachments", StrokeStyle::Attachments},
    {"stub", StrokeStyle::Stub},
    {"mixed", StrokeStyle::Mixed},
};

/// Points along an arc from `at`, starting at `heading` and turning by
/// `turn` degrees over `length`, a point every few joints.
void AddArc(StrokePoints& points, glm::vec2 at, float heading, float turn, float length) {
    constexpr int kPieces = 12;
    const float piece = length / kPieces;
    for (int i = 0; i < kPieces; ++i) {
        at += Heading(heading + turn * (static_cast<float>(i) + 0.5f) / kPieces) * piece;
        points.push_back(at);
    }
}

}  // namespace

std::optional<StrokeStyle> StrokeStyleNamed(std::string_view name) {
    for (const auto& [word, style] : kStyles)
        if (word == name)
            return style;
    return std::nullopt;
}

const char* StrokeStyleNames() {
    return "bent|straight|curved|hooked|attachments|stub|mixed";
}

const char* StrokeStyleName(StrokeStyle style) {
    for (const auto& [word, s] : kStyles)
        if (s == style)
            return word.data();
    return "?";
}

std::vector<StrokeStyle> EveryStrokeStyle() {
    std::vector<StrokeStyle> styles;
    for (const auto& [word, style] : kStyles)
        if (style != StrokeStyle::Mixed)
            styles.push_back(style);
    return styles;
}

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

StrokePoints StyledStroke(StrokeStyle style, std::uint64_t seed, float jointDistance,
                          const std::vector<glm::vec2>& attachments) {
    if (style == StrokeStyle::Bent)
        return RandomStroke(seed, jointDistance);
    // Apart from RandomStroke's source: a style is not the bent stroke redrawn.
    Random random(seed ^ 0x57e1e57e1e57e1e5ull);
    // The mix is of the full-length styles, as it was before there were stubs.
    if (style == StrokeStyle::Mixed)
        style = kStyles[random.Range(0, 5)].second;
    if (style == StrokeStyle::Bent)
        return RandomStroke(seed, jointDistance);
    if (style == StrokeStyle::Stub) {
        const int spacings = random.Range(kMinStubJoints, kMaxStubJoints);
        const float length = static_cast<float>(spacings) * jointDistance;
        return {glm::vec2(0.0f), Heading(random.Range(-35.0f, 35.0f)) * length};
    }
    const float length =
        static_cast<float>(random.Range(kMinJoints, kMaxJoints + 1)) * jointDistance;
    StrokePoints points{glm::vec2(0.0f)};
    switch (style) {
        case StrokeStyle::Curved: {
            // Bowed up or down, and aimed so that its tip still comes round toward the opponent.
            const float turn = random.Range(50.0f, 110.0f) * (random.Value() < 0.5f ? 1.0f : -1.0f);
            AddArc(points, points.back(), -0.5f * turn + random.Range(-15.0f, 15.0f), turn, length);
            break;
        }
        case StrokeStyle::Hooked: {
            const float heading = random.Range(-20.0f, 20.0f);
            const float shaft = random.Range(0.6f, 0.8f) * length;
            points.push_back(Heading(heading) * shaft);
            const float back =
                random.Range(110.0f, 160.0f) * (random.Value() < 0.5f ? 1.0f : -1.0f);
            points.push_back(points.back() + Heading(heading + back) * (length - shaft));
            break;
        }
        case StrokeStyle::Attachments: {
            std::vector<glm::vec2> stops = attachments;
            std::sort(stops.begin(), stops.end(),
                      [](glm::vec2 a, glm::vec2 b) { return glm::dot(a, a) < glm::dot(b, b); });
            float left = length;
            for (glm::vec2 stop : stops) {
                left -= glm::distance(points.back(), stop);
                points.push_back(stop);
            }
            // On past the last stop (or out of the base) with what ink is left,
            // so that the blade reaches beyond the attachment it carries.
            const glm::vec2 from = points.size() > 1 ? points[points.size() - 2] : glm::vec2(-1, 0);
            const glm::vec2 along = points.back() - from;
            const float heading =
                std::clamp(glm::degrees(std::atan2(along.y, along.x)), -kMaxHeading, kMaxHeading) +
                random.Range(-10.0f, 10.0f);
            points.push_back(points.back() + Heading(heading) * std::max(left, 2.0f));
            break;
        }
        default:
            points.push_back(Heading(random.Range(-35.0f, 35.0f)) * length);
            break;
    }
    return points;
}

std::optional<std::vector<StrokePoints>> LoadStrokes(const std::filesystem::path& file,
                                                     std::string* error) {
    const FileRead read = ReadWholeFile(file, file_limits::kStrokes);
    if (!read.ok()) {
        *error = file.string() + ": cannot read the strokes: it " + read.reason;
        return std::nullopt;
    }
    const std::string* text = &read.bytes;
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
