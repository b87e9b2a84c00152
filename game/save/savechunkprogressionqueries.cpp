// The career questions asked of a profile's progression chunk: grade points,
// whether a colour's events are all graded, and which colour an event is for.
#include <string>

#include "game/save/progression.h"
#include "game/save/savechunkprogression.h"

uint32_t gaSaveGameChunkProgression::gradeAt(int32_t eventIndex) const {
    // An index outside the records, negative ones included, reads as grade 0, the same as an
    // ungraded event.
    if (eventIndex < 0 || static_cast<size_t>(eventIndex) >= eventRecords.size()) return 0;
    return eventRecords[static_cast<size_t>(eventIndex)].grade();
}

int32_t gaSaveGameChunkProgression::sumEventGradePoints() const {
    int32_t sum = 0;
    for (const EventRecord& e : eventRecords) {
        const uint32_t grade = e.grade();
        // Grades become points as 0 to 0, 1 to 1, 2 or 3 to 2, and 4 and above to 3; grades 0, 1,
        // 3 and 5 sum to 0+1+2+3 = 6.
        sum += grade == 0 ? 0 : grade == 1 ? 1 : grade <= 3 ? 2 : 3;
    }
    return sum;
}

bool gaSaveGameChunkProgression::allEventsHaveGrade(int32_t minimumGrade, const elName& exceptEvent,
                                                    int32_t colour, bool includeSpecial) const {
    const gaProgression* progression = gaProgression::instance();
    // With no progression table there is nothing to check, so the answer is true.
    if (!progression) return true;
    for (const gaProgression::Group& g : progression->groups)
        for (const gaEventInfo& e : g.events) {
            // A colour of -1 takes every colour.
            if (colour != -1 && !isEventForColour(e.eventName, colour)) continue;
            // Events of game 2 are passed over unless includeSpecial is set.
            if (e.game == 2 && !includeSpecial) continue;
            if (exceptEvent.isValid() && e.eventName == exceptEvent) continue;
            // gradeAt gives 0 for an index outside the records, so such an event fails any minimum
            // above 0.
            if (static_cast<int32_t>(gradeAt(e.eventIndex)) < minimumGrade) return false;
        }
    return true;
}

bool gaSaveGameChunkProgression::isEventForColour(const elName& eventName, int32_t colour) const {
    const gaProgression* progression = gaProgression::instance();
    const gaEventInfo* e = progression ? progression->findEvent(eventName) : nullptr;
    if (!e) return false;
    const std::string group = e->groupName.isValid() ? e->groupName.c_str() : "";
    // The tests run in this order, so a group name holding "testtrack" matches no colour, and one
    // holding both "red" and "blue" counts as colour 3; a name with none of the words, or no valid
    // name, is colour 2.
    if (group.find("testtrack") != std::string::npos) return false;
    if (group.find("red") != std::string::npos) return colour == 3;
    if (group.find("green") != std::string::npos) return colour == 0;
    if (group.find("blue") != std::string::npos) return colour == 1;
    return colour == 2;
}
