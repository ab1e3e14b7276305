/*
 * Replaces pattern matches in a chunked stream with placeholders that name them, including matches
 * split across chunks or base64-encoded after basicHeader. mask() searches with the automaton in
 * scan() or, once ready, the literal database in scanLiterals(); both feed record() and
 * decodeToken(), whose merged spans emit() writes once later bytes can't change them. Positions
 * are offsets that run on across streams: buffer_ holds the bytes from bufferStart_ to
 * chunkStart_, and chunk_ those after. finish() or abandon() has to end a stream before the next
 * begins.
 */
#include "core/tool/StreamMasker.h"

#include "core/platform/Base64.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>

namespace orrindel {
namespace {

constexpr std::string_view basicHeader = StreamMasker::basicHeader;
// The table's row for a complete header, so it has to equal basicHeader.size(); the 21 prefix
// lengths and 22 rows below rest on the same length.
constexpr std::uint8_t headerSeen = 21;
// A token of 1024 bytes is still decoded; a longer run is given up, which bounds how much text is
// held back for it.
constexpr std::uint64_t longestToken = 1024;
// Measured from the line's first byte to the header's last, so the header has to end within the
// first 8192 bytes of its line.
constexpr std::uint64_t latestHeaderInLine = 8191;

using HeaderTable = std::array<std::array<std::uint8_t, 256>, 22>;

// A matcher for the header text anywhere in the stream, ASCII letters in any case.
constexpr HeaderTable makeHeaderTable() {
    HeaderTable table{};
    std::array<std::uint8_t, 21> prefix{};
    // prefix[q] becomes the length of the longest proper prefix of the header that also ends at q;
    // for a text "abab" the lengths would be 0, 0, 1, 2.
    for (std::size_t q = 1, k = 0; q < basicHeader.size(); ++q) {
        while (k > 0 && basicHeader[q] != basicHeader[k])
            k = prefix[k - 1];
        if (basicHeader[q] == basicHeader[k])
            ++k;
        prefix[q] = static_cast<std::uint8_t>(k);
    }
    // A byte that doesn't continue the header acts as it would after the longest shorter prefix
    // that still fits. That row is already filled, since prefix[q - 1] is less than q. The last
    // row has no next byte and takes this path throughout, so matching goes on after a complete
    // header.
    for (std::size_t q = 0; q <= basicHeader.size(); ++q) {
        for (int c = 0; c < 256; ++c) {
            // The stream's byte is folded but the header isn't, so basicHeader has to be in lower
            // case to match.
            int folded = (c >= 'A' && c <= 'Z') ? c + 32 : c;
            if (q < basicHeader.size() && basicHeader[q] == folded)
                table[q][c] = static_cast<std::uint8_t>(q + 1);
            else if (q == 0)
                table[q][c] = 0;
            else
                table[q][c] = table[prefix[q - 1]][c];
        }
    }
    return table;
}

constexpr HeaderTable headerTable = makeHeaderTable();

// Takes both base64 alphabets, the standard one with + and / and the URL one with - and _, as well
// as the padding sign.
constexpr std::array<bool, 256> makeTokenBytes() {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '/' || c == '=' || c == '-' || c == '_';
    return t;
}

constexpr std::array<bool, 256> tokenBytes = makeTokenBytes();

// Sorts by earliest start, then by earliest end; `order` settles ties between names of the same
// match.
bool keyLess(const auto& a, const auto& b) {
    return std::tie(a.start, a.end, a.order) < std::tie(b.start, b.end, b.order);
}

} // namespace

StreamMasker::StreamMasker(const std::vector<MaskPattern>& patterns, std::size_t denseBudget)
    : StreamMasker(Automaton::build(patterns, denseBudget)) {}

// Gives each distinct name one index into nameText_, so spans can compare names as integers.
// Outputs named {A} and {B, A} give the texts A, B and the lists {0} and {1, 0}. The map's views
// point into strings that the automaton keeps alive.
StreamMasker::StreamMasker(std::shared_ptr<const Automaton> automaton)
    : automaton_(std::move(automaton)), literals_(automaton_->literals) {
    std::unordered_map<std::string_view, std::int32_t> positionOf;
    for (const auto& names : automaton_->outputNames) {
        std::vector<std::int32_t> positions;
        for (const auto& name : names) {
            auto [found, added] =
                positionOf.emplace(name, static_cast<std::int32_t>(nameText_.size()));
            if (added)
                nameText_.push_back(name);
            positions.push_back(found->second);
        }
        patternNames_.push_back(std::move(positions));
    }
}

// The offset must lie from bufferStart_ up to the chunk's end; earlier bytes are no longer held.
std::uint8_t StreamMasker::byteAt(std::uint64_t offset) const {
    if (offset >= chunkStart_)
        return static_cast<std::uint8_t>(chunk_[offset - chunkStart_]);
    return static_cast<std::uint8_t>(buffer_[offset - bufferStart_]);
}

// Copies the bytes from `from` up to but not including `to`, across both stores: with the chunk
// starting at 100, the range 90 to 130 takes ten bytes from buffer_ and thirty from chunk_.
void StreamMasker::appendRaw(std::uint64_t from, std::uint64_t to, std::string& out) const {
    if (from >= to)
        return;
    std::uint64_t bufferEnd = chunkStart_;
    if (from < bufferEnd) {
        std::uint64_t end = std::min(to, bufferEnd);
        out.append(buffer_, from - bufferStart_, end - from);
        from = end;
    }
    if (from < to)
        out.append(chunk_.substr(from - chunkStart_, to - from));
}

// Leaves buffer_ holding everything from `from` to consumed_ and lets go of the view of the
// caller's chunk, so it has to come after the last read through chunk_.
void StreamMasker::keepFrom(std::uint64_t from) {
    if (from >= chunkStart_) {
        buffer_.assign(chunk_.substr(std::min<std::uint64_t>(from - chunkStart_, chunk_.size())));
    } else {
        buffer_.erase(0, from - bufferStart_);
        buffer_.append(chunk_);
    }
    bufferStart_ = from;
    chunkStart_ = consumed_;
    chunk_ = {};
}

void StreamMasker::mask(std::string_view chunk, std::string& out) {
    mask(chunk, out, false);
}

// With leaveTail, the last stretch of output is returned as a range of the chunk where it lies
// there, instead of being copied; it belongs after what was appended to `out`.
StreamMasker::ChunkTail StreamMasker::mask(std::string_view chunk, std::string& out,
                                           bool leaveTail) {
    const Automaton& a = *automaton_;
    ChunkTail tail;
    if (a.outputNames.empty()) {
        if (leaveTail)
            tail = {0, chunk.size()};
        else
            out.append(chunk);
        consumed_ += chunk.size();
        emitted_ = bufferStart_ = lineStart_ = chunkStart_ = consumed_;
        return tail;
    }
    // The switch is made between chunks, while buffer_ still ends at consumed_, because the replay
    // takes the partial match from the buffer's end.
    if (literals_ && !literalStream_)
        useLiteralsWhenReady();
    chunk_ = chunk;
    chunkStart_ = consumed_;
    if (literalStream_) {
        scanLiterals(chunk);
    } else {
        scan(chunk);
        if (literals_)
            keepRecent(chunk);
    }
    // Bytes before this offset can't belong to a match still growing: after 1000 bytes with a
    // partial match 6 deep it is 994. An open token holds output back from its own start, since
    // decoding may yet mask it whole.
    std::uint64_t limit = consumed_ - static_cast<std::uint64_t>(a.depthOf[state_]);
    if (tokenStart_ >= 0 && static_cast<std::uint64_t>(tokenStart_) < limit)
        limit = static_cast<std::uint64_t>(tokenStart_);
    emit(limit, false, out, leaveTail ? &tail : nullptr);
    return tail;
}

std::string StreamMasker::mask(std::string_view chunk) {
    std::string out;
    mask(chunk, out);
    return out;
}

// A byte first continues or ends the open token, then may open a new one, and last goes to the
// patterns. scanLiterals keeps the same order, so both ways give the same spans.
void StreamMasker::scan(std::string_view chunk) {
    const Automaton& a = *automaton_;
    const auto* p = reinterpret_cast<const std::uint8_t*>(chunk.data());
    const std::size_t n = chunk.size();
    const std::uint64_t base = consumed_;
    std::int32_t state = state_;
    std::uint8_t header = header_;
    std::size_t i = 0;
    while (i < n) {
        // No pattern can start where the partial match in progress began, nor before the next
        // candidate: jump there, dropping the partial match.
        if (a.window > 0 && header == 0 && tokenStart_ < 0) {
            auto depth = static_cast<std::size_t>(a.depthOf[static_cast<std::size_t>(state)]);
            // The partial match must have begun in this chunk, as the search can't look back
            // before p.
            if (depth < static_cast<std::size_t>(a.window) && i >= depth) {
                std::size_t next = a.nextCandidate(p, n, i - depth);
                if (next > i) {
                    // Line feeds in the skipped bytes still count, or later headers would be
                    // measured from too early a line start.
                    const void* lf = memrchr(p + i, '\n', next - i);
                    if (lf)
                        lineStart_ =
                            base +
                            static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(lf) - p) +
                            1;
                    state = 0;
                    i = next;
                    if (i >= n)
                        break;
                }
            }
        }
        const std::uint8_t b = p[i];
        const std::uint64_t at = base + i;
        header = headerTable[header][b];
        if (tokenStart_ >= 0) {
            if (tokenBytes[b]) {
                // A distance of 1024 from the start means this is the token's byte 1025.
                if (at - static_cast<std::uint64_t>(tokenStart_) >= longestToken)
                    tokenStart_ = -1;
            } else {
                decodeToken(static_cast<std::uint64_t>(tokenStart_), at);
                tokenStart_ = -1;
            }
        }
        // A header that ends while a token is still open is ignored.
        if (b == '\n')
            lineStart_ = at + 1;
        else if (tokenStart_ < 0 && header == headerSeen && at - lineStart_ <= latestHeaderInLine)
            tokenStart_ = static_cast<std::int64_t>(at + 1);
        state = a.next(state, b);
        // A span's end is exclusive, hence at + 1.
        if (a.reports[state]) {
            state_ = state;
            record(at + 1, groupFor(state));
        }
        ++i;
    }
    state_ = state;
    header_ = header;
    consumed_ = base + n;
}

