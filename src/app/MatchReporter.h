// The match line, "match N level=L result=win|loss time=T player_hp=P
// enemy_hp=E", one per finished match in every front end: the session puts
// a reporter on each scene load and prints the lines.
#pragma once

#include <functional>
#include <string>

#include "platform/Component.h"

namespace ink {

/// Put on an object of a scene load; it reports every game over it sees.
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
