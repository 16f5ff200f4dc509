// Text streams (line rules, 8-bit round trip, write errors) and folder operations, in a private
// temporary folder.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system.h"

namespace {

using namespace platform;

// Each test gets its own folder from mkdtemp and may change the current folder; TearDown returns
// to the starting folder before deleting the test folder, so later tests start where this one did.
class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array
        // and is copied to dir_ only after the call.
        char pattern[] = "/tmp/vantor-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        start_dir_ = CurrentDir();
    }
    void TearDown() override {
        ASSERT_TRUE(ChangeDir(start_dir_));
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void WriteRaw(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string ReadRaw(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> ReadAll(const std::string& name) const {
        std::vector<std::string> lines;
        Stream in = ReadFile(Path(name));
        // EXPECT rather than ASSERT, since googletest's fatal assertions only compile in functions
        // returning void.
        EXPECT_TRUE(in);
        while (!Eof(in)) lines.push_back(ReadLine(in));
        return lines;
    }

    std::string dir_;
    std::string start_dir_;
};

using Lines = std::vector<std::string>;

TEST_F(Files, CrLfLinesAndAFinalLineWithoutLineFeed) {
    WriteRaw("a.txt", "one\r\ntwo\r\n\r\nthree");
    Stream in = ReadFile(Path("a.txt"));
    ASSERT_TRUE(in);
    EXPECT_EQ(ReadLine(in), "one");
    EXPECT_EQ(ReadLine(in), "two");
    EXPECT_EQ(ReadLine(in), "");
    // The last line has no line feed, yet Eof stays false until it has been read; after that,
    // reads give "".
    EXPECT_FALSE(Eof(in));
    EXPECT_EQ(ReadLine(in), "three");
    EXPECT_TRUE(Eof(in));
    EXPECT_EQ(ReadLine(in), "");
}

// Eof turns true right after a final line feed, so no trailing empty line is produced, and an
// empty file yields no lines.
TEST_F(Files, EofIsTrueRightAfterAFinalLineFeed) {
    WriteRaw("lf.txt", "a\nb\n");
    EXPECT_EQ(ReadAll("lf.txt"), (Lines{"a", "b"}));
    WriteRaw("empty.txt", "");
    EXPECT_EQ(ReadAll("empty.txt"), Lines{});
}

TEST_F(Files, ZeroByteEndsALineAndCarriageReturnsVanishAnywhere) {
    // The length argument keeps the zero byte, where a conversion from the literal alone would
    // stop; the zero closes "ab" and the carriage returns inside "\re\rf" are dropped to give
    // "ef".
    WriteRaw("z.txt", std::string("ab\0cd\n\re\rf\r\n", 12));
    EXPECT_EQ(ReadAll("z.txt"), (Lines{"ab", "cd", "ef"}));
}

TEST_F(Files, WriteLineEndsLinesWithCrLfAndKeepsAll8BitCodes) {
    std::string every;
    // Line feed and carriage return are left out because reading treats them as line breaks, and
    // code 0 because it ends a line.
    for (int code = 1; code <= 255; ++code)
        if (code != 10 && code != 13) every.push_back(static_cast<char>(code));
    Stream out = WriteFile(Path("w.txt"));
    ASSERT_TRUE(out);
    EXPECT_TRUE(WriteLine(out, "first"));
    EXPECT_TRUE(WriteLine(out, ""));
    EXPECT_TRUE(WriteLine(out, every));
    EXPECT_TRUE(CloseStream(out));
    EXPECT_EQ(ReadRaw("w.txt"), "first\r\n\r\n" + every + "\r\n");
    EXPECT_EQ(ReadAll("w.txt"), (Lines{"first", "", every}));
}

TEST_F(Files, WriteFileEmptiesAnExistingFile) {
    WriteRaw("old.txt", "old contents\r\n");
    Stream out = WriteFile(Path("old.txt"));
    ASSERT_TRUE(out);
    EXPECT_TRUE(CloseStream(out));
    EXPECT_EQ(ReadRaw("old.txt"), "");
}

TEST_F(Files, WriteErrorsAreReported) {
    // /dev/full accepts the open and fails every write.
    Stream out = WriteFile("/dev/full");
    ASSERT_TRUE(out);
    // The short line only reaches the buffer, so the write error appears first at CloseStream.
    EXPECT_TRUE(WriteLine(out, "buffered"));
    EXPECT_FALSE(CloseStream(out));
    Stream big = WriteFile("/dev/full");
    // A line of 1 MiB must be written through at once, so WriteLine itself fails.
    EXPECT_FALSE(WriteLine(big, std::string(1 << 20, 'x')));  // larger than any buffer
    EXPECT_FALSE(CloseStream(big));
}

TEST_F(Files, MissingFilesAndEmptyHandles) {
    EXPECT_FALSE(ReadFile(Path("missing.txt")));
    EXPECT_FALSE(WriteFile(Path("no/such/folder.txt")));
    EXPECT_FALSE(ReadFile(dir_));  // a folder is not a readable file
    EXPECT_FALSE(WriteFile(dir_));
    // A default Stream is empty; every call on it fails or reads as finished, without effect.
    const Stream none;
    EXPECT_TRUE(Eof(none));
    EXPECT_EQ(ReadLine(none), "");
    EXPECT_FALSE(WriteLine(none, "x"));
    EXPECT_FALSE(CloseStream(none));
    // A stream used the wrong way round, or after closing, does nothing.
    WriteRaw("r.txt", "line\n");
    Stream in = ReadFile(Path("r.txt"));
    // Writing to a read stream fails and leaves the file as it was; after closing, a second close
    // fails and the stream reads as finished.
    EXPECT_FALSE(WriteLine(in, "x"));
    EXPECT_TRUE(CloseStream(in));
    EXPECT_FALSE(CloseStream(in));
    EXPECT_TRUE(Eof(in));
    EXPECT_EQ(ReadLine(in), "");
    EXPECT_EQ(ReadRaw("r.txt"), "line\n");
}

TEST_F(Files, ReleasedStreamsAreCountedByReclaim) {
    WriteRaw("r.txt", "x\n");
    // Clears any count left from earlier streams so the checks below start at zero.
    Reclaim();
    {
        Stream a = ReadFile(Path("r.txt"));
        Stream b = WriteFile(Path("w.txt"));
        // The copy shares a's stream, so the three handles count as two streams when they go out
        // of scope.
        Stream c = a;
        EXPECT_EQ(Reclaim(), 0);
        CloseStream(b);  // closing is not releasing
        EXPECT_EQ(Reclaim(), 0);
    }
    EXPECT_EQ(Reclaim(), 2);
    // Each call reports the releases since the previous call.
    EXPECT_EQ(Reclaim(), 0);
}

TEST_F(Files, FileTypeCreateDirAndDeleteFile) {
    WriteRaw("f.txt", "x");
    EXPECT_EQ(FileType(Path("f.txt")), 1);
    EXPECT_EQ(FileType(dir_), 2);
    EXPECT_EQ(FileType(Path("absent")), 0);
    EXPECT_EQ(FileType(""), 0);

    EXPECT_TRUE(CreateDir(Path("sub")));
    EXPECT_EQ(FileType(Path("sub")), 2);
    // CreateDir succeeds on an existing folder but fails on a file or a missing parent folder.
    EXPECT_TRUE(CreateDir(Path("sub")));  // already there
    EXPECT_FALSE(CreateDir(Path("f.txt")));
    EXPECT_FALSE(CreateDir(Path("no/such")));

    EXPECT_TRUE(DeleteFile(Path("f.txt")));
    EXPECT_EQ(FileType(Path("f.txt")), 0);
    EXPECT_FALSE(DeleteFile(Path("f.txt")));
    EXPECT_FALSE(DeleteFile(Path("sub")));  // folders are not files
    EXPECT_EQ(FileType(Path("sub")), 2);
}

TEST_F(Files, ChangeDirFailureLeavesTheFolder) {
    ASSERT_TRUE(ChangeDir(dir_));
    const std::string here = CurrentDir();
    EXPECT_EQ(FileType(here), 2);
    WriteRaw("plain", "x");
    EXPECT_FALSE(ChangeDir("absent"));
    EXPECT_FALSE(ChangeDir("plain"));
    // Every failed ChangeDir leaves the current folder unchanged.
    EXPECT_FALSE(ChangeDir(""));
    EXPECT_EQ(CurrentDir(), here);
    ASSERT_TRUE(CreateDir("inner"));
    EXPECT_TRUE(ChangeDir("inner"));
    EXPECT_EQ(CurrentDir(), here + "/inner");
    EXPECT_EQ(FileType("../plain"), 1);  // relative paths follow the current folder
}

TEST_F(Files, RenameReplacesTheTarget) {
    WriteRaw("new.tmp", "new\r\n");
    WriteRaw("data.txt", "old\r\n");
    EXPECT_TRUE(RenameFile(Path("new.tmp"), Path("data.txt")));
    EXPECT_EQ(FileType(Path("new.tmp")), 0);
    EXPECT_EQ(ReadRaw("data.txt"), "new\r\n");
    // The source is gone after the first rename, so the second fails and the target keeps its
    // contents.
    EXPECT_FALSE(RenameFile(Path("new.tmp"), Path("data.txt")));
    EXPECT_EQ(ReadRaw("data.txt"), "new\r\n");
}

}  // namespace

// A redirected tree: writes land in the mirror (folders made as needed), reads and tests look
// there first, a sibling whose name merely starts like the tree is left alone, and an empty
// mirror refuses writes under the tree.
TEST_F(Files, WritesUnderARedirectedTreeGoToItsMirror) {
    ASSERT_TRUE(CreateDir(Path("tree")) && CreateDir(Path("tree/042")) && CreateDir(Path("tree2")));
    WriteRaw("tree/Setup.ini", "installed");
    WriteRaw("tree/042/icons.png", "asset");
    ASSERT_TRUE(ChangeDir(Path("tree/042")));
    // Writes under tree now go to home/Files, which does not exist yet; reads still fall back to
    // tree while the mirror lacks a file.
    RedirectWrites(Path("tree"), Path("home/Files"));
    EXPECT_EQ(ReadLine(ReadFile("../Setup.ini")), "installed");
    Stream out = WriteFile("../Setup.ini");
    ASSERT_TRUE(WriteLine(out, "mine") && CloseStream(out));
    ASSERT_TRUE(CloseStream(WriteFile("scores.tmp")));
    EXPECT_TRUE(RenameFile("scores.tmp", "scores.dat"));
    EXPECT_TRUE(CreateDir("replays"));
    // tree2 merely starts like tree, so this file lands in tree2 itself.
    EXPECT_TRUE(CloseStream(WriteFile(Path("tree2/elsewhere.txt"))));
    EXPECT_EQ(ReadLine(ReadFile("../Setup.ini")), "mine");
    EXPECT_EQ(FileType("scores.dat"), 1);
    EXPECT_EQ(FileType("replays"), 2);
    EXPECT_EQ(FileType("icons.png"), 1);
    EXPECT_TRUE(DeleteFile("scores.dat"));
    // An empty mirror leaves the tree redirected but refuses writes under it.
    RedirectWrites(Path("tree"), "");
    EXPECT_FALSE(WriteFile("crash.dat"));
    RedirectWrites("", "");
    // The real tree still holds the installed file while the mirror holds the line written through
    // the redirect.
    EXPECT_EQ(ReadRaw("tree/Setup.ini"), "installed");
    EXPECT_EQ(ReadRaw("home/Files/Setup.ini"), "mine\r\n");
    EXPECT_EQ(FileType(Path("home/Files/042/replays")), 2);
    // DeleteFile removed scores.dat from the mirror, and the tree never had it.
    EXPECT_EQ(FileType(Path("home/Files/042/scores.dat")), 0);
    EXPECT_EQ(FileType(Path("tree/042/scores.dat")), 0);
    EXPECT_EQ(FileType(Path("tree2/elsewhere.txt")), 1);
    EXPECT_TRUE(FolderWritable(Path("tree")));
    EXPECT_FALSE(FolderWritable(Path("missing")));
}
