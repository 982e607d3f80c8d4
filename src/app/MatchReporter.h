// Prints one line per finished match in headless runs.
#pragma once

#include <functional>
#include <string>

#include "platform/Component.h"

namespace ink {

/// Put on an object of each scene load; it reports every game over it sees.
class MatchReporter : public Component {
public:
    /// Where the lines go (standard output unless set).
    std::function<void(const std::string&)> print;
    int matchNumber = 0;

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnCreate() override;

private:
    void Report(bool win);
};

}  // namespace ink
