/*
 * Checks how masking is decided from environment variables, a no-mask flag and the kind of file
 * behind each output stream, and which capture plan follows. The first group of tests covers the
 * separate rules: the yes or no, the reason text, the kind of a descriptor and the choice per
 * stream. The second group gives makeCapturePlan descriptors and variables together and looks at
 * the gates, notices and deadlines that come back. Pipes, devices, sockets and files are real
 * ones, because their kind is found from the open descriptor, and small holder types close them at
 * the end of a test.
 */
#include "core/tool/AgentDetection.h"
#include "core/tool/CapturePlan.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orrindel;
using Destination = AgentDetection::Destination;
using Env = AgentDetection::Environment;

namespace {

// Owns one descriptor. A -1 from a failed open or dup is skipped, and copying is deleted because a
// second owner would close the same number again, perhaps after it had been reused.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0)
            close(fd);
    }
};

// Keeps both ends open for a whole test, so the pipe has a reader and a writer while it is
// examined. A failing pipe2 is recorded as a test failure but does not stop the test.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
};

ResolvedVariable variable(std::string name, std::string value) {
    ResolvedVariable v;
    v.name = std::move(name);
    v.value = toBytes(value);
    return v;
}

} // namespace

TEST(AgentDetection, ShouldMaskRules) {
    struct Case {
        Env env;
        bool noMask;
        bool expected;
    };
    // ORRINDEL_MASK counts when it is exactly "1", while an agent variable counts by being
    // present, even empty: ORRINDEL_MASK=0 with an empty CODEX_CI gives true. ORRINDEL_NO_MASK
    // needs a non-empty value to switch masking off, and the flag in the second column wins over
    // both kinds of request.
    Case cases[] = {
        {{}, false, false},
        {{{"ORRINDEL_MASK", "1"}}, false, true},
        {{{"ORRINDEL_MASK", "1"}}, true, false},
        {{{"CLAUDECODE", "1"}}, true, false},
        {{{"ORRINDEL_MASK", "1"}, {"ORRINDEL_NO_MASK", "x"}}, false, false},
        {{{"CLAUDECODE", "1"}, {"ORRINDEL_NO_MASK", "1"}}, false, false},
        {{{"CLAUDECODE", "1"}, {"ORRINDEL_NO_MASK", ""}}, false, true},
        {{{"ORRINDEL_MASK", "true"}}, false, false},
        {{{"ORRINDEL_MASK", "0"}, {"CODEX_CI", ""}}, false, true},
        {{{"CODEX_THREAD_ID", "t"}}, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentDetection::shouldMask(c.env, c.noMask), c.expected);
}

TEST(AgentDetection, ReasonPrefersAgentVariables) {
    EXPECT_EQ(AgentDetection::reason({{"ORRINDEL_MASK", "1"}, {"CODEX_CI", ""}}),
              "agent detected: CODEX_CI");
    // With two agent variables set, CLAUDECODE is the one named, although it is written second
    // here.
    EXPECT_EQ(AgentDetection::reason({{"CODEX_CI", ""}, {"CLAUDECODE", "1"}}),
              "agent detected: CLAUDECODE");
    EXPECT_EQ(AgentDetection::reason({{"ORRINDEL_MASK", "1"}}), "ORRINDEL_MASK=1 is set");
    EXPECT_EQ(AgentDetection::reason({{"ORRINDEL_MASK", "yes"}}), std::nullopt);
}

TEST(AgentDetection, Destinations) {
    Pipe p;
    EXPECT_EQ(AgentDetection::destination(p.fds[1]), Destination::pipe);
    Fd null(open("/dev/null", O_WRONLY | O_CLOEXEC));
    EXPECT_EQ(AgentDetection::destination(null.fd), Destination::nullDevice);
    // Also a character device, like /dev/null, so being a device is not enough to count as the
    // null device.
    Fd zero(open("/dev/zero", O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(AgentDetection::destination(zero.fd), Destination::other);
    char name[] = "/tmp/orrindel-destXXXXXX";
    Fd file(mkstemp(name));
    // The open descriptor keeps the file alive without its name, so it is still a regular file and
    // nothing stays behind in /tmp.
    unlink(name);
    EXPECT_EQ(AgentDetection::destination(file.fd), Destination::file);
    int stream[2], datagram[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stream), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, datagram), 0);
    Fd s0(stream[0]), s1(stream[1]), d0(datagram[0]), d1(datagram[1]);
    EXPECT_EQ(AgentDetection::destination(s0.fd), Destination::socket);
    // A datagram socket is not treated like a stream socket and ends up as other.
    EXPECT_EQ(AgentDetection::destination(d0.fd), Destination::other);
    // Descriptor 1000 stands for one that is not open, which holds as long as the test process has
    // far fewer files open.
    EXPECT_EQ(AgentDetection::destination(1000), Destination::closed);
    EXPECT_TRUE(sameFile(p.fds[1], p.fds[1]));
    EXPECT_FALSE(sameFile(p.fds[1], null.fd));
    EXPECT_FALSE(sameFile(p.fds[1], 1000));
}

TEST(AgentDetection, MaskedStreams) {
    Env agent{{"CLAUDECODE", "1"}};
    Env forced{{"ORRINDEL_MASK", "1"}};
    EXPECT_EQ(maskedStreams(agent, false, Destination::pipe, Destination::pipe),
              (MaskedStreams{true, true}));
    EXPECT_EQ(maskedStreams(agent, false, Destination::terminal, Destination::socket),
              (MaskedStreams{false, true}));
    // ORRINDEL_MASK=1 masks a terminal too, whereas an agent variable alone leaves it unmasked, as
    // in the case before.
    EXPECT_EQ(maskedStreams(forced, false, Destination::terminal, Destination::file),
              (MaskedStreams{true, true}));
    EXPECT_EQ(maskedStreams(agent, false, Destination::nullDevice, Destination::other),
              (MaskedStreams{false, false}));
    EXPECT_EQ(maskedStreams(agent, true, Destination::pipe, Destination::pipe), MaskedStreams{});
}

TEST(CapturePlanDecision, AgentReadingThroughOnePipe) {
    Pipe out;
    // The duplicate has another number but the same pipe behind it, so the plan has to compare
    // files, not numbers, to find that the streams are combined.
    Fd err(dup(out.fds[1]));
    Pipe in;
    auto plan = makeCapturePlan({variable("TOKEN", "s3cr3t-value-123")}, false,
                                {{"CLAUDECODE", "1"}}, {in.fds[0], out.fds[1], err.fd});
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->combined);
    ASSERT_TRUE(plan->stdoutGate);
    ASSERT_TRUE(plan->stderrGate);
    EXPECT_EQ(plan->stdoutGate()->role(), OutputGate::Role::combined);
    EXPECT_FALSE(plan->captureTerminals);
    EXPECT_EQ(plan->drainDeadline, 10.0);
    EXPECT_EQ(plan->deliveryDeadline, 10.0);
    EXPECT_EQ(plan->stdoutFD, out.fds[1]);
    EXPECT_TRUE(plan->notices.empty());
    EXPECT_EQ(plan->concealedNotice,
              "kelto: concealed secret values in this output (agent detected: CLAUDECODE). Use "
              "--no-mask for raw output.");
    // Standard input is a pipe, so a JSON-RPC first line passes.
    auto gate = plan->stdoutGate();
    std::string rpc = "{\"jsonrpc\":\"2.0\"}\ns3cr3t-value-123";
    // The gate may hold text back until finish, so both parts are joined before comparing. The
    // value on the second line comes out unmasked because the first line was JSON-RPC.
    std::string passed = gate->process(rpc);
    EXPECT_EQ(passed + gate->finish(), rpc);
}

