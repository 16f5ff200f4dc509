// Text-file streams and folders over stdio and POSIX calls. Lines are 8-bit: reading stops at a
// line feed, a zero byte or the end and drops carriage returns; writing ends lines with CR LF.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/internal.h"

namespace platform {

struct StreamData {
    std::FILE* file = nullptr;
    bool writing = false;

    StreamData(std::FILE* f, bool w) : file(f), writing(w) {}
    StreamData(const StreamData&) = delete;
    StreamData& operator=(const StreamData&) = delete;
    ~StreamData() {
        if (file) std::fclose(file);
        detail::NoteObjectReleased();
    }
};

namespace {

// Where writes under a tree that cannot be written go instead (RedirectWrites); both absolute,
// without a trailing '/'. An empty tree means no redirection.
struct Redirection {
    std::string tree, mirror;
};
Redirection redirection;

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The absolute form of path, with "." and ".." resolved by their names (the data tree holds no
// links that would make that differ from the real folders).
std::string AbsolutePath(const std::string& path) {
    const std::string joined = !path.empty() && path[0] == '/' ? path : CurrentDir() + "/" + path;
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= joined.size()) {
        std::string::size_type end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::string part = joined.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string absolute;
    for (const std::string& part : parts) absolute += "/" + part;
    return absolute.empty() ? "/" : absolute;
}

// Whether path lies under the redirected tree; fills the same place under the mirror.
bool Redirected(const std::string& path, std::string& in_mirror) {
    if (redirection.tree.empty() || path.empty()) return false;
    const std::string absolute = AbsolutePath(path);
    const std::string& tree = redirection.tree;
    if (absolute != tree && absolute.compare(0, tree.size() + 1, tree + "/") != 0) return false;
    in_mirror = redirection.mirror.empty() ? "" : redirection.mirror + absolute.substr(tree.size());
    return true;
}

// Creates every folder above path that is missing.
void CreateParents(const std::string& path) {
    for (std::string::size_type slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0777);
    }
}

// The path a write goes to: the mirror's copy under a redirected tree (its folders created),
// empty when writes there are refused.
std::string WritePath(const std::string& path) {
    std::string in_mirror;
    if (!Redirected(path, in_mirror)) return path;
    if (!in_mirror.empty()) CreateParents(in_mirror);
    return in_mirror;
}

// The path a read goes to: the mirror's copy when there is one, else the path itself.
std::string ReadPath(const std::string& path) {
    std::string in_mirror;
    struct stat info {};
    if (Redirected(path, in_mirror) && !in_mirror.empty() && stat(in_mirror.c_str(), &info) == 0)
        return in_mirror;
    return path;
}

Stream Open(const std::string& path, bool writing) {
    // Binary mode: the line format is handled here, byte for byte.
    std::FILE* file = std::fopen(path.c_str(), writing ? "wb" : "rb");
    if (!file) return nullptr;
    // A folder opens for reading on Linux and then fails every read: it is not a file.
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return std::make_shared<StreamData>(file, writing);
}

bool Readable(const Stream& stream) {
    return stream && stream->file && !stream->writing;
}

}  // namespace

Stream ReadFile(const std::string& path) {
    return Open(ReadPath(path), false);
}

Stream WriteFile(const std::string& path) {
    const std::string target = WritePath(path);
    return target.empty() ? nullptr : Open(target, true);
}

std::string ReadLine(const Stream& stream) {
    std::string line;
    if (!Readable(stream)) return line;
    for (;;) {
        const int byte = std::getc(stream->file);
        if (byte == EOF || byte == 10 || byte == 0) break;
        if (byte == 13) continue;
        line.push_back(static_cast<char>(byte));
    }
    return line;
}

bool WriteLine(const Stream& stream, const std::string& line) {
    if (!stream || !stream->file || !stream->writing) return false;
    std::FILE* file = stream->file;
    // std::string holds bytes, so every character is already its code modulo 256.
    if (!line.empty() && std::fwrite(line.data(), 1, line.size(), file) != line.size()) return false;
    if (std::fwrite("\r\n", 1, 2, file) != 2) return false;
    return std::ferror(file) == 0;
}

bool Eof(const Stream& stream) {
    if (!Readable(stream)) return true;
    // Peeking makes Eof true right after the last line, whether or not it ended in a line feed.
    const int byte = std::getc(stream->file);
    if (byte == EOF) return true;
    std::ungetc(byte, stream->file);
    return false;
}

bool FlushStream(const Stream& stream) {
    if (!stream || !stream->file || !stream->writing) return false;
    return std::fflush(stream->file) == 0 && std::ferror(stream->file) == 0;
}

bool CloseStream(const Stream& stream) {
    if (!stream || !stream->file) return false;
    // A written file reaches the disk before it is closed, so a file that is then renamed over
    // an old one is whole even after a power cut.
    if (stream->writing && std::fflush(stream->file) == 0) fsync(fileno(stream->file));
    const bool had_error = std::ferror(stream->file) != 0;
    const bool closed = std::fclose(stream->file) == 0;
    stream->file = nullptr;
    return closed && !had_error;
}

int FileType(const std::string& path) {
    struct stat info {};
    if (path.empty() || stat(ReadPath(path).c_str(), &info) != 0) return 0;
    return S_ISDIR(info.st_mode) ? 2 : 1;
}

bool CreateDir(const std::string& path) {
    const std::string target = WritePath(path);
    if (target.empty()) return false;
    if (mkdir(target.c_str(), 0777) == 0) return true;
    // A folder that is already there is what the caller wanted.
    struct stat info {};
    return errno == EEXIST && stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ChangeDir(const std::string& path) {
    return !path.empty() && chdir(path.c_str()) == 0;
}

std::string CurrentDir() {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return "";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool DeleteFile(const std::string& path) {
    const std::string target = WritePath(path);
    return !target.empty() && unlink(target.c_str()) == 0;
}

bool RenameFile(const std::string& source_path, const std::string& target_path) {
    const std::string source = WritePath(source_path), target = WritePath(target_path);
    if (source.empty() || target.empty() || std::rename(source.c_str(), target.c_str()) != 0) return false;
    // The folder's entry is what a power cut could lose; syncing the folder keeps the rename.
    const std::string::size_type slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
    return true;
}

bool ReadBinaryFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t max_bytes) {
    bytes.clear();
    const Stream stream = Open(ReadPath(path), false);
    if (!stream) return false;
    std::uint8_t buffer[65536];
    for (;;) {
        const std::size_t count = std::fread(buffer, 1, sizeof buffer, stream->file);
        if (bytes.size() + count > max_bytes) return false;
        bytes.insert(bytes.end(), buffer, buffer + count);
        if (count < sizeof buffer) break;
    }
    return std::ferror(stream->file) == 0;
}

bool WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const Stream stream = WriteFile(path);
    if (!stream) return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stream->file) == bytes.size();
    return CloseStream(stream) && written;
}

