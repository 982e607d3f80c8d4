/*
 * Once game time reaches the due mark, prints one line covering the frames added since the last
 * one, then empties the store.
 */
#include "frontends/FrameStats.h"

#include <algorithm>
#include <cstdio>

namespace ink {

void FrameStats::PrintIfDue(double now) {
    if (now < next_)
        return;
    next_ = now + 5.0;
    // Summary indexes into the sorted values, so it needs at least one frame.
    if (frames_.empty())
        return;
    std::printf("stats frames=%zu frame %s logic %s physics %s drawing %s\n", frames_.size(),
                Summary(&Frame::whole).c_str(), Summary(&Frame::logic).c_str(),
                Summary(&Frame::physics).c_str(), Summary(&Frame::drawing).c_str());
    std::fflush(stdout);
    frames_.clear();
}

std::string FrameStats::Summary(double Frame::*part) const {
    std::vector<double> v;
    v.reserve(frames_.size());
    for (const Frame& f : frames_)
        v.push_back(f.*part);
    std::sort(v.begin(), v.end());
    const double median = v[v.size() / 2];
    // With 200 frames this is index 198; with 50 it is 49, the slowest.
    const double p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    char text[64];
    std::snprintf(text, sizeof text, "median=%.2fms p99=%.2fms", median * 1e3, p99 * 1e3);
    return text;
}

}  // namespace ink
