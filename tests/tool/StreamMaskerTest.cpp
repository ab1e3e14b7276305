/*
 * The tests feed a masker text in chunks and compare what comes out, joined with what finish()
 * returns, against fixed strings or a slow brute-force model. The randomized tests build patterns
 * and text from small alphabets, so that matches overlap, nest and touch, and then vary where the
 * chunks are cut. The remaining tests pin down what is held back between calls, Basic
 * authorization tokens, and how a stream ends through finish() or abandon(). A masker carries
 * state from call to call, so each comparison starts with a new one.
 */
#include "core/tool/StreamMasker.h"
#include "core/tool/MaskForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>

using namespace orrindel;

namespace {

MaskPattern pattern(std::string_view bytes, std::vector<std::string> names) {
    return MaskPattern{toBytes(bytes), std::move(names)};
}

std::string maskWhole(const std::vector<MaskPattern>& patterns, std::string_view text) {
    StreamMasker masker(patterns);
    // mask() gets its own statement because the operands of + have no fixed evaluation order, and
    // finish() must run last.
    std::string out = masker.mask(text);
    return out + masker.finish();
}

// The cuts are ascending offsets within the text: cut - at is unsigned, and substr throws when it
// starts past the end. Without cuts the whole text goes in as one chunk. The call ends with
// finish(), so the masker passed in should be new.
std::string maskChunked(StreamMasker& masker, std::string_view text,
                        const std::vector<std::size_t>& cuts) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        masker.mask(text.substr(at, cut - at), out);
        at = cut;
    }
    masker.mask(text.substr(at), out);
    masker.finish(out);
    return out;
}

// The same, with the output's last stretch left in each piece, as a masked run hands its read
// block to the writer: the piece is copied into a scratch block that is overwritten once masked.
std::string maskChunkedLeavingTail(StreamMasker& masker, std::string_view text,
                                   std::vector<std::size_t> cuts) {
    std::string out;
    std::string block;
    std::size_t at = 0;
    // The end of the text becomes a cut too, so the last piece takes the same path through the
    // loop as the others.
    cuts.push_back(text.size());
    for (std::size_t cut : cuts) {
        block.assign(text.substr(at, cut - at));
        auto tail = masker.mask(block, out, true);
        EXPECT_LE(tail.begin, tail.end);
        EXPECT_LE(tail.end, block.size());
        // The tail is a range of the block that mask() did not write to out. It follows what was
        // just written, so it has to be appended now, before the block is overwritten.
        out.append(block, tail.begin, tail.end - tail.begin);
        // The random texts contain no '#', so a masker that still read from the old block would
        // spoil the output visibly.
        std::fill(block.begin(), block.end(), '#');
        at = cut;
    }
    masker.finish(out);
    return out;
}

std::string concealed(std::string names) {
    return "<concealed by orrindel: " + names + ">";
}