namespace {

void AddFilesOf(const std::string& folder, std::vector<std::string>& names) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (stat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(name);
    }
    closedir(dir);
}

}  // namespace

bool MergeFolderInto(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(from, error)) return false;
    fs::create_directories(to, error);
    bool all_moved = true;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, error)) {
        const fs::path target = fs::path(to) / entry.path().filename();
        if (entry.is_directory(error) && !entry.is_symlink(error) && fs::is_directory(target, error)) {
            all_moved = MergeFolderInto(entry.path().string(), target.string()) && all_moved;
        } else if (fs::symlink_status(target, error).type() == fs::file_type::not_found) {
            fs::rename(entry.path(), target, error);
            all_moved = !error && all_moved;
        } else {
            all_moved = false;
        }
    }
    if (error) return false;
    return all_moved && fs::remove(from, error);
}

std::vector<std::string> ListFolder(const std::string& path) {
    std::vector<std::string> names;
    const std::string folder = path.empty() ? "." : path;
    AddFilesOf(folder, names);
    std::string in_mirror;
    if (Redirected(folder, in_mirror) && !in_mirror.empty()) AddFilesOf(in_mirror, names);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool FolderWritable(const std::string& path) {
    const std::string probe =
        WithoutTrailingSlash(path.empty() ? "." : path) + "/.write-test-" + std::to_string(getpid());
    const int descriptor = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (descriptor < 0) return false;
    close(descriptor);
    unlink(probe.c_str());
    return true;
}

void RedirectWrites(const std::string& tree, const std::string& mirror) {
    redirection.tree = tree.empty() ? "" : AbsolutePath(tree);
    redirection.mirror = mirror.empty() ? "" : AbsolutePath(mirror);
}

namespace detail {

std::string WritePath(const std::string& path) {
    return platform::WritePath(path);
}

}  // namespace detail

}  // namespace platform
