// The literal matcher must give exactly the automaton's results: the same bytes out of every
// call (so the same bytes held back), the same placeholders, the same Basic tokens, the same
// first placeholder when masking is abandoned.
#include "core/tool/MaskForms.h"
#include "core/tool/MaskPatterns.h"
#include "core/tool/StreamMasker.h"

#include <gtest/gtest.h>

#include <random>

using namespace orrindel;

namespace {

using Automaton = StreamMasker::Automaton;

std::shared_ptr<const Automaton> withLiteralsReady(const std::vector<MaskPattern>& patterns,
                                                   std::size_t denseBudget) {
    auto automaton = Automaton::build(patterns, denseBudget);
    EXPECT_TRUE(automaton->literals && automaton->literals->wait())
        << "the literal matcher could not be compiled";
    return automaton;
}

std::string randomText(std::mt19937& random, std::string_view alphabet, std::size_t size) {
    std::string text(size, ' ');
    for (auto& c : text)
        c = alphabet[random() % alphabet.size()];
    return text;
}

// Text that keeps both engines busy: pattern bytes whole and cut short, Basic headers in mixed
// case with tokens that do and do not hide a secret, long lines and long tokens, NUL bytes.
std::string randomStream(std::mt19937& random, const std::vector<MaskPattern>& patterns,
                         std::string_view alphabet, std::size_t size) {
    std::string text;
    while (text.size() < size) {
        const auto& p = patterns[random() % patterns.size()];
        std::string bytes = toString(p.bytes);
        switch (random() % 12) {
        case 0:
        case 1:
            text += bytes;
            break;
        case 2:
            text += bytes.substr(0, random() % (bytes.size() + 1));
            break;
        case 3: {
            std::string header = "authorization: basic ";
            for (auto& c : header)
                if (random() % 2)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            std::string user = randomText(random, "ab:", random() % 4);
            std::string token = maskforms::base64(user + (random() % 3 ? bytes : "nothing"));
            if (random() % 2)
                token = maskforms::withoutPadding(maskforms::base64Url(user + bytes));
            text += header + token.substr(0, random() % 4 ? token.size() : token.size() / 2);
            break;
        }
        case 4:
            text += std::string(random() % 9000, random() % 2 ? 'x' : '=');
            break;
        case 5:
            text += '\n';
            break;
        case 6:
            text += std::string(1, '\0');
            break;
        default:
            text += randomText(random, alphabet, random() % 40);
        }
    }
    return text;
}

std::vector<std::size_t> randomCuts(std::mt19937& random, std::size_t size) {
    std::vector<std::size_t> cuts;
    std::size_t typical = std::vector<std::size_t>{1, 7, 64, 4096, 65536}[random() % 5];
    for (std::size_t at = 0; at < size;) {
        at += 1 + random() % (2 * typical);
        cuts.push_back(std::min(at, size));
    }
    return cuts;
}

// Feeds both maskers the same pieces and compares every output; ends with finish or abandon.
// The second masker's literals are ready from the start or become ready before a later piece.
void expectSameResults(const std::vector<MaskPattern>& patterns, const std::string& text,
                       const std::vector<std::size_t>& cuts, std::mt19937& random,
                       std::size_t denseBudget = StreamMasker::defaultDenseBudget) {
    auto plain = Automaton::build(patterns, denseBudget, false);
    auto fast = Automaton::build(patterns, denseBudget);
    ASSERT_TRUE(fast->literals);
    std::size_t readyAfter = random() % 2 || cuts.size() < 2 ? 0 : 1 + random() % (cuts.size() - 1);
    if (readyAfter == 0) {
        ASSERT_TRUE(fast->literals->wait());
    }
    StreamMasker expected(plain);
    StreamMasker actual(fast);
    // Half the time the faster masker leaves each output's last stretch in the piece, which is
    // overwritten once masked, as a masked run's read block is reused.
    const bool leaveTail = random() % 2 == 0;
    std::string block;
    auto maskActual = [&](std::string_view piece) {
        if (!leaveTail)
            return actual.mask(piece);
        block.assign(piece);
        std::string out;
        auto tail = actual.mask(block, out, true);
        out.append(block, tail.begin, tail.end - tail.begin);
        std::fill(block.begin(), block.end(), '#');
        return out;
    };
    std::size_t at = 0;
    bool switched = false;
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        if (k == readyAfter && readyAfter > 0) {
            ASSERT_TRUE(fast->literals->wait());
        }
        std::string_view piece = std::string_view(text).substr(at, cuts[k] - at);
        ASSERT_EQ(maskActual(piece), expected.mask(piece)) << "piece " << k << " at " << at
                                                           << " ready " << readyAfter << " budget "
                                                           << denseBudget <<
            [&] {
                std::string d;
                for (auto& p : patterns)
                    d += " [" + toString(p.bytes) + "]";
                return d;
            }() << " piece [" << piece << "]";
        switched = switched || actual.usesLiterals();
        at = cuts[k];
        // Now and then masking ends and starts again on the same maskers.
        if (random() % 200 == 0) {
            if (random() % 2)
                ASSERT_EQ(actual.abandon(), expected.abandon());
            else
                ASSERT_EQ(actual.finish(), expected.finish());
        }
    }
    if (random() % 4 == 0)
        EXPECT_EQ(actual.abandon(), expected.abandon());
    else
        EXPECT_EQ(actual.finish(), expected.finish());
    EXPECT_EQ(actual.replacements(), expected.replacements());
    EXPECT_TRUE(switched);
}

} // namespace