// Every occurrence found by brute force, overlapping or touching ones joined, each name
// ordered by its earliest match.
std::string reference(const std::vector<MaskPattern>& patterns, std::string_view text) {
    struct Hit {
        std::size_t start, end;
        std::map<std::string, std::tuple<std::size_t, std::size_t, std::size_t>> names;
    };
    std::vector<std::tuple<std::size_t, std::size_t, const MaskPattern*>> occurrences;
    for (const auto& p : patterns) {
        std::string needle = toString(p.bytes);
        // Moving on by one byte, not by the needle's length, also finds matches that overlap
        // themselves: "aa" in "aaa" is found at 0 and 1.
        for (std::size_t at = text.find(needle); at != std::string_view::npos;
             at = text.find(needle, at + 1))
            occurrences.emplace_back(at, at + needle.size(), &p);
    }
    // Only the start is compared. The order among equal starts is left open, which does no harm
    // because the loop below takes the largest end and the smallest triple.
    std::sort(occurrences.begin(), occurrences.end(),
              [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    std::vector<Hit> hits;
    for (const auto& [start, end, p] : occurrences) {
        // Ends are exclusive and the comparison is strict, so touching matches share a hit: "abc"
        // at 0 to 3 and again at 3 to 6 become one span from 0 to 6.
        if (hits.empty() || start > hits.back().end)
            hits.push_back(Hit{start, end, {}});
        Hit& hit = hits.back();
        hit.end = std::max(hit.end, end);
        for (std::size_t j = 0; j < p->names.size(); ++j) {
            // A name keeps its smallest triple: earliest start, then earliest end, then place in
            // the pattern's list. In "xxabcdefyy", LONG gets (2, 8, 0) and SHORT gets (5, 8, 0),
            // which gives LONG+SHORT.
            auto triple = std::make_tuple(start, end, j);
            auto found = hit.names.find(p->names[j]);
            if (found == hit.names.end() || triple < found->second)
                hit.names[p->names[j]] = triple;
        }
    }
    std::string out;
    std::size_t at = 0;
    for (auto& hit : hits) {
        out.append(text.substr(at, hit.start - at));
        std::vector<std::pair<std::tuple<std::size_t, std::size_t, std::size_t>, std::string>> keys;
        for (auto& [name, triple] : hit.names)
            keys.emplace_back(triple, name);
        // The map yields names alphabetically, so they are sorted again by triple. Equal triples
        // fall back to the name.
        std::sort(keys.begin(), keys.end());
        std::string joined;
        for (auto& [triple, name] : keys)
            joined += (joined.empty() ? "" : "+") + name;
        // 61 characters and three dots make exactly 64. Two names of 40 characters leave the first
        // whole, the plus sign and 20 characters of the second.
        if (joined.size() > 64)
            joined = joined.substr(0, 61) + "...";
        out += concealed(joined);
        at = hit.end;
    }
    out.append(text.substr(at));
    return out;
}

} // namespace

TEST(StreamMasker, WithoutPatternsChunksPassUnchanged) {
    StreamMasker masker(std::vector<MaskPattern>{});
    EXPECT_EQ(masker.mask("abc"), "abc");
    // The explicit length keeps the leading zero byte, at which a plain literal would end.
    EXPECT_EQ(masker.mask(std::string_view("\0x", 2)), std::string("\0x", 2));
    EXPECT_EQ(masker.finish(), "");
    EXPECT_EQ(masker.replacements(), 0u);
}

TEST(StreamMasker, PlaceholderRules) {
    struct Case {
        std::vector<MaskPattern> patterns;
        std::string input;
        std::string expected;
    };
    std::string longA(40, 'A'), longB(40, 'B');
    // The second and third cases swap the patterns and expect the same A+B, since names follow the
    // text and not the pattern list. The first and last differ by one space: touching matches
    // share a placeholder, separated ones get their own.
    Case cases[] = {
        {{pattern("abc", {"A"})}, "xabcabcy", "x" + concealed("A") + "y"},
        {{pattern("abcdef", {"A"}), pattern("defghi", {"B"})}, "abcdefghi", concealed("A+B")},
        {{pattern("defghi", {"B"}), pattern("abcdef", {"A"})}, "abcdefghi", concealed("A+B")},
        {{pattern("shared", {"ONE", "TWO"})}, "[shared]", "[" + concealed("ONE+TWO") + "]"},
        {{pattern("secret", {longA, longB})},
         "secret",
         concealed(longA + "+" + longB.substr(0, 20) + "...")},
        {{pattern("abcdef", {"LONG"}), pattern("def", {"SHORT"})},
         "xxabcdefyy",
         "xx" + concealed("LONG+SHORT") + "yy"},
        {{pattern("abc", {"A"})}, "abc abc", concealed("A") + " " + concealed("A")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maskWhole(c.patterns, c.input), c.expected) << c.input;
}

TEST(StreamMasker, HoldsOnlyBytesThatCouldStartASecret) {
    StreamMasker masker({pattern("s3cr3t-value-123", {"TOKEN"})});
    EXPECT_EQ(masker.mask("prefix s3cr3t-"), "prefix ");
    // The chunk ends exactly at the end of the secret: nothing for it yet.
    EXPECT_EQ(masker.mask("value-123"), "");
    // This "s" could begin another secret touching the first, and both would then share one
    // placeholder. So the placeholder and the "s" wait together until "x" rules that out.
    EXPECT_EQ(masker.mask("s"), "");
    EXPECT_EQ(masker.mask("x"), concealed("TOKEN") + "sx");
    EXPECT_EQ(masker.mask("plain text\n"), "plain text\n");
    EXPECT_EQ(masker.replacements(), 1u);
}

TEST(StreamMasker, SameOutputHoweverTheInputIsChunked) {
    // The fixed seed gives every run the same cases, so a failure can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        std::vector<MaskPattern> patterns;
        int count = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < count; ++k) {
            // One to five letters out of three make patterns that often contain or overlap one
            // another.
            std::string bytes(1 + random() % 5, ' ');
            for (auto& c : bytes)
                c = "abc"[random() % 3];
            std::vector<std::string> names = {"N" + std::to_string(random() % 4)};
            if (random() % 3 == 0)
                names.push_back("M" + std::to_string(random() % 3));
            std::sort(names.begin(), names.end());
            names.erase(std::unique(names.begin(), names.end()), names.end());
            bool known = std::any_of(patterns.begin(), patterns.end(), [&](const MaskPattern& p) {
                return toString(p.bytes) == bytes;
            });
            if (!known)
                patterns.push_back(MaskPattern{toBytes(bytes), names});
        }
        std::string text(random() % 120, ' ');
        for (auto& c : text)
            c = "abcx\n"[random() % 5];
        std::string whole = maskWhole(patterns, text);
        // The unchunked result is checked against the model first, so the chunked runs below can
        // be compared with it.
        ASSERT_EQ(whole, reference(patterns, text)) << text;

        StreamMasker single(patterns);
        std::vector<std::size_t> everyByte;
        for (std::size_t i = 1; i < text.size(); ++i)
            everyByte.push_back(i);
        ASSERT_EQ(maskChunked(single, text, everyByte), whole) << text;

        // Both ways of taking output get the same cuts, here after roughly every fourth byte.
        for (int split = 0; split < 5; ++split) {
            std::vector<std::size_t> cuts;
            for (std::size_t i = 1; i < text.size(); ++i)
                if (random() % 4 == 0)
                    cuts.push_back(i);
            StreamMasker masker(patterns);
            ASSERT_EQ(maskChunked(masker, text, cuts), whole) << text;
            StreamMasker leaving(patterns);
            ASSERT_EQ(maskChunkedLeavingTail(leaving, text, cuts), whole) << text;
        }
    }
}