// Asks for compilation once, after compileAfter bytes, and leaves the work to the automaton until
// the database is ready. Any failure drops literals_, after which mask() doesn't try again.
void StreamMasker::useLiteralsWhenReady() {
    if (!compileRequested_ && consumed_ >= compileAfter) {
        compileRequested_ = true;
        literals_->start();
    }
    auto database = literals_->ready();
    if (!database) {
        if (literals_->failed())
            literals_.reset();
        return;
    }
    auto stream = LiteralDatabase::Stream::open(std::move(database));
    // The literal stream starts where the automaton's partial match or the header's begins;
    // what it completes there has been recorded already. The buffer holds the partial match,
    // the last bytes the header.
    auto depth = static_cast<std::uint64_t>(automaton_->depthOf[static_cast<std::size_t>(state_)]);
    std::string_view partial =
        depth >= header_ ? std::string_view(buffer_).substr(consumed_ - depth - bufferStart_)
                         : std::string_view(recent_).substr(recent_.size() - header_);
    matches_.clear();
    if (!stream || !stream->scan(partial, matches_)) {
        literals_.reset();
        return;
    }
    literalStream_ = std::move(stream);
    // The literal stream counts from the first replayed byte: with 5000 bytes consumed and 6
    // replayed, this is 4994, and a match it reports as ending at 10 ends at 5004.
    literalsFrom_ = consumed_ - partial.size();
    // scan() has already tested an open token's bytes up to here.
    tokenChecked_ = consumed_;
    recent_.clear();
}