TEST(MaskingEngines, LiteralsTakeOverAndFindWhatTheAutomatonFinds) {
    std::vector<MaskPattern> patterns = {
        MaskPattern{toBytes("s3cr3t-value-123"), {"TOKEN"}},
        MaskPattern{toBytes("value-123-more"), {"OTHER", "TOKEN"}},
        MaskPattern{toBytes("123"), {"SHORT"}},
    };
    auto automaton = withLiteralsReady(patterns, StreamMasker::defaultDenseBudget);
    StreamMasker masker(automaton);
    std::string out = masker.mask("x s3cr3t-value-123-more y s3cr3t-val");
    EXPECT_TRUE(masker.usesLiterals());
    EXPECT_EQ(out, "x <concealed by orrindel: TOKEN+OTHER+SHORT> y ");
    EXPECT_EQ(masker.mask("ue-1"), "");
    EXPECT_EQ(masker.mask("23\n"), "<concealed by orrindel: TOKEN+SHORT>\n");
}

TEST(MaskingEngines, RandomStreamsOverSmallAlphabets) {
    std::mt19937 random(4242);
    for (int round = 0; round < 400; ++round) {
        std::string alphabet = std::string("abcd").substr(0, 2 + random() % 3);
        std::vector<MaskPattern> patterns;
        for (int k = 0; k < 1 + static_cast<int>(random() % 8); ++k) {
            std::string bytes = randomText(random, alphabet, 1 + random() % 12);
            bool known = std::any_of(patterns.begin(), patterns.end(), [&](const MaskPattern& p) {
                return toString(p.bytes) == bytes;
            });
            if (known)
                continue;
            std::vector<std::string> names = {"N" + std::to_string(random() % 5)};
            if (random() % 3 == 0)
                names.insert(names.begin(), "M" + std::to_string(random() % 3));
            if (names.size() == 2 && names[0] == names[1])
                names.pop_back();
            std::sort(names.begin(), names.end());
            patterns.push_back(MaskPattern{toBytes(bytes), names});
        }
        std::string text = randomStream(random, patterns, alphabet + "x\n", 200 + random() % 3000);
        std::size_t budget = random() % 4 == 0 ? 1 : StreamMasker::defaultDenseBudget;
        expectSameResults(patterns, text, randomCuts(random, text.size()), random, budget);
        if (HasFatalFailure() || HasFailure()) {
            ADD_FAILURE() << "round " << round;
            return;
        }
    }
}

