// The match line, "match N level=L result=win|loss time=T player_hp=P
// enemy_hp=E", one per finished match in every front end, and at the start
// the sword line, "sword N joints=J connected=C": how much of the drawn ink
// stayed on the sword. The session puts a reporter on each scene load and
// prints the lines.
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
    /// Where the sword line goes (standard output unless set): once for
    /// every match whose duel began.
    std::function<void(const std::string&)> printSword;
    int matchNumber = 0;

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    void Report(bool win);
    void ReportSword();
    /// The match has started and its sword line is owed: it is written a
    /// frame on, once every listener of the start has run.
    bool swordPending_ = false;
};

}  // namespace ink
