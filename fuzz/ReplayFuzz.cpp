// Fuzzes the replay reader: any bytes either read as a replay or give a
// message; a replay that reads writes back to text that reads as the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "inputfiles/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto replay = ink::Replay::Parse(text, &error);
    if (!replay) {
        if (error.empty()) {
            std::fprintf(stderr, "ReplayFuzz: rejected without a message\n");
            std::abort();
        }
        return 0;
    }
    const auto again = ink::Replay::Parse(replay->ToJson(), &error);
    if (!again || !(*again == *replay)) {
        std::fprintf(stderr, "ReplayFuzz: a replay did not survive writing and reading: %s\n",
                     error.c_str());
        std::abort();
    }
    return 0;
}
