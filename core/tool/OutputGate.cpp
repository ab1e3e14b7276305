/*
 * Holds back the start of a stream until it can tell whether to mask it, then sends each slice
 * through the masker or out unchanged. While undecided, bytes gather in held_, and decide,
 * idleCheck or cutOff settles the mode and releases them. A masking stream can still turn to
 * passing when binary data appears, but passing is final. finish or cutOff comes last, to release
 * what the gate or the masker still keeps.
 */
#include "core/tool/OutputGate.h"

#include "core/platform/Utf8.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <ctime>

namespace orrindel {

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

std::string_view noticeWords(OutputGate::Role role) {
    switch (role) {
    case OutputGate::Role::standardOutput:
        return "on stdout";
    case OutputGate::Role::standardError:
        return "on stderr";
    case OutputGate::Role::combined:
        return "on the combined output";
    }
    return "";
}

bool looksBinary(std::string_view bytes) {
    if (std::memchr(bytes.data(), 0, bytes.size()) == nullptr)
        return false;
    // A slice may begin in the middle of a character that started before it.
    std::size_t skip = 0;
    // UTF-8 continuation bytes have 10 as their top two bits, and a character has at most three of
    // them, so no more than three are skipped.
    while (skip < 3 && skip < bytes.size() &&
           (static_cast<unsigned char>(bytes[skip]) & 0xC0) == 0x80)
        ++skip;
    return !isUtf8AllowingCutOffEnd(bytes.substr(skip));
}

// A carriage return before the line feed does no harm, as JSON treats it as white space. The type
// is tested before get, which would throw for a member that isn't a string.
bool isJsonRpcLine(std::string_view line) {
    auto json = nlohmann::json::parse(line, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return false;
    auto member = json.find("jsonrpc");
    return member != json.end() && member->is_string() && member->get<std::string>() == "2.0";
}

// Setting mcpChecked_ from the start makes decide skip the first-line test and its wait for a line
// feed.
OutputGate::OutputGate(Role role, StreamMasker masker, bool examineProtocol, Clock clock)
    : role_(role), masker_(std::move(masker)),
      mcpChecked_(!examineProtocol || role == Role::standardError),
      clock_(clock ? std::move(clock) : Clock(monotonicSeconds)) {}

// Changes the mode and records the notice but emits nothing; the caller must still output the
// bytes it holds.
void OutputGate::pass(std::string_view reason) {
    mode_ = Mode::passing;
    std::string notice = "kelto: ";
    notice += reason;
    notice += ' ';
    notice += noticeWords(role_);
    notice += ", not masked";
    notices_.push_back(std::move(notice));
}

std::string OutputGate::takeHeld() {
    std::string held = std::move(held_);
    held_.clear();
    return held;
}

std::string OutputGate::process(std::string_view slice) {
    std::string out;
    process(slice, out);
    return out;
}

// A missing tail means the fast path did nothing, so the slow path can take the whole slice
// without repeating output.
void OutputGate::process(std::string_view slice, std::string& out) {
    if (auto tail = processAtOnceLeavingTail(slice, out))
        out.append(slice.substr(tail->begin, tail->end - tail->begin));
    else
        out += processSlowly(slice);
}

std::optional<StreamMasker::ChunkTail> OutputGate::processAtOnceLeavingTail(std::string_view bytes,
                                                                            std::string& out) {
    switch (mode_) {
    case Mode::undecided:
        return std::nullopt;
    case Mode::passing:
        return StreamMasker::ChunkTail{0, bytes.size()};
    case Mode::masking:
        if (std::memchr(bytes.data(), 0, bytes.size()) != nullptr)
            return std::nullopt;
        return masker_.mask(bytes, out, true);
    }
    return std::nullopt;
}

std::string OutputGate::processSlowly(std::string_view slice) {
    switch (mode_) {
    case Mode::undecided:
        held_.append(slice);
        // An empty slice doesn't restart the idle period.
        if (!slice.empty())
            lastData_ = clock_();
        return decide(false);
    case Mode::passing:
        return std::string(slice);
    case Mode::masking:
        break;
    }
    const void* nul = std::memchr(slice.data(), 0, slice.size());
    if (nul == nullptr || !looksBinary(slice))
        return masker_.mask(slice);
    // Output keeps the stream's order: the masked part before the NUL, then what the masker gives
    // up, then the rest unchanged. For "ab", NUL and 0xFF, at is 2, so only "ab" reaches the
    // masker.
    auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - slice.data());
    std::string out = masker_.mask(slice.substr(0, at));
    out += masker_.abandon();
    pass("binary output");
    out.append(slice.substr(at));
    return out;
}

// Returns nothing while the question stays open. With final set it always settles the mode, and a
// first line with no line feed is then not tested as protocol traffic.
std::string OutputGate::decide(bool final) {
    if (!mcpChecked_) {
        std::size_t lineFeed = held_.find('\n');
        if (lineFeed != std::string::npos) {
            mcpChecked_ = true;
            if (lineFeed <= longestFirstLine &&
                isJsonRpcLine(std::string_view(held_).substr(0, lineFeed))) {
                pass("MCP stdio traffic");
                return takeHeld();
            }
        } else if (held_.size() > longestFirstLine) {
            mcpChecked_ = true;
        } else if (!final) {
            return {};
        }
    }
    if (looksBinary(held_)) {
        pass("binary output");
        return takeHeld();
    }
    // 8,191 held bytes still wait; 8,192 settle the mode.
    if (held_.size() <= decideAbove && !final)
        return {};
    mode_ = Mode::masking;
    std::string out = masker_.mask(takeHeld());
    if (final)
        masker_.finish(out);
    return out;
}

// Lets a short prompt without a line feed out after 0.2 seconds of silence, giving up the
// first-line test. With nothing held the gate stays undecided, so a late first line is still
// examined.
std::optional<std::string> OutputGate::idleCheck() {
    if (mode_ != Mode::undecided || held_.empty())
        return std::nullopt;
    if (clock_() < lastData_ + idleSeconds)
        return std::nullopt;
    mcpChecked_ = true;
    if (looksBinary(held_)) {
        pass("binary output");
        return takeHeld();
    }
    mode_ = Mode::masking;
    return masker_.mask(takeHeld());
}

// How long a caller can wait before idleCheck will act: 0.05 seconds after the last data, about
// 0.15 remain. No value means there is nothing to wait for.
std::optional<double> OutputGate::idleTimeRemaining() const {
    if (mode_ != Mode::undecided || held_.empty())
        return std::nullopt;
    double left = lastData_ + idleSeconds - clock_();
    return left < 0 ? 0.0 : left;
}

std::string OutputGate::finish() {
    switch (mode_) {
    case Mode::undecided:
        return decide(true);
    case Mode::masking:
        return masker_.finish();
    case Mode::passing:
        return {};
    }
    return {};
}

// Unlike finish, this skips the protocol test and ends the masker with abandon. Held bytes still
// get the binary test before they are masked.
std::string OutputGate::cutOff() {
    switch (mode_) {
    case Mode::undecided: {
        std::string held = takeHeld();
        if (looksBinary(held)) {
            pass("binary output");
            return held;
        }
        mode_ = Mode::masking;
        std::string out = masker_.mask(held);
        out += masker_.abandon();
        return out;
    }
    case Mode::masking:
        return masker_.abandon();
    case Mode::passing:
        return {};
    }
    return {};
}

} // namespace orrindel
