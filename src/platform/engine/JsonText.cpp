#include "platform/engine/JsonText.h"

#include <algorithm>
#include <cstdint>

namespace ink {

namespace {

using Json = nlohmann::json;

/// Takes the first error the parser meets and stops there. The parser's own
/// messages do not all say where (a number past a double's range does not),
/// but every error reaches a SAX handler with the count of bytes read.
class ErrorLocator : public nlohmann::json_sax<Json> {
public:
    std::size_t read = 0;
    std::string what;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        read = position;
        what = e.what();
        return false;
    }
};

/// The parser's message without its id and its own note of the place.
std::string Reason(std::string what) {
    if (what.starts_with("[json.exception.")) {
        if (const auto end = what.find("] "); end != std::string::npos)
            what.erase(0, end + 2);
    }
    if (what.starts_with("parse error")) {
        if (const auto colon = what.find(": "); colon != std::string::npos)
            what.erase(0, colon + 2);
    }
    // The parser quotes what it read, which may be binary junk.
    for (char& c : what)
        if (c < 0x20 || c > 0x7e)
            c = '?';
    return what;
}

}  // namespace

std::optional<Json> ParseJsonText(std::string_view text, std::string* error) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!j.is_discarded())
        return j;
    // Only a broken text pays for the second reading.
    ErrorLocator locator;
    if (Json::sax_parse(text.begin(), text.end(), &locator) || locator.what.empty()) {
        *error = "not valid JSON";
        return std::nullopt;
    }
    // Counted as the parser counts: the byte it stopped at is the column, and
    // the end of the text is a byte past the last one.
    const std::string_view seen = text.substr(0, std::min(locator.read, text.size()));
    const std::size_t lastBreak = seen.rfind('\n');
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(seen.begin(), seen.end(), '\n'));
    const std::size_t column =
        lastBreak == std::string_view::npos ? locator.read : locator.read - lastBreak - 1;
    *error = "not valid JSON at line " + std::to_string(line) + ", column " +
             std::to_string(column) + ": " + Reason(locator.what);
    return std::nullopt;
}

}  // namespace ink