// Keeps as many last bytes as the header is long, enough for a header begun in an earlier chunk.
// For a length of 21, 15 bytes held and 10 new make 25, so the first 4 go.
void StreamMasker::keepRecent(std::string_view chunk) {
    const std::size_t size = basicHeader.size();
    if (chunk.size() >= size) {
        recent_.assign(chunk.substr(chunk.size() - size));
        return;
    }
    recent_.append(chunk);
    if (recent_.size() > size)
        recent_.erase(0, recent_.size() - size);
}

void StreamMasker::scanLiterals(std::string_view chunk) {
    const Automaton& a = *automaton_;
    const auto* p = reinterpret_cast<const std::uint8_t*>(chunk.data());
    const std::size_t n = chunk.size();
    const std::uint64_t base = consumed_;
    matches_.clear();
    if (!literalStream_->scan(chunk, matches_)) {
        // The automaton's and the header's states are current: the automaton takes over here.
        literalStream_.reset();
        literals_.reset();
        scan(chunk);
        return;
    }
    auto byEnd = [](const LiteralDatabase::Match& x, const LiteralDatabase::Match& y) {
        return std::tie(x.end, x.id) < std::tie(y.end, y.id);
    };
    // Matches that end at the same byte have to be neighbours for the grouping below.
    if (!std::is_sorted(matches_.begin(), matches_.end(), byEnd))
        std::sort(matches_.begin(), matches_.end(), byEnd);
    // The id after the last pattern's marks a match of the header.
    const auto headerId = static_cast<std::uint32_t>(a.outputNames.size());
    for (std::size_t k = 0; k < matches_.size();) {
        const std::uint64_t end = literalsFrom_ + matches_[k].end;
        bool header = false;
        endingHere_.clear();
        for (; k < matches_.size() && literalsFrom_ + matches_[k].end == end; ++k) {
            if (matches_[k].id == headerId)
                header = true;
            else
                endingHere_.push_back(static_cast<std::int32_t>(matches_[k].id));
        }
        // As the automaton does on a match's last byte: the token first, then the header,
        // then the match.
        followToken(end);
        if (header)
            headerEndsAt(end - 1);
        if (!endingHere_.empty())
            record(end, groupForOutputs(endingHere_));
    }
    // A token can run on, or end, after the last match in the chunk.
    followToken(base + n);

    // The automaton's and the header's states as if they had read the chunk: both depend only
    // on the chunk's last bytes.
    const auto longest = static_cast<std::size_t>(a.longest);
    // With a.longest at 40, a chunk of 65536 bytes needs just its last 40 read from state 0; a
    // chunk shorter than 40 goes on from the old state.
    state_ = n >= longest ? a.advance(0, p + n - longest, longest) : a.advance(state_, p, n);
    const std::size_t headerTail = std::min(n, basicHeader.size());
    std::uint8_t header = n >= basicHeader.size() ? 0 : header_;
    for (std::size_t i = n - headerTail; i < n; ++i)
        header = headerTable[header][p[i]];
    header_ = header;
    // Set after the loop, because a header before the chunk's last line feed would otherwise be
    // measured from a line that starts after it.
    if (const void* lf = memrchr(p, '\n', n))
        lineStart_ =
            base + static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(lf) - p) + 1;
    consumed_ = base + n;
}

