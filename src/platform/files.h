// Text-file streams and folders. Every file of the program is read and written as text lines of
// 8-bit characters: ReadLine stops at a line feed, a zero byte or the end, and drops carriage
// returns; WriteLine writes each character's low 8 bits followed by CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct StreamData;
// An open stream; empty when opening failed.
using Stream = std::shared_ptr<StreamData>;

Stream ReadFile(const std::string& path);
// Creates or empties the file.
Stream WriteFile(const std::string& path);
std::string ReadLine(const Stream& stream);
// False when the bytes could not be written.
bool WriteLine(const Stream& stream, const std::string& line);
// True at the end of the stream (or for an empty handle).
bool Eof(const Stream& stream);
// Hands buffered bytes to the system now; false when they could not be written.
bool FlushStream(const Stream& stream);
// Flushes, waits for a written file to reach the disk, and closes; false when buffered bytes
// could not be written.
bool CloseStream(const Stream& stream);

// 0 absent, 1 file, 2 directory.
int FileType(const std::string& path);
bool CreateDir(const std::string& path);
// False (and the current folder unchanged) when the folder cannot be entered.
bool ChangeDir(const std::string& path);
std::string CurrentDir();
bool DeleteFile(const std::string& path);
// Replaces target with source in one step (both in the same folder), durably: the folder is
// synced after the rename.
bool RenameFile(const std::string& source, const std::string& target);

// Binary files (replays): the whole file at once. ReadBinaryFile fails for a file larger than
// max_bytes; WriteBinaryFile creates or empties the file and waits for its bytes to reach the
// disk. Both return false on any failure.
bool ReadBinaryFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t max_bytes);
bool WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Names of the files in a folder (its subfolders left out), sorted; under a redirected tree the
// mirror's files join the tree's. Empty when the folder cannot be read.
std::vector<std::string> ListFolder(const std::string& path);

// Moves what folder from holds into folder to (created if missing), keeping what to already
// holds: a name found in both stays in from, and subfolders of both are merged the same way.
// Folders of from left empty are removed. Returns true when from is gone entirely.
bool MergeFolderInto(const std::string& from, const std::string& to);

// Whether files can be created in the folder: one is created and removed again, so read-only
// mounts and permissions are both seen.
bool FolderWritable(const std::string& path);

// Sends what the program writes under tree (an absolute folder) to the same place under mirror,
// creating its folders as needed: WriteFile, CreateDir, DeleteFile, RenameFile and PNG saving
// use the mirror, and ReadFile and FileType look there first, so a file both read and written is
// found where it was last written. The current folder and every other read stay in tree. An
// empty mirror refuses every write under tree; an empty tree ends the redirection.
void RedirectWrites(const std::string& tree, const std::string& mirror);

}  // namespace platform
