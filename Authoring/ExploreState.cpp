/*
 * Turns the engine's state into a compact byte key, reads a key back, and hashes keys. encode
 * writes a marks byte, the location, then the flags and the objects that differ from the codec's
 * start, each list ended by a zero step. decode copies the start and lays the differences over it,
 * rejecting bytes that run short, point past a table, overflow 32 bits or leave bytes unread. Both
 * sides use the same little-endian base-128 varints and zigzag signs, so a key read back and
 * encoded again gives the same bytes.
 */
#include "Authoring/ExploreState.h"

#include <cstring>

namespace Explore {

namespace {

enum : std::uint8_t { GameOver = 1, Quitting = 2, ActionReplied = 4 };

// Seven bits a byte, lowest first, the high bit marking that more follow: 300 becomes 0xAC 0x02.
void putVarint(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(std::uint8_t(v | 0x80));
        v >>= 7;
    }
    out.push_back(std::uint8_t(v));
}

// Zigzag, so small negatives stay short: 0, -1, 1, -2 become 0, 1, 2, 3.
void putSigned(std::vector<std::uint8_t>& out, std::int64_t v)
{
    putVarint(out, (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63));
}

// Reads from a key, refusing to read past its end.
struct Reader {
    const std::uint8_t* at;
    const std::uint8_t* end;
    bool ok = true;

    std::uint64_t varint()
    {
        std::uint64_t v = 0;
        // A varint of more than ten bytes cannot come from putVarint and marks the key bad.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= end) {
                ok = false;
                return 0;
            }
            const std::uint8_t b = *at++;
            v |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        ok = false;
        return 0;
    }
    std::int64_t signedValue()
    {
        const std::uint64_t z = varint();
        // Undoes putSigned's zigzag: 3 becomes -2 and 2 becomes 1.
        return std::int64_t(z >> 1) ^ -std::int64_t(z & 1);
    }
    std::uint8_t byte()
    {
        if (at >= end) {
            ok = false;
            return 0;
        }
        return *at++;
    }
};

bool fits32(std::int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

} // namespace

StateCodec::StateCodec(const PlayState& start, Turns turns) : m_start(start), m_turns(turns)
{
    // The start's own marks are written out in every key; only the arrays are differences.
    m_start.sessionSize = m_start.storySize = 0;
    m_start.objectsHere.clear();
}

void StateCodec::encode(const StoryEngine& e, std::vector<std::uint8_t>& out) const
{
    out.push_back(std::uint8_t((e.bGameOver ? GameOver : 0) | (e.bQuitting ? Quitting : 0)
                               | (e.bActionReplied ? ActionReplied : 0)));
    putSigned(out, e.lCurrentLocation);

    // The flags that differ, each as the step from the one before (so never 0, which ends
    // the list) and its value.
    std::size_t previous = std::size_t(-1);
    for (std::size_t i = 0; i < e.lFlags.size(); ++i) {
        // The turns flag is skipped under Left and held at most up to the cap under Capped, so
        // counts past the cap share a key.
        std::int32_t value = e.lFlags[i], start = m_start.flags[i];
        if (i == StoryEngine::FLAG_TURNS) {
            if (m_turns.kind == Turns::Left)
                continue;
            value = keyTurns(value);
            start = keyTurns(start);
        }
        if (value == start)
            continue;
        // With previous starting one below zero, differing flags 3 and 7 are written as steps 4
        // and 4.
        putVarint(out, i - previous);
        putSigned(out, value);
        previous = i;
    }
    putVarint(out, 0);

    previous = std::size_t(-1);
    for (std::size_t i = 0; i < e.aObjects.size(); ++i) {
        const ObjectInfo& o = e.aObjects[i];
        const PlayState::Object& s = m_start.objects[i];
        if (o.obj_location == s.location && o.obj_startloc == s.startloc && o.obj_worn == s.worn
            && o.obj_carried == s.carried)
            continue;
        putVarint(out, i - previous);
        putSigned(out, o.obj_location);
        putSigned(out, o.obj_startloc);
        // Worn is bit 1 and carried bit 2, read back the same way by decode.
        out.push_back(std::uint8_t((o.obj_worn ? 1 : 0) | (o.obj_carried ? 2 : 0)));
        previous = i;
    }
    putVarint(out, 0);
}

bool StateCodec::decode(const std::uint8_t* key, std::size_t size, std::int32_t turns, PlayState& s) const
{
    // Flags and objects the key does not list keep the start's values.
    s = m_start;
    Reader r{key, key + size};
    const std::uint8_t marks = r.byte();
    s.gameOver = marks & GameOver;
    s.quitting = marks & Quitting;
    s.actionReplied = marks & ActionReplied;
    const std::int64_t location = r.signedValue();
    if (!fits32(location))
        return false;
    s.location = std::int32_t(location);

    // Starts one below zero, so a first step of 4 lands on index 3, mirroring encode.
    std::uint64_t at = std::uint64_t(-1);
    for (std::uint64_t step = r.varint(); r.ok && step != 0; step = r.varint()) {
        at += step;
        const std::int64_t value = r.signedValue();
        // An index past the table or a value beyond 32 bits means the bytes are no key.
        if (at >= s.flags.size() || !fits32(value))
            return false;
        s.flags[at] = std::int32_t(value);
    }
    // Unless the key holds the turns whole, the caller's count stands in for them.
    if (m_turns.kind != Turns::Whole)
        s.flags[StoryEngine::FLAG_TURNS] = turns;
    at = std::uint64_t(-1);
    for (std::uint64_t step = r.varint(); r.ok && step != 0; step = r.varint()) {
        at += step;
        const std::int64_t location = r.signedValue();
        const std::int64_t startloc = r.signedValue();
        const std::uint8_t bits = r.byte();
        if (at >= s.objects.size() || !fits32(location) || !fits32(startloc))
            return false;
        s.objects[at] = {std::int32_t(location), std::int32_t(startloc), bool(bits & 1), bool(bits & 2)};
    }
    // Bytes left over after both lists also mean the bytes are no key.
    return r.ok && r.at == r.end;
}

std::uint64_t hashKey(const std::uint8_t* key, std::size_t size)
{
    // Eight bytes at a time, each word mixed in by a multiply and a shift.
    constexpr std::uint64_t M = 0x9E3779B97F4A7C15ull;
    // Mixing the size in first keeps keys that differ only in trailing zero bytes apart.
    std::uint64_t h = 0xC2B2AE3D27D4EB4Full ^ (std::uint64_t(size) * M);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, key + i, 8);
        h = (h ^ (w * M)) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    std::uint64_t tail = 0;
    // The last zero to seven bytes go into a zeroed word; for an empty key nothing is copied and
    // the tail is 0.
    std::memcpy(&tail, key + i, size - i);
    h = (h ^ (tail * M)) * 0x94D049BB133111EBull;
    h ^= h >> 29;
    return h;
}

} // namespace Explore