// Does for an open token what scan() does byte by byte, going on from tokenChecked_ so that a
// token spread over many matches or chunks isn't read again from its start.
void StreamMasker::followToken(std::uint64_t upTo) {
    if (tokenStart_ < 0)
        return;
    const auto start = static_cast<std::uint64_t>(tokenStart_);
    for (std::uint64_t at = tokenChecked_; at < upTo; ++at) {
        if (!tokenBytes[byteAt(at)]) {
            decodeToken(start, at);
            tokenStart_ = -1;
            return;
        }
        if (at - start >= longestToken) {
            tokenStart_ = -1;
            return;
        }
    }
    tokenChecked_ = upTo;
}

// `at` is the offset of the header's last byte. lineStart_ still has its value from before the
// chunk, so the chunk is searched backwards from there for a nearer line feed.
void StreamMasker::headerEndsAt(std::uint64_t at) {
    if (tokenStart_ >= 0)
        return;
    std::uint64_t lineStart = lineStart_;
    if (at > chunkStart_) {
        if (const void* lf = memrchr(chunk_.data(), '\n', at - chunkStart_))
            lineStart = chunkStart_ +
                        static_cast<std::uint64_t>(static_cast<const char*>(lf) - chunk_.data()) +
                        1;
    }
    if (at - lineStart <= latestHeaderInLine) {
        tokenStart_ = static_cast<std::int64_t>(at + 1);
        tokenChecked_ = at + 1;
    }
}

