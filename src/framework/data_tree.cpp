// Where the program finds its data tree and where it writes. One decision at start-up; the
// platform's file services then send writes under a read-only tree to the player's own copy, so
// nothing else in the program knows that there may be two folders.
#include "framework/data_tree.h"

#include "framework/game_info.h"
#include "framework/log.h"
#include "platform/files.h"
#include "platform/system.h"

namespace framework {
namespace {

// The "Files/" folder start-up entered; empty before start-up.
std::string data_folder;
// What start-up moved from an earlier version's per-user folder, for the log (which opens after).
std::string former_copies_note;

std::string WithSlash(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// Files can be created in the tree and in its game folder.
bool TreeWritable() {
    const std::string game = GameFolder();
    return platform::FolderWritable(".") && (platform::FileType(game) != 2 || platform::FolderWritable(game));
}

// The players' own folder of every game of the series ($XDG_DATA_HOME/halvik/): one Files/
// tree, its Setup.ini shared by the games and a game folder for each, as in the installed tree.
constexpr const char* kSeriesUserFolder = "halvik";

// Moves the files an earlier version of the game kept in a per-user folder of its own into the
// series' copy, so that the player's settings, scores and replays carry over.
void AdoptFormerCopies(const std::string& user_folder, const std::string& copy) {
    const std::string parent = user_folder.substr(0, user_folder.find_last_of('/', user_folder.size() - 2) + 1);
    for (const std::string& name : Identity().former_user_folders) {
        const std::string former = parent + name + "/Files/";
        if (name.empty() || platform::FileType(former) != 2) continue;
        const bool whole = platform::MergeFolderInto(former, copy);
        former_copies_note += "\tMoved the files of " + former + " to " + copy +
                              (whole ? "" : " (files of the same names kept in both)");
        platform::MergeFolderInto(parent + name + "/", user_folder);
    }
}

// The player's own copy of the tree's layout, with its game folder, ready to be written; empty
// when it cannot be made.
std::string PrepareOwnCopy() {
    const std::string user_folder = platform::UserDataFolder(kSeriesUserFolder);
    if (user_folder.empty()) return "";
    const std::string copy = user_folder + "Files/";
    AdoptFormerCopies(user_folder, copy);
    if (!platform::CreateDir(copy) || !platform::CreateDir(copy + GameFolder())) return "";
    return platform::FolderWritable(copy) ? copy : "";
}

}  // namespace

DataTree EnterDataTree() {
    DataTree tree;
    if (!platform::ChangeDir("Files/")) {
        // No tree beside the program: its own copy becomes the tree, or nothing is written here.
        tree.reason = "No Files/ folder beside the program";
        const std::string copy = PrepareOwnCopy();
        if (!copy.empty() && platform::ChangeDir(copy)) {
            tree.written = copy;
        } else {
            platform::RedirectWrites(platform::CurrentDir(), "");
        }
        tree.folder = data_folder = platform::CurrentDir();
        return tree;
    }
    tree.folder = data_folder = platform::CurrentDir();
    if (TreeWritable()) {
        tree.written = WithSlash(tree.folder);
        return tree;
    }
    tree.reason = WithSlash(tree.folder) + " cannot be written";
    tree.written = PrepareOwnCopy();
    // Without a copy the writes are still tried in place, where a writable file may yet take them.
    if (!tree.written.empty()) platform::RedirectWrites(tree.folder, tree.written);
    return tree;
}

void LogDataTree(const DataTree& tree) {
    if (!former_copies_note.empty()) LogLine(former_copies_note);
    former_copies_note.clear();
    if (!tree.reason.empty()) LogLine("\t" + tree.reason);
    if (tree.written.empty()) {
        // The log itself may be among what cannot be written.
        const std::string line =
            "Nothing can be written there or in the player's folder: settings and scores are not kept";
        LogLine("\t" + line);
        platform::Print(line);
    } else {
        LogLine("\tSaving To : " + tree.written);
    }
}

bool EnterDataFolder() {
    return platform::ChangeDir(data_folder.empty() ? std::string("..") : data_folder);
}

bool EnterCommonFolder() {
    const std::string start = platform::CurrentDir();
    if (EnterDataFolder() && platform::ChangeDir("Common/")) return true;
    platform::ChangeDir(start);
    return false;
}

void ResetDataTree() {
    data_folder.clear();
    platform::RedirectWrites("", "");
}

}  // namespace framework
