/*
 * Bridges the game's C++ to the browser page through small JavaScript functions, each behind a C++
 * wrapper that converts strings and numbers. Notices to the page go to hooks on Module, and a hook
 * that is not set is skipped. The main loop runs the other way: the browser calls Step, which
 * calls the game's frame.
 */
#include "platform/web/WebPage.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace ink {

namespace {

EM_JS(char*, StorageErrorText, (), {
    const text = (Module.inkStorage && Module.inkStorage.error) || "";
    return text ? allocateUTF8(text) : 0;
});

EM_JS(void, FirstFrameShown, (), {
    if (Module.onFirstFrame)
        Module.onFirstFrame();
});

EM_JS(void, FramePlayed, (double frames, double gameTime), {
    if (Module.onFrame)
        Module.onFrame(frames, gameTime);
});

// The blob's URL outlives the click by 60000 ms, since the browser may still be reading it after
// this returns.
EM_JS(int, OfferFile, (const char* path, const char* name), {
    var bytes;
    try {
        bytes = FS.readFile(UTF8ToString(path));
    } catch (e) {
        return 0;
    }
    var url = URL.createObjectURL(new Blob([bytes], {
        type:
            "application/json"
    }));
    var link = document.createElement("a");
    link.href = url;
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    document.body.removeChild(link);
    setTimeout(
        function() { URL.revokeObjectURL(url); }, 60000);
    return 1;
});

EM_JS(void, ControlsShown, (const char* json), {
    if (Module.onControls)
        Module.onControls(JSON.parse(UTF8ToString(json)));
});

void Step(void* arg) {
    auto& frame = *static_cast<std::function<bool()>*>(arg);
    if (!frame())
        emscripten_cancel_main_loop();
}

}  // namespace

void RunWebMainLoop(std::function<bool()> frame) {
    // Lives as long as the page: the loop may call it until the tab closes.
    auto* kept = new std::function<bool()>(std::move(frame));
    // Rate 0 follows the browser's display frames; false lets this call return, so `frame` must
    // not refer to locals of a caller that unwinds.
    emscripten_set_main_loop_arg(Step, kept, 0, false);
}

std::string WebStorageError() {
    char* text = StorageErrorText();
    if (!text)
        return {};
    std::string error(text);
    // allocateUTF8 took this buffer from malloc, so it is freed once `error` holds its own copy.
    std::free(text);
    return error;
}

void WebFirstFrameShown() {
    FirstFrameShown();
}

void WebFramePlayed(long frames, double gameTime) {
    FramePlayed(static_cast<double>(frames), gameTime);
}

bool WebOfferFile(const std::string& path, const std::string& name) {
    return OfferFile(path.c_str(), name.c_str()) != 0;
}

void WebControlsShown(const std::string& json) {
    ControlsShown(json.c_str());
}

double WebNow() {
    return emscripten_get_now();
}

}  // namespace ink