// Finds or builds the group for a set of patterns that end together. The argument is sorted in
// place so that the same set gives the same key.
std::int32_t StreamMasker::groupForOutputs(std::vector<std::int32_t>& outputs) {
    std::sort(outputs.begin(), outputs.end());
    auto found = outputGroups_.find(outputs);
    if (found != outputGroups_.end())
        return found->second;
    const Automaton& a = *automaton_;
    // Longest first, as the automaton's dictionary links list them.
    std::vector<std::int32_t> order = outputs;
    std::sort(order.begin(), order.end(), [&](std::int32_t x, std::int32_t y) {
        return a.outputLength[static_cast<std::size_t>(x)] >
               a.outputLength[static_cast<std::size_t>(y)];
    });
    Group group;
    for (std::int32_t t : order) {
        std::int32_t length = a.outputLength[static_cast<std::size_t>(t)];
        group.longest = std::max(group.longest, length);
        const auto& names = patternNames_[static_cast<std::size_t>(t)];
        for (std::size_t j = 0; j < names.size(); ++j) {
            // A name shared by several of these patterns keeps the entry of the longest: lengths
            // 12 and 8 under one name leave 12.
            bool known = std::any_of(group.entries.begin(), group.entries.end(),
                                     [&](const Group::Entry& e) { return e.name == names[j]; });
            if (!known)
                group.entries.push_back({names[j], length, static_cast<std::int32_t>(j)});
        }
    }
    auto index = static_cast<std::int32_t>(groupTable_.size());
    groupTable_.push_back(std::move(group));
    outputGroups_.emplace(outputs, index);
    return index;
}

// Builds the same kind of group from an automaton state: its own output if it has one, then the
// shorter patterns along dictLink that end at the same byte. A state's depth serves as its
// pattern's length.
std::int32_t StreamMasker::groupFor(std::int32_t state) {
    auto found = groupOf_.find(state);
    if (found != groupOf_.end())
        return found->second;
    const Automaton& a = *automaton_;
    Group group;
    for (std::int32_t t = a.output[state] >= 0 ? state : a.dictLink[state]; t >= 0;
         t = a.dictLink[t]) {
        group.longest = std::max(group.longest, a.depthOf[t]);
        const auto& names = patternNames_[static_cast<std::size_t>(a.output[t])];
        for (std::size_t j = 0; j < names.size(); ++j) {
            bool known = std::any_of(group.entries.begin(), group.entries.end(),
                                     [&](const Group::Entry& e) { return e.name == names[j]; });
            if (!known)
                group.entries.push_back({names[j], a.depthOf[t], static_cast<std::int32_t>(j)});
        }
    }
    auto index = static_cast<std::int32_t>(groupTable_.size());
    groupTable_.push_back(std::move(group));
    groupOf_.emplace(state, index);
    return index;
}

