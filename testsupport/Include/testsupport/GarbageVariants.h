#pragma once
// Garbage made from a valid message, member by member, the way a careless or
// hostile peer sends it, so that a test judges a program's refusals as a
// class rather than by the instances someone thought of: every member
// removed, of another type, negative, huge or out of range, an unknown word,
// thousands of characters, empty, nested junk, terminal escapes; and the
// whole document or frame list broken. Deterministic: the same valid message
// gives the same variants in the same order.

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

struct GarbageLimits
{
    // The members of one object whose own members are varied (objects and
    // arrays; in order): the rest are varied whole. A preset's 16 meters
    // are alike, the first few stand for them.
    size_t containersPerObject = 4;
    // At most this many variants, taken evenly from the whole list.
    size_t most = 300;
    // Of a binary message: the frames changed one by one.
    size_t framesVaried = 8;
};

// The variants of a valid JSON document. For each member of every object
// and the first element of every array (at every depth, within the limits):
// the document with that member removed; null; of another type; a number
// replaced by -1, 0, 17, 256, 65536, INT32_MIN, INT32_MAX, 2^32, 2^64 - 1,
// 1e300 and 0.5 (those it is not); a text replaced by an empty text, an
// unknown word, terminal escapes and control characters; an object or array
// emptied; an array grown to a thousand elements; any member replaced by a
// text of 4 000 characters and by a thousand nested arrays. And the whole
// document empty, "null", an array, not JSON, cut short, nested junk, with
// an unknown member, with 32 KiB of an unknown member. The valid document
// itself is never among them; no variant repeats.
std::vector<std::string> JsonVariants(const std::string& valid, const GarbageLimits& limits = GarbageLimits());

// The variants of a valid binary message (its frames after the topic): each
// frame left out, a byte short, a byte long, empty, every byte 0xFF, every
// byte 0x80, 32 KiB long; each little-endian word of a frame (32-bit words
// where the frame's size allows, else 16-bit; the first 32 of a frame) set
// to -1, to its most negative and to its most positive value; a frame too
// many; no frame at all. Only the first framesVaried frames are changed one
// by one (a message of thousands of frames is broken whole otherwise).
std::vector<std::vector<std::string>> FrameVariants(const std::vector<std::string>& frames,
                                                    const GarbageLimits& limits = GarbageLimits());

} // namespace testsupport
