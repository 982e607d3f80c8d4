// What the browser page offers the game besides its canvas: the main loop
// that hands control back to the browser every frame, the saves kept in
// IndexedDB, and telling the page that the game is on screen.
//
// The data folder `kDataFolder` is an IndexedDB mount: the page loads it
// before the game starts and writes it back after every file written there
// (web/pre.js).
#pragma once

#include <functional>
#include <string>

namespace ink {

inline constexpr const char* kWebDataFolder = "/data";

/// Calls `frame` once per display frame, returning to the browser between
/// calls, until it returns false. Returns at once: the page keeps running.
void RunWebMainLoop(std::function<bool()> frame);
/// Why the saves could not be written to IndexedDB, empty when they were.
std::string WebStorageError();
/// The first frame is drawn: the page takes its loading screen away.
void WebFirstFrameShown();
/// A frame was played: `frames` in all so far, the game clock at `gameTime`
/// seconds. Whatever drives the page from outside (the browser tests) waits
/// on these, never on the wall clock, which a loaded machine stretches.
void WebFramePlayed(long frames, double gameTime);
/// Hands the file at `path` (of the page's file system) to the player as a
/// download named `name`; false when it cannot be read.
bool WebOfferFile(const std::string& path, const std::string& name);
/// The controls on screen changed: `json` lists them (path, and x, y, w, h
/// in CSS pixels from the page's top-left), for whatever drives the page.
void WebControlsShown(const std::string& json);
/// Milliseconds since the page began to load.
double WebNow();

}  // namespace ink
