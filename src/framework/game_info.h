// The game's identity: what the game tells the framework about itself at start-up (title,
// number in the series, command, credits, the choices of its title screen, its replay digest).
// The framework library names no game; every game fills one GameIdentity before RunProgram.
#pragma once

#include <string>
#include <vector>

namespace framework {

// A title-screen key that starts a sequenced song.
struct SongKey {
    int key = 0;       // key code (77 is M)
    std::string name;  // song file "music/<name>.ini"
    int seed = 0;      // pattern generator seed
    int step = 125;    // milliseconds per step
};

// One value of the replay digest besides the score: its name in mismatch messages, and whether
// it holds a float's bits (compared and shown as a float) or an integer.
struct DigestValue {
    std::string name;
    bool is_float = false;
};

inline constexpr int MaxDigestValues = 8;

struct GameIdentity {
    std::string title;    // "GameTitle": the title screen's heading and the window title
    int number = 0;       // the game's number in the series: the window title, the log, "Files/NNN/"
    std::string command;  // the command that starts the game; its replay checker is command + "-replay"
    std::vector<std::string> credits;  // the title screen's credit lines (up to 20)
    std::vector<SongKey> songs;        // title-screen keys that start songs
    // The labels of the title screen's modes (CurrentGameMode 0, 1, ...) and levels (CurrentLevel
    // 0, 1, ...); a game without a level choice leaves levels empty.
    std::vector<std::string> modes;
    std::vector<std::string> levels;
    int pad_count = 4;     // players whose pads the settings panel shows
    int badge_count = 16;  // badges the results panel draws
    int pointer_mode = 0;  // 1: the game is played with the mouse and the pointer is drawn in play
    // The engine test's target and sprite scale, run before the game's assets load; a target of
    // 0 skips it (the sprite budgets then stay at their start-up values).
    int engine_test_fps = 60;
    float engine_test_scale = 2;
    std::vector<DigestValue> digest_values;  // at most MaxDigestValues
    // The first eight bytes of the game's replay files.
    std::string replay_magic;
    // Per-user folders ($XDG_DATA_HOME/<name>/Files/) that earlier versions of the game wrote to;
    // start-up moves what they hold into the series' own per-user folder.
    std::vector<std::string> former_user_folders;
};

// Sets the identity, and with it GameTitle, WeekNumber and ProgramName.
void SetGameIdentity(const GameIdentity& identity);
const GameIdentity& Identity();

// The identity's title, number and command, kept as the flags the rest of the program reads.
extern std::string GameTitle;
extern int WeekNumber;
extern std::string ProgramName;

// The week number's digits as text.
std::string WeekLabel();
// "#" + WeekNumber + " : " + GameTitle + " " + WeekLabel.
std::string WindowTitle();
// The last three characters of "000" + number, followed by "/" (7 gives "007/", 1234 "234/").
std::string GameFolderFor(int week_number);
// The game folder of this game.
std::string GameFolder();

}  // namespace framework
