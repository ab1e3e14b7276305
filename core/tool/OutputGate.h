#pragma once

#include "core/platform/Utf8.h"
#include "core/tool/StreamMasker.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrindel {

// Decides once, from the first bytes of a captured stream, whether the stream is masked or
// passed through unchanged (protocol traffic on standard output, binary output), and then
// masks or passes every slice.
class OutputGate {
  public:
    enum class Role { standardOutput, standardError, combined };
    enum class Mode { undecided, masking, passing };
    using Clock = std::function<double()>;

    static constexpr std::size_t longestFirstLine = 65535;
    static constexpr std::size_t decideAbove = 8191;
    static constexpr double idleSeconds = 0.2;

    // `examineProtocol`: look for a JSON-RPC 2.0 first line (never on standard error).
    OutputGate(Role role, StreamMasker masker, bool examineProtocol, Clock clock = {});

    std::string process(std::string_view slice);
    // The same, appending to `out`.
    void process(std::string_view slice, std::string& out);
    // Bytes of any length in one piece, appended to `out`, where that gives what slices give:
    // once decided, unless a masked stream's bytes hold a NUL (binary output may start there).
    // The bytes of `bytes` that end the output unchanged are not copied: their place in `bytes`
    // is returned, and they follow what was appended to `out`. None, having done nothing,
    // otherwise.
    std::optional<StreamMasker::ChunkTail> processAtOnceLeavingTail(std::string_view bytes,
                                                                    std::string& out);
    std::optional<std::string> idleCheck();
    std::optional<double> idleTimeRemaining() const;
    std::string finish();
    std::string cutOff();

    Role role() const { return role_; }
    Mode mode() const { return mode_; }
    bool isDecided() const { return mode_ != Mode::undecided; }
    bool isPassing() const { return mode_ == Mode::passing; }
    bool concealedAny() const { return masker_.replacements() > 0; }
    std::uint64_t replacements() const { return masker_.replacements(); }
    const std::vector<std::string>& notices() const { return notices_; }

  private:
    std::string processSlowly(std::string_view slice);
    std::string decide(bool final);
    std::string takeHeld();
    void pass(std::string_view reason);

    Role role_;
    StreamMasker masker_;
    Mode mode_ = Mode::undecided;
    std::string held_;
    bool mcpChecked_;
    std::vector<std::string> notices_;
    Clock clock_;
    double lastData_ = 0;
};

std::string_view noticeWords(OutputGate::Role role);

// The system's monotonic clock in seconds.
double monotonicSeconds();

// Binary output holds a NUL byte and is not UTF-8 text; NUL-separated text (env -0, find
// -print0) is still text and is masked. One character cut off at the end is allowed.
bool looksBinary(std::string_view bytes);
// Whether a line is a JSON-RPC 2.0 message: a JSON object whose "jsonrpc" member is "2.0".
bool isJsonRpcLine(std::string_view line);

} // namespace orrindel
