// The game's identity and the names derived from it.
#include "framework/game_info.h"

namespace framework {

std::string GameTitle;
int WeekNumber = 0;
std::string ProgramName;

namespace {

GameIdentity identity;

}  // namespace

void SetGameIdentity(const GameIdentity& given) {
    identity = given;
    if (identity.digest_values.size() > static_cast<std::size_t>(MaxDigestValues))
        identity.digest_values.resize(MaxDigestValues);
    identity.replay_magic.resize(8, ' ');
    GameTitle = identity.title;
    WeekNumber = identity.number;
    ProgramName = identity.command;
}

const GameIdentity& Identity() {
    return identity;
}

std::string WeekLabel() {
    return std::to_string(WeekNumber);
}

std::string WindowTitle() {
    // Appended, not a literal plus a temporary: GCC 12 warns falsely (-Wrestrict) on that at -O3.
    return std::string("#").append(std::to_string(WeekNumber)) + " : " + GameTitle + " " + WeekLabel();
}

std::string GameFolderFor(int week_number) {
    const std::string padded = "000" + std::to_string(week_number);
    return padded.substr(padded.size() - 3) + "/";
}

std::string GameFolder() {
    return GameFolderFor(WeekNumber);
}

}  // namespace framework