TEST(CapturePlanDecision, NoticesAndNoPlanCases) {
    Pipe out, err;
    Fd zero(open("/dev/zero", O_RDONLY | O_CLOEXEC));
    Fd null(open("/dev/null", O_WRONLY | O_CLOEXEC));
    Env agent{{"CODEX_CI", ""}};
    std::vector<ResolvedVariable> vars = {variable("TOKEN", "s3cr3t-value-123")};

    EXPECT_FALSE(makeCapturePlan(vars, true, agent, {0, out.fds[1], err.fds[1]}));
    EXPECT_FALSE(makeCapturePlan(vars, false, {}, {0, out.fds[1], err.fds[1]}));
    // Values too short to mask and destinations known: run directly.
    EXPECT_FALSE(
        makeCapturePlan({variable("SHORT", "abc")}, false, agent, {0, out.fds[1], err.fds[1]}));

    // /dev/zero is of kind other: stdout gets a notice in place of a gate, while stderr is still
    // masked.
    auto unknown = makeCapturePlan(vars, false, agent, {0, zero.fd, err.fds[1]});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->notices,
              std::vector<std::string>{"kelto: can't tell where stdout goes, so it isn't masked."});
    EXPECT_FALSE(unknown->stdoutGate);
    EXPECT_TRUE(unknown->stderrGate);

    // Standard error closed: nowhere to show notices.
    EXPECT_FALSE(makeCapturePlan(vars, false, agent, {0, zero.fd, 1000}));
    auto closedStderr = makeCapturePlan(vars, false, agent, {0, out.fds[1], 1000});
    ASSERT_TRUE(closedStderr);
    EXPECT_TRUE(closedStderr->notices.empty());
    EXPECT_TRUE(closedStderr->stdoutGate);

    // The null device needs neither a gate nor a notice, unlike the unknown destination above.
    auto nullOut = makeCapturePlan(vars, false, agent, {0, null.fd, err.fds[1]});
    ASSERT_TRUE(nullOut);
    EXPECT_FALSE(nullOut->stdoutGate);
    EXPECT_TRUE(nullOut->stderrGate);
    EXPECT_TRUE(nullOut->notices.empty());
}

TEST(CapturePlanDecision, TooLargeValueGetsOneNoticeWithTheFirstReason) {
    Pipe out, err;
    // The value's 40000 bytes are below 64 KiB (65536), so it is a longer form of the value that
    // passes the limit. The plan is still made, with a single notice for the variable.
    auto plan = makeCapturePlan({variable("BIG", std::string(40000, 'q'))}, false,
                                {{"ORRINDEL_MASK", "1"}}, {0, out.fds[1], err.fds[1]});
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->notices,
              std::vector<std::string>{"kelto: BIG is too large to mask fully (a form is longer "
                                       "than 64 KiB), so parts of it can show in output."});
    EXPECT_TRUE(plan->captureTerminals);
    EXPECT_EQ(plan->concealedNotice, "kelto: concealed secret values in this output "
                                     "(ORRINDEL_MASK=1 is set). Use --no-mask for raw output.");
}
