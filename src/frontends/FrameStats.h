// Frame times, the whole frame and its parts (logic, physics, drawing),
// summarised on standard output every few seconds of game time: what a
// front end's --stats prints.
#pragma once

#include <string>
#include <vector>

namespace ink {

class FrameStats {
public:
    /// Seconds.
    struct Frame {
        double whole = 0, logic = 0, physics = 0, drawing = 0;
    };
    void Add(const Frame& f) { frames_.push_back(f); }
    /// Prints the median and 99th percentile of each part, when due at game time `now`.
    void PrintIfDue(double now);

private:
    std::string Summary(double Frame::*part) const;

    std::vector<Frame> frames_;
    double next_ = 5.0;
};

}  // namespace ink