// A name appears once in a span, with its smallest key, which decides its place in the
// placeholder.
void StreamMasker::offer(Span& span, Key key) {
    for (auto& existing : span.keys) {
        if (existing.name == key.name) {
            if (keyLess(key, existing))
                existing = key;
            return;
        }
    }
    span.keys.push_back(key);
}

// A group covers the bytes from the start of its longest pattern. Lengths 6 and 4 ending at 10 and
// 12 give 4 to 10 and 8 to 12, which merge into 4 to 12.
void StreamMasker::record(std::uint64_t end, std::int32_t groupIndex) {
    const Group& group = groupTable_[static_cast<std::size_t>(groupIndex)];
    std::uint64_t start = end - static_cast<std::uint64_t>(group.longest);
    Span span;
    // Spans that merely touch merge too, so two adjoining matches share one placeholder.
    if (!spans_.empty() && spans_.back().end >= start) {
        span = std::move(spans_.back());
        spans_.pop_back();
        span.start = std::min(span.start, start);
        span.end = std::max(span.end, end);
    } else {
        span.start = start;
        span.end = end;
    }
    // A group met again in the same span ends later, so its keys would start later and lose in
    // offer(); long repeats skip that work.
    if (std::find(span.groups.begin(), span.groups.end(), groupIndex) == span.groups.end()) {
        span.groups.push_back(groupIndex);
        for (const auto& entry : group.entries)
            offer(span, Key{entry.name, end - static_cast<std::uint64_t>(entry.length), end,
                            entry.order});
    }
    push(std::move(span));
}

// Keeps spans_ in order with a gap between neighbours. Several may be swallowed at once, as a
// decoded token covers the matches recorded inside it.
void StreamMasker::push(Span span) {
    while (!spans_.empty() && spans_.back().end >= span.start) {
        Span last = std::move(spans_.back());
        spans_.pop_back();
        span.start = std::min(span.start, last.start);
        span.end = std::max(span.end, last.end);
        for (const auto& key : last.keys)
            offer(span, key);
        for (auto g : last.groups)
            if (std::find(span.groups.begin(), span.groups.end(), g) == span.groups.end())
                span.groups.push_back(g);
    }
    spans_.push_back(std::move(span));
}

// Masks the whole token when its decoded text holds a pattern, as encoded characters don't line up
// with decoded bytes. An empty or undecodable token adds no span.
void StreamMasker::decodeToken(std::uint64_t start, std::uint64_t end) {
    if (end <= start)
        return;
    std::string token;
    token.reserve(end - start);
    for (std::uint64_t k = start; k < end; ++k) {
        char c = static_cast<char>(byteAt(k));
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
        else if (c == '=')
            continue;
        token.push_back(c);
    }
    // Four characters carry three bytes, so one left over, as in a length of 5, has 6 bits and
    // can't make a byte.
    if (token.size() % 4 == 1)
        return;
    std::string decoded;
    if (!base64::decodeUnpadded(token, decoded))
        return;
    const Automaton& a = *automaton_;
    std::vector<std::int32_t> found;
    // Starts afresh and leaves state_ alone, because the decoded text isn't part of the stream's
    // own bytes.
    std::int32_t state = 0;
    for (char c : decoded) {
        state = a.next(state, static_cast<std::uint8_t>(c));
        if (!a.reports[state])
            continue;
        for (const auto& entry : groupTable_[static_cast<std::size_t>(groupFor(state))].entries)
            if (std::find(found.begin(), found.end(), entry.name) == found.end())
                found.push_back(entry.name);
    }
    if (found.empty())
        return;
    Span span;
    span.start = start;
    span.end = end;
    // The keys share start and end, so k keeps the names in the order they were found.
    for (std::size_t k = 0; k < found.size(); ++k)
        span.keys.push_back(Key{found[k], start, end, static_cast<std::int32_t>(k)});
    push(std::move(span));
}