TEST(StreamMasker, SkippingAheadNeverMissesAMatch) {
    // Longer patterns turn on the skip filter (blocks of 2, 3 and 4 bytes).
    std::mt19937 random(777);
    for (int round = 0; round < 300; ++round) {
        std::size_t shortest = std::vector<std::size_t>{3, 6, 10}[random() % 3];
        std::vector<MaskPattern> patterns;
        // The bound is drawn again on each pass. It is at least 1, so the list is never empty,
        // which the modulo by patterns.size() below needs, and at most 5, so k stops at 4.
        for (int k = 0; k < 1 + static_cast<int>(random() % 5); ++k) {
            std::string bytes(shortest + random() % 6, ' ');
            for (auto& c : bytes)
                c = "abcd"[random() % 4];
            bool known = std::any_of(patterns.begin(), patterns.end(), [&](const MaskPattern& p) {
                return toString(p.bytes) == bytes;
            });
            if (!known)
                patterns.push_back(MaskPattern{toBytes(bytes), {"N" + std::to_string(k)}});
        }
        std::string text;
        // About one step in eight adds a complete pattern, since single random letters would
        // seldom spell out the longer ones.
        while (text.size() < 400) {
            if (random() % 8 == 0)
                text += toString(patterns[random() % patterns.size()].bytes);
            else
                text += "abcdx\nAu"[random() % 9];
        }
        std::string expected = reference(patterns, text);
        std::vector<std::size_t> cuts;
        for (std::size_t i = 1; i < text.size(); ++i)
            if (random() % 16 == 0)
                cuts.push_back(i);
        StreamMasker masker(patterns);
        ASSERT_EQ(maskChunked(masker, text, cuts), expected) << text;
        StreamMasker whole(patterns);
        ASSERT_EQ(maskChunked(whole, text, {}), expected) << text;
    }
}

TEST(StreamMasker, LongerTextWithRealisticSecretsMatchesBruteForce) {
    std::mt19937 random(99);
    std::vector<MaskPattern> patterns = {
        pattern("s3cr3t-value-123", {"TOKEN"}), pattern("czNjcjN0LXZhbHVlLTEyMw", {"TOKEN"}),
        pattern("alpha-beta-gamma", {"ALPHA"}), pattern("gamma-delta", {"DELTA"})};
    std::string text;
    // "alpha-beta-gamma-delta" holds two patterns sharing "gamma", at 0 to 16 and 11 to 22, so it
    // becomes one ALPHA+DELTA placeholder.
    const char* pieces[] = {"log line ",
                            "s3cr3t-value-123",
                            "alpha-beta-gamma-delta",
                            "czNjcjN0LXZhbHVlLTEyMw==",
                            "\n",
                            "au",
                            "s3cr3t-",
                            "gamma"};
    for (int k = 0; k < 2000; ++k)
        text += pieces[random() % 8];
    std::string expected = reference(patterns, text);
    // The text has at most 2000 pieces of 24 characters, or 48000, so the largest size makes no
    // cut at all.
    for (std::size_t size : {1u, 2u, 7u, 4096u, 100000u}) {
        StreamMasker masker(patterns);
        std::vector<std::size_t> cuts;
        for (std::size_t i = size; i < text.size(); i += size)
            cuts.push_back(i);
        EXPECT_EQ(maskChunked(masker, text, cuts), expected) << size;
    }
}

