/*
 * Drives a gate that decides whether a command's output passes unchanged or has its secrets
 * replaced by a placeholder. The gate holds input back until something settles the choice: a first
 * line, enough bytes, an idle spell or the end of the stream. JSON-RPC on a first line and binary
 * data lead to passing with a notice, other text to masking. Each gate is fed through process and
 * then ended by finish or cutOff, whose results differ for a secret that has only partly arrived.
 */
#include "core/tool/OutputGate.h"

#include <gtest/gtest.h>

using namespace orrindel;

namespace {

const std::string secret = "s3cr3t-value-123";
const std::string placeholder = "<concealed by orrindel: TOKEN>";

struct FakeClock {
    double now = 100.0;
};

// The gate's clock keeps the raw pointer, so a FakeClock passed here must outlive the gate.
// Without one, the gate gets a default-constructed Clock.
OutputGate makeGate(OutputGate::Role role, bool examineProtocol, FakeClock* clock = nullptr) {
    StreamMasker masker(std::vector<MaskPattern>{MaskPattern{toBytes(secret), {"TOKEN"}}});
    OutputGate::Clock c;
    if (clock)
        c = [clock] { return clock->now; };
    return OutputGate(role, std::move(masker), examineProtocol, c);
}

std::string run(OutputGate& gate, std::string_view input) {
    // A separate statement, because the operands of + have no fixed order and finish must come
    // after process.
    std::string out = gate.process(input);
    return out + gate.finish();
}

} // namespace

TEST(OutputGate, JsonRpcFirstLineOnStdoutPassesWithNotice) {
    auto gate = makeGate(OutputGate::Role::standardOutput, true);
    // The first line decides for the whole stream: the secret on the second line passes too, and
    // the CR before the newline doesn't prevent the match.
    std::string input = R"({"jsonrpc":"2.0","id":1,"result":")" + secret + "\"}\r\nmore " + secret;
    EXPECT_EQ(run(gate, input), input);
    EXPECT_EQ(gate.notices(),
              std::vector<std::string>{"kelto: MCP stdio traffic on stdout, not masked"});
}

TEST(OutputGate, NoProtocolTestOnStderrOrWithoutPipeInputOrForOtherShapes) {
    std::string rpc = R"({"jsonrpc":"2.0","token":")" + secret + "\"}\n";
    auto onStderr = makeGate(OutputGate::Role::standardError, true);
    EXPECT_NE(run(onStderr, rpc).find(placeholder), std::string::npos);
    auto notExamined = makeGate(OutputGate::Role::standardOutput, false);
    EXPECT_NE(run(notExamined, rpc).find(placeholder), std::string::npos);
    // In turn: an array around the object, a version that is a number, another version, and an
    // object that is never closed.
    for (std::string first : {R"([{"jsonrpc":"2.0"}])", R"({"jsonrpc":2.0})",
                              R"({"jsonrpc":"1.0"})", R"({"jsonrpc":"2.0")"}) {
        auto gate = makeGate(OutputGate::Role::standardOutput, true);
        EXPECT_EQ(run(gate, first + "\n" + secret), first + "\n" + placeholder) << first;
        EXPECT_TRUE(gate.notices().empty());
    }
}

TEST(OutputGate, FirstLineLengthLimit) {
    // Builds a line of exactly n bytes: the opening takes 24 and the end 2, so 65535 gives 65509
    // x's. Below 26 the unsigned subtraction would wrap.
    auto line = [](std::size_t n) {
        std::string s = R"({"jsonrpc":"2.0","pad":")";
        s += std::string(n - s.size() - 2, 'x');
        s += "\"}";
        return s;
    };
    auto tested = makeGate(OutputGate::Role::combined, true);
    std::string ok = line(65535) + "\n";
    EXPECT_EQ(run(tested, ok), ok);
    EXPECT_EQ(tested.notices().size(), 1u);
    auto untested = makeGate(OutputGate::Role::combined, true);
    std::string tooLong = line(65536) + "\n";
    // This line holds no secret, so its output is the same masked or not; the absent notice and
    // the mode show which way the gate went.
    EXPECT_EQ(run(untested, tooLong), tooLong);
    EXPECT_TRUE(untested.notices().empty());
    EXPECT_EQ(untested.mode(), OutputGate::Mode::masking);
}

TEST(OutputGate, BinaryOutputPassesByteExactWithNotice) {
    for (auto role : {OutputGate::Role::standardOutput, OutputGate::Role::standardError,
                      OutputGate::Role::combined}) {
        auto gate = makeGate(role, false);
        // The explicit length keeps the bytes from the NUL on, which a plain C string would lose.
        std::string input("\377\0b", 3);
        input += secret;
        EXPECT_EQ(run(gate, input), input);
        EXPECT_EQ(gate.notices(),
                  std::vector<std::string>{"kelto: binary output " +
                                           std::string(noticeWords(role)) + ", not masked"});
    }
}