TEST(MaskingEngines, RandomStreamsWithTheFormsOfRealisticSecrets) {
    std::mt19937 random(2026);
    for (int round = 0; round < 40; ++round) {
        std::vector<ResolvedVariable> variables;
        for (int k = 0; k < 1 + static_cast<int>(random() % 30); ++k) {
            ResolvedVariable v;
            v.name = "SECRET_" + std::to_string(k);
            std::string value = randomText(
                random, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_/+ \"\\",
                6 + random() % 40);
            if (random() % 5 == 0)
                value += "\n" + randomText(random, "abcdefgh0123", 10 + random() % 20);
            if (random() % 5 == 0)
                value = "{\"key\":\"" + value.substr(0, value.size() / 2) + "\"}";
            v.value = toBytes(value);
            variables.push_back(std::move(v));
        }
        auto patterns = MaskPatterns::build(variables).patterns;
        ASSERT_FALSE(patterns.empty());
        std::string text =
            randomStream(random, patterns, "abcdefgh ABC=:/+%\"\\\n", 20000 + random() % 200000);
        expectSameResults(patterns, text, randomCuts(random, text.size()), random);
        if (HasFatalFailure() || HasFailure()) {
            ADD_FAILURE() << "round " << round;
            return;
        }
    }
}

TEST(MaskingEngines, LongPatternsKeepTheAutomatonDeepAcrossPieces) {
    // The automaton's state is worked out from the last bytes of each piece; a pattern longer
    // than the pieces keeps it deep across many of them.
    std::vector<MaskPattern> patterns = {
        MaskPattern{toBytes(std::string(5000, 'a') + "b"), {"LONG"}},
        MaskPattern{toBytes("aaab"), {"SHORT"}},
    };
    std::mt19937 random(5);
    for (int round = 0; round < 6; ++round) {
        std::string text(6000 + random() % 6000, 'a');
        for (int k = 0; k < 4; ++k)
            text[random() % text.size()] = random() % 2 ? 'b' : '\n';
        expectSameResults(patterns, text, randomCuts(random, text.size()), random);
    }
}

// The literals are compiled only once a stream has passed the hand-over point, and the stream
// moves to them with a secret half written: every piece gives what the automaton gives.
TEST(MaskingEngines, LiteralsAreCompiledOnlyForLongStreams) {
    const std::string secret = "s3cr3t-value-123";
    std::vector<MaskPattern> patterns = {MaskPattern{toBytes(secret), {"TOKEN"}},
                                         MaskPattern{toBytes("value-123-more"), {"OTHER"}}};
    auto fast = Automaton::build(patterns, StreamMasker::defaultDenseBudget);
    auto plain = Automaton::build(patterns, StreamMasker::defaultDenseBudget, false);
    ASSERT_TRUE(fast->literals);
    StreamMasker actual(fast);
    StreamMasker expected(plain);
    // Pieces of 64 KiB that begin with the end of a secret and end with its start.
    const std::size_t size = 65536;
    std::string piece = secret.substr(7) + " more text\n";
    while (piece.size() < size - 7)
        piece += "2026-12-14T05:00:00Z INFO request path=/api/v1/users status=200\n";
    piece.resize(size - 7, '.');
    piece += secret.substr(0, 7);
    ASSERT_EQ(StreamMasker::compileAfter % size, 0u);
    const std::size_t before = StreamMasker::compileAfter / size;
    for (std::size_t k = 0; k < before + 3; ++k) {
        if (k == before) {
            EXPECT_FALSE(fast->literals->started()) << "compiled before the hand-over point";
        }
        if (k == before + 1) {
            EXPECT_TRUE(fast->literals->started()) << "not compiled after the hand-over point";
            ASSERT_TRUE(fast->literals->wait());
        }
        ASSERT_EQ(actual.mask(piece), expected.mask(piece)) << "piece " << k;
        if (k == before + 1) {
            EXPECT_TRUE(actual.usesLiterals());
        }
    }
    EXPECT_EQ(actual.finish(), expected.finish());
    EXPECT_EQ(actual.replacements(), before + 2);
    EXPECT_EQ(expected.replacements(), before + 2);
}