TEST(StreamMasker, BasicAuthorizationTokenIsConcealedWhole) {
    std::vector<MaskPattern> patterns = {pattern("s3cr3t-value-123", {"TOKEN"})};
    std::string token = maskforms::base64("u:s3cr3t-value-123");
    EXPECT_EQ(maskWhole(patterns, "Authorization: Basic " + token + "\r\n"),
              "Authorization: Basic " + concealed("TOKEN") + "\r\n");

    // "us:" is three bytes, a full base64 group, so the secret starts on a group boundary here,
    // while after "u:" it shares a group with the user name.
    std::string urlToken = maskforms::withoutPadding(maskforms::base64Url("us:s3cr3t-value-123"));
    EXPECT_EQ(maskWhole(patterns, "AUTHORIZATION: BASIC " + urlToken),
              "AUTHORIZATION: BASIC " + concealed("TOKEN"));

    // Split across chunks, one byte at a time.
    StreamMasker masker(patterns);
    std::string line = "curl -H 'authorization: basic " + token + "' x";
    std::string out;
    for (char c : line)
        masker.mask(std::string_view(&c, 1), out);
    masker.finish(out);
    EXPECT_EQ(out, "curl -H 'authorization: basic " + concealed("TOKEN") + "' x");

    // A token without a secret stays as it is.
    std::string other = maskforms::base64("user:nothing-here");
    EXPECT_EQ(maskWhole(patterns, "Authorization: Basic " + other),
              "Authorization: Basic " + other);
}

TEST(StreamMasker, BasicTokenLimits) {
    std::vector<MaskPattern> patterns = {pattern("s3cr3t-value-123", {"TOKEN"})};
    // 800 letters, a colon and 16 secret bytes are 817 bytes, which base64 turns into 273 groups
    // or 1092 characters. A token of that length comes out unchanged.
    std::string longUser(800, 'u');
    std::string token = maskforms::base64(longUser + ":s3cr3t-value-123");
    ASSERT_GT(token.size(), 1024u);
    std::string input = "Authorization: Basic " + token;
    EXPECT_EQ(maskWhole(patterns, input), input);

    // This token is short, but 8200 characters precede the header without a line break, and it too
    // comes out unchanged.
    std::string late =
        std::string(8200, '.') + "Authorization: Basic " + maskforms::base64("u:s3cr3t-value-123");
    EXPECT_EQ(maskWhole(patterns, late), late);
}

TEST(StreamMasker, FinishDecodesATokenInProgress) {
    StreamMasker masker({pattern("s3cr3t-value-123", {"TOKEN"})});
    std::string token = maskforms::base64("u:s3cr3t-value-123");
    // More token characters could still follow, so the token is held back until finish() marks its
    // end.
    EXPECT_EQ(masker.mask("Authorization: Basic " + token), "Authorization: Basic ");
    EXPECT_EQ(masker.finish(), concealed("TOKEN"));
}

TEST(StreamMasker, AbandonReturnsOnlyTheFirstPendingPlaceholder) {
    StreamMasker masker({pattern("abcdefgh", {"A"}), pattern("abcdefgh-abcdefgh-x", {"B"}),
                         pattern("ijklmnop", {"C"})});
    // The longer pattern keeps the last two matches pending.
    EXPECT_EQ(masker.mask("-abcdefgh-ijklmnop-abcdefgh-abcdefgh-"),
              "-" + concealed("A") + "-" + concealed("C") + "-");
    // The held text is "abcdefgh-abcdefgh-", one "x" short of the longer pattern. Only the first
    // match is returned, as a placeholder; the second match and both dashes are dropped, and the
    // next chunk starts afresh.
    EXPECT_EQ(masker.abandon(), concealed("A"));
    EXPECT_EQ(masker.mask("tail"), "tail");
}

TEST(StreamMasker, SmallDenseBudgetGivesTheSameResult) {
    std::vector<MaskPattern> patterns = {pattern("abcabd", {"A"}), pattern("bcab", {"B"}),
                                         pattern("cabdx", {"C"})};
    std::string text = "abcabcabdxxbcabcabd-abcab";
    // The budget of 1 must not alter the output. The matches join into spans 1 to 10, 11 to 19 and
    // 21 to 25, named B+A+C, B+A and B.
    StreamMasker tiny(patterns, 1);
    std::string out = tiny.mask(text);
    EXPECT_EQ(out + tiny.finish(), reference(patterns, text));
}