std::string StreamMasker::placeholder(Span& span) {
    std::sort(span.keys.begin(), span.keys.end(),
              [](const Key& x, const Key& y) { return keyLess(x, y); });
    std::string names;
    for (const auto& key : span.keys) {
        if (!names.empty())
            names += '+';
        names += nameText_[static_cast<std::size_t>(key.name)];
    }
    // The three dots count towards the limit, so a shortened list is exactly longestNames long.
    if (names.size() > longestNames)
        names = names.substr(0, longestNames - 3) + "...";
    ++replacements_;
    return "<concealed by orrindel: " + names + ">";
}

void StreamMasker::emit(std::uint64_t limit, bool final, std::string& out, ChunkTail* tail) {
    std::size_t taken = 0;
    // Strictly below the limit, because a span that ends right at it could still merge with a
    // match starting there: with a limit of 994, a span ending at 994 waits.
    while (taken < spans_.size() && (final || spans_[taken].end < limit)) {
        Span& span = spans_[taken++];
        appendRaw(emitted_, span.start, out);
        out += placeholder(span);
        emitted_ = span.end;
    }
    spans_.erase(spans_.begin(), spans_.begin() + static_cast<std::ptrdiff_t>(taken));
    std::uint64_t stop = final ? consumed_ : limit;
    // Output stops before a waiting span, whose final extent isn't known yet.
    if (!spans_.empty())
        stop = std::min(stop, spans_.front().start);
    if (stop > emitted_) {
        // The last stretch: what of it lies in the chunk stays there when the caller asks.
        std::uint64_t copyTo = tail ? std::clamp(chunkStart_, emitted_, stop) : stop;
        appendRaw(emitted_, copyTo, out);
        // With the chunk starting at 100, output done up to 90 and a stop at 130, ten bytes go to
        // `out` and the tail is 0 to 30.
        if (copyTo < stop)
            *tail = {copyTo - chunkStart_, stop - chunkStart_};
        emitted_ = stop;
    }
    // A waiting span's bytes before the limit can go, as its placeholder will stand for them. The
    // maximum keeps the subtraction in keepFrom from wrapping around.
    keepFrom(final ? consumed_ : std::max(limit, bufferStart_));
}

// The end of the stream closes an open token just as a byte outside it would. An unfinished match
// is then written as plain text, since nothing can complete it.
void StreamMasker::finish(std::string& out) {
    if (!automaton_->outputNames.empty()) {
        chunk_ = {};
        chunkStart_ = consumed_;
        if (tokenStart_ >= 0)
            decodeToken(static_cast<std::uint64_t>(tokenStart_), consumed_);
        tokenStart_ = -1;
        emit(consumed_, true, out);
    }
    reset();
}

std::string StreamMasker::finish() {
    std::string out;
    finish(out);
    return out;
}

// Drops the held bytes instead of writing them. If spans are waiting, the first one's placeholder
// is returned and the others are dropped; an open token isn't decoded.
std::string StreamMasker::abandon() {
    std::string out;
    if (!spans_.empty())
        out = placeholder(spans_.front());
    reset();
    return out;
}

// consumed_ isn't set back, so the other offsets move up to it. A literal stream that can't be
// reset is given up along with the database, and the next stream uses the automaton.
void StreamMasker::reset() {
    if (literalStream_ && !literalStream_->reset()) {
        literalStream_.reset();
        literals_.reset();
    }
    state_ = 0;
    header_ = 0;
    recent_.clear();
    tokenStart_ = -1;
    spans_.clear();
    buffer_.clear();
    chunk_ = {};
    bufferStart_ = emitted_ = lineStart_ = chunkStart_ = literalsFrom_ = tokenChecked_ = consumed_;
}

} // namespace orrindel
