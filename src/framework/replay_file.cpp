// Encoding and decoding of replay files. Every length read from a file is checked against what
// is left of it before it is used, so a damaged or foreign file is refused, never trusted.
#include "framework/replay_file.h"

#include <zlib.h>

#include <cstring>

#include "framework/game_info.h"

namespace framework {
namespace {

// Every file opens with these eight bytes, and both Magic() and ReadHead rely on this exact count.
constexpr std::size_t kMagicSize = 8;

// The game's own eight bytes: a replay of another game is not taken for one of this game.
std::string Magic() {
    std::string magic = Identity().replay_magic;
    // A shorter game value is padded with spaces and a longer one is cut, so the comparison in
    // ReadHead always covers exactly kMagicSize bytes.
    magic.resize(kMagicSize, ' ');
    return magic;
}
// These cap text fields and the count of play settings. The writer cuts to them and the reader
// refuses anything larger, and both fit the two-byte length fields.
constexpr std::size_t kMaxText = 4096;
constexpr std::size_t kMaxSettings = 4096;

// Builds a byte buffer in the file's order, with every number written little-endian, lowest byte
// first.
class Writer {
  public:
    void Bytes(const void* data, std::size_t count) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out_.insert(out_.end(), p, p + count);
    }
    void U(std::uint64_t value, int size) {
        // Writes the low size bytes of value: U(0x0102, 2) appends 02 then 01, and any higher
        // bytes are dropped.
        for (int i = 0; i < size; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void I32(std::int32_t value) { U(static_cast<std::uint32_t>(value), 4); }
    void I64(std::int64_t value) { U(static_cast<std::uint64_t>(value), 8); }
    void Text(const std::string& text) {
        // Text is a two-byte length followed by the raw bytes, with no terminator. Longer text is
        // cut, so a reader never meets a length it would refuse.
        const std::size_t size = std::min(text.size(), kMaxText);
        U(size, 2);
        Bytes(text.data(), size);
    }
    std::vector<std::uint8_t>& Out() { return out_; }

  private:
    std::vector<std::uint8_t> out_;
};

// Reads fields in order; after the first read past the end every read gives 0 and ok() is false.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    std::size_t Left() const { return bytes_.size() - pos_; }
    std::span<const std::uint8_t> Take(std::size_t count) {
        // The first read past the end fails the reader and it stays failed, so a later, smaller
        // read cannot succeed out of order.
        if (!ok_ || count > Left()) {
            ok_ = false;
            return {};
        }
        const auto part = bytes_.subspan(pos_, count);
        pos_ += count;
        return part;
    }
    std::uint64_t U(int size) {
        const auto part = Take(static_cast<std::size_t>(size));
        std::uint64_t value = 0;
        // A failed Take gives an empty span, so the loop adds nothing and the value is 0.
        for (std::size_t i = 0; i < part.size(); ++i) value |= static_cast<std::uint64_t>(part[i]) << (8 * i);
        return value;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(U(4))); }
    std::int64_t I64() { return static_cast<std::int64_t>(U(8)); }
    std::string Text() {
        const auto size = static_cast<std::size_t>(U(2));
        // An oversized length fails the reader even if the bytes are there; the Take below then
        // returns nothing, giving an empty string.
        if (size > kMaxText) ok_ = false;
        const auto part = Take(size);
        return std::string(part.begin(), part.end());
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// The field order here must match ReadFields step for step, since nothing in the header names its
// fields.
void WriteFields(Writer& w, const ReplayHeader& h) {
    w.Text(h.game_folder);
    w.I32(h.game_mode);
    w.I32(h.level);
    w.I32(h.game_flags);
    w.Text(h.player_name);
    w.Text(h.start_name);
    w.I64(h.timestamp);
    w.I64(h.score);
    w.I32(h.badges);
    w.I32(h.quit);
    w.I32(h.ended_at_exit);
    // Only entries 1 to 30 of best are stored; entry 0 is neither written nor read.
    for (int k = 1; k <= 30; ++k) w.I32(h.best[static_cast<std::size_t>(k)]);
    w.U(h.frame_count, 4);
    w.U(h.random_state, 4);
    w.U(h.frame_parity, 4);
    const std::size_t count = std::min(h.play_settings.size(), kMaxSettings);
    w.U(count, 2);
    for (std::size_t i = 0; i < count; ++i) w.I32(h.play_settings[i]);
}

void ReadFields(Reader& r, ReplayHeader& h) {
    h.game_folder = r.Text();
    h.game_mode = r.I32();
    h.level = r.I32();
    h.game_flags = r.I32();
    h.player_name = r.Text();
    h.start_name = r.Text();
    h.timestamp = r.I64();
    h.score = r.I64();
    h.badges = r.I32();
    h.quit = r.I32();
    h.ended_at_exit = r.I32();
    for (int k = 1; k <= 30; ++k) h.best[static_cast<std::size_t>(k)] = r.I32();
    h.frame_count = static_cast<std::uint32_t>(r.U(4));
    h.random_state = static_cast<std::uint32_t>(r.U(4));
    h.frame_parity = static_cast<std::uint32_t>(r.U(4));
    const auto count = static_cast<std::size_t>(r.U(2));
    h.play_settings.clear();
    // The count is checked against the bytes left before any push. A count of 3 with 8 bytes left
    // needs 12 and is refused, so a bogus count cannot grow the vector.
    if (count > kMaxSettings || count * 4 > r.Left()) {
        r.Take(r.Left() + 1);  // marks the reader failed
        return;
    }
    for (std::size_t i = 0; i < count; ++i) h.play_settings.push_back(r.I32());
}

// Magic, versions and the header's own fields; the reader is left at the tape sizes.
ReplayStatus ReadHead(Reader& r, ReplayHeader& header, std::string& why) {
    const auto magic = r.Take(kMagicSize);
    // The ok() test comes first, so memcmp never reads the empty span of a file shorter than the
    // magic.
    if (!r.ok() || std::memcmp(magic.data(), Magic().data(), kMagicSize) != 0) {
        why = "not a replay file";
        return ReplayStatus::Unreadable;
    }
    header.format_version = static_cast<int>(r.U(2));
    header.logic_version = static_cast<int>(r.U(2));
    if (!r.ok()) {
        why = "the file is truncated";
        return ReplayStatus::Unreadable;
    }
    // The format is checked before the header size is read, so a file of another format is
    // reported as such rather than as damaged. The logic version is only read here.
    if (header.format_version != ReplayFormatVersion) {
        why = "replay format " + std::to_string(header.format_version) + ", this program reads format " +
              std::to_string(ReplayFormatVersion);
        return ReplayStatus::OtherFormat;
    }
    const auto header_size = static_cast<std::size_t>(r.U(4));
    const auto fields = r.Take(header_size);
    // The fields get their own reader bounded by header_size, so they cannot run into the tape,
    // and the Left() != 0 test below refuses a header with unread bytes at its end.
    Reader field_reader(fields);
    ReadFields(field_reader, header);
    if (!r.ok() || !field_reader.ok() || field_reader.Left() != 0) {
        why = r.ok() ? "the header is damaged" : "the file is truncated";
        return ReplayStatus::Unreadable;
    }
    return ReplayStatus::Ok;
}

}  // namespace

// Lays out the magic, the format and logic versions (two bytes each), the header size and header,
// the tape size, the packed size, the packed tape, then a CRC-32 of everything before it.
std::vector<std::uint8_t> EncodeReplay(const ReplayHeader& header, std::span<const std::uint8_t> tape) {
    Writer fields;
    WriteFields(fields, header);
    Writer w;
    w.Bytes(Magic().data(), kMagicSize);
    w.U(static_cast<std::uint64_t>(header.format_version), 2);
    w.U(static_cast<std::uint64_t>(header.logic_version), 2);
    w.U(fields.Out().size(), 4);
    w.Bytes(fields.Out().data(), fields.Out().size());
    // compressBound gives the worst-case room, and compress2 at level 9 then sets packed_size to
    // the bytes actually used. If compression fails, no packed bytes are written.
    uLongf packed_size = compressBound(static_cast<uLong>(tape.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, tape.data(), static_cast<uLong>(tape.size()), 9) != Z_OK)
        packed_size = 0;
    w.U(tape.size(), 4);
    w.U(packed_size, 4);
    w.Bytes(packed.data(), packed_size);
    const uLong crc = crc32(0L, w.Out().data(), static_cast<uInt>(w.Out().size()));
    w.U(crc, 4);
    return std::move(w.Out());
}

// Reads only up to the header and checks neither the checksum nor the tape, so headers can be
// listed without unpacking every tape.
ReplayStatus DecodeReplayHeader(std::span<const std::uint8_t> bytes, ReplayHeader& header, std::string& why) {
    Reader r(bytes);
    return ReadHead(r, header, why);
}

ReplayStatus DecodeReplay(std::span<const std::uint8_t> bytes, ReplayFile& file, std::string& why) {
    // Twelve bytes is the least that can hold the magic and the checksum. A 10-byte file is called
    // truncated and a 5-byte one not a replay.
    if (bytes.size() < kMagicSize + 4) {
        why = bytes.size() >= kMagicSize ? "the file is truncated" : "not a replay file";
        return ReplayStatus::Unreadable;
    }
    // The reader stops short of the last four bytes, which hold the CRC that EncodeReplay wrote
    // over all bytes before them.
    Reader r(bytes.first(bytes.size() - 4));
    const ReplayStatus head = ReadHead(r, file.header, why);
    // The head is read before the checksum, so a file of another game or format is named as such
    // rather than as damaged.
    if (head != ReplayStatus::Ok) return head;
    const uLong stored_crc = static_cast<uLong>(Reader(bytes.last(4)).U(4));
    if (crc32(0L, bytes.data(), static_cast<uInt>(bytes.size() - 4)) != stored_crc) {
        why = "the file is damaged (its checksum does not match)";
        return ReplayStatus::Unreadable;
    }
    const auto tape_size = static_cast<std::size_t>(r.U(4));
    const auto packed_size = static_cast<std::size_t>(r.U(4));
    const auto packed = r.Take(packed_size);
    // Nothing may follow the packed bytes, and the tape size is capped by MaxTapeBytes before the
    // buffer below is sized from it.
    if (!r.ok() || r.Left() != 0 || tape_size > MaxTapeBytes) {
        why = "the tape is damaged";
        return ReplayStatus::Unreadable;
    }
    file.tape.assign(tape_size, 0);
    uLongf unpacked = static_cast<uLongf>(tape_size);
    // uncompress writes at most tape_size bytes, and a tape that unpacks to fewer is refused too.
    if (uncompress(file.tape.data(), &unpacked, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        unpacked != tape_size) {
        why = "the tape is damaged";
        return ReplayStatus::Unreadable;
    }
    return ReplayStatus::Ok;
}

// The path is relative, so it lands under the current folder; timestamp 12345 gives
// replays/12345.vrp.
std::string ReplayPath(std::int64_t timestamp) {
    return "replays/" + std::to_string(timestamp) + ".vrp";
}

}  // namespace framework
