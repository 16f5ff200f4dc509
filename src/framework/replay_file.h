// Replay files: a header that a list of replays can read quickly, then the game's tape (what the
// game read from the platform, see replay.h) compressed with zlib, then a CRC-32 over every byte
// before it. Numbers are little-endian; a text is a 16-bit length and its bytes.
//
//   8 bytes                       magic, the game's own (its identity's replay_magic)
//   u16 format version            the layout of this file
//   u16 game-logic version        the rules of the game the tape was recorded under
//   u32 header size               bytes from the game folder to the end of the settings
//   text game folder, i32 difficulty, i32 level, i32 flags
//   text player name, text name at the start, i64 timestamp (the record's, also the file name)
//   i64 score, i32 badges, i32 quit, i32 ended at exit, i32 best[1..30]
//   u32 frame count, u32 generator state at the start, u32 frame parity at the start
//   u16 count, i32 x count        the settings that affect play, at the start
//   u32 tape size, u32 compressed size, the compressed tape
//   u32 CRC-32
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace framework {

inline constexpr int ReplayFormatVersion = 1;
// The largest file and tape a reader accepts (a five-minute game is a few tens of kilobytes).
inline constexpr std::size_t MaxReplayBytes = 16u << 20;
inline constexpr std::size_t MaxTapeBytes = 256u << 20;

struct ReplayHeader {
    int format_version = ReplayFormatVersion;
    int logic_version = 0;
    std::string game_folder;
    std::int32_t game_mode = 0, level = 0, game_flags = 0;
    std::string player_name;  // the name stored with the record
    std::string start_name;   // the player's name when the game started; name entry edits it
    std::int64_t timestamp = 0;
    std::int64_t score = 0;
    std::int32_t badges = 0, quit = 0;
    // 1 when the record was stored by the exit screen while the name was still being typed: the
    // tape ends there.
    std::int32_t ended_at_exit = 0;
    std::array<std::int32_t, 31> best{};  // 1 to 30 used
    std::uint32_t frame_count = 0;
    std::uint32_t random_state = 0;
    std::uint32_t frame_parity = 0;
    std::vector<std::int32_t> play_settings;
};

struct ReplayFile {
    ReplayHeader header;
    std::vector<std::uint8_t> tape;  // uncompressed
};

enum class ReplayStatus {
    Ok,
    Unreadable,   // damaged, truncated or not a replay
    OtherFormat,  // a replay of another format version
};

// The whole file for a header and a tape.
std::vector<std::uint8_t> EncodeReplay(const ReplayHeader& header, std::span<const std::uint8_t> tape);
// Reads a whole file, tape included, after checking its CRC. why says what is wrong otherwise.
ReplayStatus DecodeReplay(std::span<const std::uint8_t> bytes, ReplayFile& file, std::string& why);
// Reads only the header (no CRC check), for lists of replays.
ReplayStatus DecodeReplayHeader(std::span<const std::uint8_t> bytes, ReplayHeader& header, std::string& why);

// "replays/<timestamp>.vrp", relative to the game folder.
std::string ReplayPath(std::int64_t timestamp);

}  // namespace framework
