#pragma once

#include "core/tool/LiteralCompilation.h"
#include "core/tool/LiteralDatabase.h"
#include "core/tool/MaskPattern.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orrindel {

// Replaces every occurrence of every mask pattern in one output stream with a placeholder that
// names the variables concealed there. The stream arrives in chunks of any size; a secret split
// across chunks is still found, and only bytes that could still start a secret are held back.
//
// Two engines find the patterns with the same results: an Aho-Corasick automaton, ready at once,
// and the hyperscan library's literal matcher, several times faster on long output but tens of
// milliseconds to prepare. A stream that grows long has the literals compiled in the background
// and moves to them once they are ready; the automaton still tells what to hold back.
class StreamMasker {
  public:
    // Table entries for the shallowest states (64 KiB: the root, the states of one byte and some
    // of two): a run's thousand patterns have some forty thousand states, and a larger table took
    // longer to fill, and its memory longer to come in, than most runs take to mask, for no faster
    // scanning behind the skip filter.
    static constexpr std::size_t defaultDenseBudget = 16384;
    static constexpr std::size_t longestNames = 64;
    // HTTP Basic credentials follow this text, matched with ASCII letters in any case.
    static constexpr std::string_view basicHeader = "authorization: basic ";
    // How much of a stream the automaton masks before the literals are compiled (64 MiB): loading
    // the library and compiling take as long as the automaton masks tens of megabytes in, and
    // the literal matcher is not enough faster to win that back on a shorter stream.
    static constexpr std::uint64_t compileAfter = 67108864;

    // The read-only multi-pattern automaton: dense rows for the shallowest states, child lists
    // for the rest. Shareable between the maskers of one run.
    struct Automaton {
        std::vector<std::int32_t> dense;
        std::int32_t denseCount = 1;
        std::int32_t classes = 1;
        std::array<std::int32_t, 256> classOf{};
        std::vector<std::int32_t> firstChild;
        std::vector<std::int32_t> sibling;
        std::vector<std::uint8_t> label;
        std::vector<std::int32_t> fail;
        std::vector<std::int32_t> depthOf;
        std::vector<std::int32_t> output;
        std::vector<std::int32_t> dictLink;
        // Whether a match ends on reaching the state (an output or a dictionary link).
        std::vector<std::uint8_t> reports;
        // States 0 to shallowCount - 1 are the root and its children.
        std::int32_t shallowCount = 1;
        // A skip filter over the first `window` bytes of every pattern and of the Basic header:
        // for the block of `block` bytes that ends a window, how far the window may move without
        // passing a position where a pattern could start. Off when `window` is 0.
        static constexpr int shiftBits = 16;
        std::int32_t window = 0;
        std::int32_t block = 0;
        std::vector<std::uint8_t> shift;
        std::uint32_t blockHash(const std::uint8_t* end) const;
        // The first position at or after `from` where a match could start, or where the chunk's
        // tail is too short to tell.
        std::size_t nextCandidate(const std::uint8_t* p, std::size_t n, std::size_t from) const;
        void buildSkipFilter(const std::vector<MaskPattern>& patterns);
        std::vector<std::vector<std::string>> outputNames;
        // The length of each output's byte string, and of the longest.
        std::vector<std::int32_t> outputLength;
        std::int32_t longest = 0;
        // The same byte strings, with the Basic header last, for the faster engine; null when
        // built without it.
        std::shared_ptr<LiteralCompilation> literals;

        static std::shared_ptr<const Automaton> build(const std::vector<MaskPattern>& patterns,
                                                      std::size_t denseBudget,
                                                      bool withLiterals = true);
        // The state after reading `n` bytes from `state`, with no outputs recorded.
        std::int32_t advance(std::int32_t state, const std::uint8_t* p, std::size_t n) const;
        std::int32_t next(std::int32_t state, std::uint8_t byte) const {
            while (state >= denseCount) {
                for (std::int32_t c = firstChild[static_cast<std::size_t>(state)]; c >= 0;
                     c = sibling[static_cast<std::size_t>(c)])
                    if (label[static_cast<std::size_t>(c)] == byte)
                        return c;
                state = fail[static_cast<std::size_t>(state)];
            }
            return dense[static_cast<std::size_t>(state) * static_cast<std::size_t>(classes) +
                         static_cast<std::size_t>(classOf[byte])];
        }
        std::size_t stateCount() const { return depthOf.size(); }
    };

