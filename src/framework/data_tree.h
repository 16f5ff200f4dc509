// The data tree: "Files/" beside the executable, which start-up enters, with the shared assets in
// "Common/" and the game's own folder beside them; and the folder that the program's own files
// (log, setup, scores, crash marker, screenshots) are written to, decided once at start-up.
#pragma once

#include <string>

namespace framework {

// What start-up found: the "Files/" folder it entered and the folder the program writes to.
struct DataTree {
    std::string folder;   // absolute
    std::string written;  // absolute, ends in '/'; empty when nothing can be written anywhere
    std::string reason;   // why written is not the tree itself; empty when it is
};

// Start-up's step into "Files/" from the executable's folder. A tree that can be written is
// written in place, as always. Otherwise (an installed package, a read-only mount) everything
// the program writes goes to the player's own copy of the tree's layout, shared by the games of
// the series, $XDG_DATA_HOME/halvik/Files/ (what a game kept in a per-user folder of its own
// before is moved there first), where files that are both read and written are also read first; that copy also stands
// in for a missing "Files/" (a lone copy of the program). When neither can be written, writes
// under the tree fail and the game runs on without keeping anything.
DataTree EnterDataTree();
// Logs where the program's files are written, as EnterDataTree decided.
void LogDataTree(const DataTree& tree);

// Enters "Files/" from the game folder: the folder start-up entered, or the folder above the
// current one before start-up has run (screens under test). False when it cannot be entered.
bool EnterDataFolder();
// Enters "Common/" beside the game folder. False, and still in the folder it started in, when
// there is no such folder (a partial copy), so the caller's way back still leads home.
bool EnterCommonFolder();

// Forgets what start-up decided and ends any redirection of writes.
void ResetDataTree();

}  // namespace framework