TEST(OutputGate, NulSeparatedTextIsStillMasked) {
    // What env -0, printenv -0, find -print0 and /proc/self/environ print.
    std::string environ = std::string("HOME=/home/u\0TOKEN=", 19) + secret +
                          std::string("\0LANG=C.UTF-8\0PATH=/usr/bin\0", 28);
    auto gate = makeGate(OutputGate::Role::standardOutput, false);
    std::string out = run(gate, environ);
    EXPECT_EQ(out.find(secret), std::string::npos);
    EXPECT_NE(out.find(placeholder), std::string::npos);
    EXPECT_TRUE(gate.notices().empty());

    // Also once the gate is already masking, and with UTF-8 text around the NUL.
    auto masking = makeGate(OutputGate::Role::standardOutput, false);
    // 9000 bytes exceed the 8192 at which the gate decides, so it is masking before the NUL
    // arrives.
    std::string text(9000, 'a');
    std::string first = masking.process(text);
    std::string later = masking.process(std::string("caf\xC3\xA9\0", 6) + secret + '\0');
    later += masking.finish();
    EXPECT_EQ(masking.mode(), OutputGate::Mode::masking);
    EXPECT_EQ(later, std::string("caf\xC3\xA9\0", 6) + placeholder + '\0');
}

TEST(OutputGate, LaterBinaryStopsMaskingAfterTheTextBeforeIt) {
    auto gate = makeGate(OutputGate::Role::standardOutput, false);
    std::string out = gate.process(std::string(9000, 'x'));
    out += gate.process("pending s3cr3t-value-");
    std::string binary("\0\377\376"
                       "s3cr3t-value-123",
                       19);
    out += gate.process(binary);
    out += gate.finish();
    // The unfinished secret held back from the second chunk is dropped at the switch, while the
    // whole one inside the binary chunk passes as it is.
    EXPECT_EQ(out, std::string(9000, 'x') + "pending " + binary);
    EXPECT_TRUE(gate.isPassing());
    EXPECT_EQ(gate.notices().size(), 1u);
}

TEST(OutputGate, DecisionPointsAndIdleRule) {
    FakeClock clock;
    auto gate = makeGate(OutputGate::Role::standardOutput, false, &clock);
    EXPECT_EQ(gate.process("prompt> "), "");
    EXPECT_NEAR(gate.idleTimeRemaining().value_or(-1), 0.2, 1e-9);
    // The idle limit is 0.2: a check after 0.1 gives nothing, one after 0.25 releases the prompt.
    // Once decided, no idle time remains to wait for.
    clock.now += 0.1;
    EXPECT_EQ(gate.idleCheck(), std::nullopt);
    clock.now += 0.15;
    EXPECT_EQ(gate.idleCheck(), std::optional<std::string>("prompt> "));
    EXPECT_EQ(gate.mode(), OutputGate::Mode::masking);
    EXPECT_EQ(gate.idleTimeRemaining(), std::nullopt);

    auto sized = makeGate(OutputGate::Role::standardOutput, false);
    EXPECT_EQ(sized.process(std::string(8191, 'a')), "");
    EXPECT_EQ(sized.process("a"), std::string(8192, 'a'));

    auto ending = makeGate(OutputGate::Role::standardOutput, false);
    EXPECT_EQ(ending.process(secret), "");
    EXPECT_EQ(ending.finish(), placeholder);
    EXPECT_TRUE(ending.concealedAny());
}

TEST(OutputGate, CutOff) {
    auto undecided = makeGate(OutputGate::Role::standardOutput, false);
    undecided.process("text " + secret);
    EXPECT_EQ(undecided.cutOff(), "text " + placeholder);
    auto masking = makeGate(OutputGate::Role::standardOutput, false);
    // The space can't begin the secret and goes out at once; "s3cr3t" could, so it is withheld,
    // and cutOff discards it.
    std::string out = masking.process(std::string(9000, 'y') + " s3cr3t");
    EXPECT_EQ(out, std::string(9000, 'y') + " ");
    EXPECT_EQ(masking.cutOff(), "");
}

TEST(OutputGate, Utf8Rules) {
    // A sequence that merely stops early is accepted. A wrong continuation byte, a surrogate (ED
    // A0 80 is U+D800) and an overlong form (C0 80) are not.
    EXPECT_TRUE(isUtf8AllowingCutOffEnd("caf\xC3"));
    EXPECT_TRUE(isUtf8AllowingCutOffEnd("\xF0\x9F\x98"));
    EXPECT_FALSE(isUtf8AllowingCutOffEnd("\xC3\x28"));
    EXPECT_FALSE(isUtf8AllowingCutOffEnd("\xED\xA0\x80"));
    EXPECT_FALSE(isUtf8AllowingCutOffEnd("\xC0\x80"));
    // Neither invalid UTF-8 nor a NUL is enough alone; the ELF header has both, its stray 0x80
    // being the invalid part.
    EXPECT_FALSE(looksBinary("\377 no nul"));
    EXPECT_FALSE(looksBinary(std::string("a\0b", 3)));
    EXPECT_TRUE(
        looksBinary(std::string("\177ELF\2\1\1\0\0\0\0\0\0\0\0\0\3\0>\0\1\0\0\0\x80\xF5", 26)));
}