    explicit StreamMasker(const std::vector<MaskPattern>& patterns,
                          std::size_t denseBudget = defaultDenseBudget);
    explicit StreamMasker(std::shared_ptr<const Automaton> automaton);

    // Where the output that may be written now ends with bytes of the chunk unchanged: their
    // offsets in the chunk, [begin, end); empty when it does not.
    struct ChunkTail {
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // Appends to `out` the bytes of the stream that may be written now.
    void mask(std::string_view chunk, std::string& out);
    // The same, except that the bytes of the chunk that end them are not copied: they are
    // returned as a place in the chunk and follow what was appended to `out`.
    ChunkTail mask(std::string_view chunk, std::string& out, bool leaveTail);
    std::string mask(std::string_view chunk);
    // End of the stream: everything still held, every pending match replaced.
    void finish(std::string& out);
    std::string finish();
    // Masking stops early: the placeholder of the first pending match, if any; the rest held
    // is dropped.
    std::string abandon();
    void reset();

    std::uint64_t replacements() const { return replacements_; }
    // Whether the literal matcher has taken over from the automaton.
    bool usesLiterals() const { return literalStream_ != nullptr; }

  private:
    struct Key {
        std::int32_t name;
        std::uint64_t start;
        std::uint64_t end;
        std::int32_t order;
    };
    struct Span {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::vector<Key> keys;
        std::vector<std::int32_t> groups;
    };
    struct Group {
        std::int32_t longest = 0;
        struct Entry {
            std::int32_t name;
            std::int32_t length;
            std::int32_t order;
        };
        std::vector<Entry> entries;
    };

    void scan(std::string_view chunk);
    void useLiteralsWhenReady();
    void keepRecent(std::string_view chunk);
    void scanLiterals(std::string_view chunk);
    void followToken(std::uint64_t upTo);
    void headerEndsAt(std::uint64_t at);
    std::int32_t groupFor(std::int32_t state);
    std::int32_t groupForOutputs(std::vector<std::int32_t>& outputs);
    void record(std::uint64_t end, std::int32_t group);
    void offer(Span& span, Key key);
    void push(Span span);
    void decodeToken(std::uint64_t start, std::uint64_t end);
    void emit(std::uint64_t limit, bool final, std::string& out, ChunkTail* tail = nullptr);
    void appendRaw(std::uint64_t from, std::uint64_t to, std::string& out) const;
    void keepFrom(std::uint64_t from);
    std::string placeholder(Span& span);
    std::uint8_t byteAt(std::uint64_t offset) const;

    std::shared_ptr<const Automaton> automaton_;
    std::vector<std::string> nameText_;
    std::vector<std::vector<std::int32_t>> patternNames_;
    std::unordered_map<std::int32_t, std::int32_t> groupOf_;
    std::map<std::vector<std::int32_t>, std::int32_t> outputGroups_;
    std::vector<Group> groupTable_;
    std::uint64_t replacements_ = 0;

    std::int32_t state_ = 0;
    std::uint64_t consumed_ = 0;
    std::uint64_t emitted_ = 0;
    std::string buffer_;
    std::uint64_t bufferStart_ = 0;
    std::vector<Span> spans_;
    std::uint8_t header_ = 0;
    std::uint64_t lineStart_ = 0;
    std::int64_t tokenStart_ = -1;

    // The chunk being scanned, which follows the held buffer.
    std::string_view chunk_;
    std::uint64_t chunkStart_ = 0;

    // The faster engine: its compilation until it is ready (null once it failed), then the
    // stream, which started at `literalsFrom_`. A token in progress has been checked up to
    // `tokenChecked_`.
    std::shared_ptr<LiteralCompilation> literals_;
    bool compileRequested_ = false;
    std::unique_ptr<LiteralDatabase::Stream> literalStream_;
    std::uint64_t literalsFrom_ = 0;
    std::uint64_t tokenChecked_ = 0;
    // The stream's last bytes, as long as the header, while the automaton masks.
    std::string recent_;
    std::vector<LiteralDatabase::Match> matches_;
    std::vector<std::int32_t> endingHere_;
};

} // namespace orrindel
