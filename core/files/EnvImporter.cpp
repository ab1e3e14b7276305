/*
 * Turns .env text into entries, skipped lines, duplicates and names to review. The text is cut
 * into grapheme clusters, then into lines; parse takes each line apart into a name and a raw
 * value, unquote decodes the value, and a Collector gathers the outcome until it is handed over at
 * the end. The clusters are views into the caller's text, so that text must stay alive during the
 * parse. A quoted value may run over several lines, and then the line index advances inside the
 * loop body.
 */
#include "core/files/EnvImporter.h"

#include "core/store/NameRule.h"
#include "core/store/Unicode.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace orrindel::EnvImporter {
namespace {

// A piece of text as its characters (grapheme clusters), each a view into the parsed text.
using Chars = std::span<const std::string_view>;

// Has static storage, so a view of it placed among the views into the text stays valid.
constexpr std::string_view lineFeed = "\n";

// Ill-formed UTF-8 gives U+FFFD. The cluster must not be empty, because U8_NEXT reads the first
// byte without checking the length.
char32_t firstScalar(std::string_view g) {
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(g.data()), i, static_cast<int32_t>(g.size()), c);
    return c < 0 ? 0xFFFD : static_cast<char32_t>(c);
}

// Decodes one code point and checks that it used up the whole cluster: "e" with U+0301 is 3 bytes,
// decoding stops after 1, so the answer is false.
bool isSingleScalar(std::string_view g) {
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(g.data()), i, static_cast<int32_t>(g.size()), c);
    return static_cast<std::size_t>(i) == g.size();
}

// CR LF arrives as one cluster and so counts as one break; taken as two it would add an empty line
// and shift the later line numbers.
bool isLineBreak(std::string_view g) {
    return g == "\n" || g == "\v" || g == "\f" || g == "\r" || g == "\r\n" || g == "\u0085" ||
           g == "\u2028" || g == "\u2029";
}

// The tab and the space separators; a space carrying a combining mark is another character.
bool isWhitespace(std::string_view g) {
    // The tab is a control character, not a space separator, so the category test below would miss
    // it.
    if (g == "\t" || g == " ")
        return true;
    return isSingleScalar(g) &&
           u_charType(static_cast<UChar32>(firstScalar(g))) == U_SPACE_SEPARATOR;
}

bool isLetter(std::string_view g) {
    return u_isalpha(static_cast<UChar32>(firstScalar(g)));
}

// Only narrows the view, nothing is copied; a blank line ends up empty.
Chars trim(Chars t) {
    while (!t.empty() && isWhitespace(t.front()))
        t = t.subspan(1);
    while (!t.empty() && isWhitespace(t.back()))
        t = t.first(t.size() - 1);
    return t;
}

std::string join(Chars t) {
    std::string s;
    for (auto g : t)
        s += g;
    return s;
}

bool startsWith(Chars t, std::initializer_list<std::string_view> prefix) {
    if (t.size() < prefix.size())
        return false;
    std::size_t i = 0;
    for (auto g : prefix)
        if (t[i++] != g)
            return false;
    return true;
}

// Index of the first space that is followed by "#", or the size when there is none.
std::size_t commentStart(Chars t) {
    // Writing the bound as i + 1 keeps an empty span from underflowing. "a #b" gives 1, while
    // "a#b" has no comment and gives 3.
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i] == " " && t[i + 1] == "#")
            return i;
    return t.size();
}

// The text means something only when kind is value; it is left empty for the two failures.
struct Unquoted {
    enum class Kind { value, unterminated, textAfterQuote };
    Kind kind = Kind::value;
    std::string value;
};

// Finds the closing quote of a quoted value. It can be resumed after more text was appended, so
// a value continued over many lines is scanned once rather than from its start for every line.
class QuoteScanner {
  public:
    explicit QuoteScanner(std::string_view quote) : doubleQuoted_(quote == "\"") {}

    // Feeds the characters after the last ones fed; the opening quote is raw[0].
    std::optional<std::size_t> closingIndex(Chars raw) {
        // Without a closing quote, next_ stops at the end of raw and a pending escape is kept, so
        // the next call must pass the same characters with more appended. A backslash that ends
        // one line thus escapes the line feed joined after it.
        for (; next_ < raw.size(); ++next_) {
            auto g = raw[next_];
            if (!doubleQuoted_) {
                if (g == "'")
                    return next_;
            } else if (escapePending_) {
                escapePending_ = false;
            } else if (g == "\\") {
                escapePending_ = true;
            } else if (g == "\"") {
                return next_;
            }
        }
        return std::nullopt;
    }

  private:
    bool doubleQuoted_;
    bool escapePending_ = false;
    std::size_t next_ = 1;
};

std::string doubleQuotedValue(Chars inner) {
    std::string value;
    bool escapePending = false;
    for (auto g : inner) {
        if (escapePending) {
            escapePending = false;
            if (g == "n")
                value += '\n';
            else if (g == "\"" || g == "\\" || g == "$")
                value += g;
            else
                (value += '\\') += g;
        } else if (g == "\\") {
            escapePending = true;
        } else {
            value += g;
        }
    }
    return value;
}

// Expects raw already trimmed. An unquoted value is cut at its comment and otherwise copied as it
// stands, backslashes included.
Unquoted unquote(Chars raw) {
    if (raw.empty() || (raw.front() != "\"" && raw.front() != "'")) {
        auto cut = commentStart(raw);
        return {Unquoted::Kind::value, join(cut < raw.size() ? trim(raw.first(cut)) : raw)};
    }
    QuoteScanner scanner(raw.front());
    auto close = scanner.closingIndex(raw);
    if (!close)
        return {Unquoted::Kind::unterminated, {}};
    // After the closing quote only blanks or a comment may follow: 'a'#x is accepted, 'a'b is
    // refused.
    auto rest = trim(raw.subspan(*close + 1));
    if (!rest.empty() && rest.front() != "#")
        return {Unquoted::Kind::textAfterQuote, {}};
    // The scanner starts at index 1, so the closing index is at least 1 and the length can't
    // underflow; "" gives an empty value.
    auto inner = raw.subspan(1, *close - 1);
    return {Unquoted::Kind::value, raw.front() == "'" ? join(inner) : doubleQuotedValue(inner)};
}

// Whether a shell reading the raw value would expand or unescape part of it.
bool shellWouldChange(Chars raw) {
    if (!raw.empty() && raw.front() == "'")
        return false;
    bool doubleQuoted = !raw.empty() && raw.front() == "\"";
    Chars examined = doubleQuoted ? raw.subspan(1) : raw.first(commentStart(raw));
    for (std::size_t i = 0; i < examined.size(); ++i) {
        auto g = examined[i];
        bool hasNext = i + 1 < examined.size();
        if (g == "\\") {
            // The parser reads \n in double quotes as a line feed, while a POSIX shell keeps both
            // characters, so the two would disagree.
            if (doubleQuoted && hasNext && examined[i + 1] == "n")
                return true;
            ++i;
        } else if (g == "\"" && doubleQuoted) {
            // The value ends here; a comment after it must not cause a review.
            return false;
        } else if (g == "`") {
            return true;
        } else if (g == "$" && hasNext) {
            auto n = examined[i + 1];
            if (isLetter(n) || n == "_" || n == "{" || n == "(")
                return true;
        }
    }
    return false;
}

// Starts with one line, so empty text still gives one, and "a\n" gives two, the second empty.
// Positions therefore match line numbers minus one.
std::vector<std::vector<std::string_view>> splitLines(const std::vector<std::string_view>& chars) {
    std::vector<std::vector<std::string_view>> lines(1);
    for (auto g : chars) {
        if (isLineBreak(g))
            lines.emplace_back();
        else
            lines.back().push_back(g);
    }
    return lines;
}

// Names keep the place of their first definition, while the value, line number and review mark
// come from the last one that wasn't empty.
class Collector {
  public:
    void skip(std::size_t index, std::string label, std::string_view reason) {
        result_.skipped.push_back({lineNumber(index), std::move(label), std::string(reason)});
    }

    void define(std::size_t index, const std::string& name, std::string value, Chars raw) {
        // An empty value is reported as skipped and leaves an earlier definition in force: A=1
        // followed by A= still yields 1.
        if (value.empty()) {
            skip(index, name, emptyValue);
            return;
        }
        if (latest_.contains(name)) {
            if (!listedDuplicates_.contains(name)) {
                listedDuplicates_.insert(name);
                result_.duplicates.push_back(name);
            }
        } else {
            order_.push_back(name);
        }
        latest_[name] = ImportEntry{lineNumber(index), name, std::move(value)};
        // The mark follows the latest value, so A=$HOME followed by A='x' ends up not needing
        // review.
        if (shellWouldChange(raw))
            review_.insert(name);
        else
            review_.erase(name);
    }

    // Callable only on an expiring Collector, because the result is moved out. Each name in order_
    // has an entry in latest_, so the lookup never creates one.
    ImportResult finish() && {
        for (const auto& name : order_) {
            result_.entries.push_back(latest_[name]);
            if (review_.contains(name))
                result_.needsReview.push_back(name);
        }
        return std::move(result_);
    }

  private:
    static int lineNumber(std::size_t index) { return static_cast<int>(index + 1); }

    ImportResult result_;
    std::vector<std::string> order_;
    std::map<std::string, ImportEntry> latest_;
    std::set<std::string> listedDuplicates_;
    std::set<std::string> review_;
};

} // namespace

ImportResult parse(std::string_view text) {
    auto chars = unicode::graphemes(text);
    auto lines = splitLines(chars);
    Collector collector;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        Chars line = trim(lines[index]);
        if (line.empty() || line.front() == "#")
            continue;
        // The space is part of the prefix, so exportA=1 is not shortened.
        if (startsWith(line, {"e", "x", "p", "o", "r", "t", " "}))
            line = trim(line.subspan(7));
        std::size_t eq = 0;
        // Stops at the first sign, so A=b=c has the value b=c.
        while (eq < line.size() && line[eq] != "=")
            ++eq;
        if (eq == line.size()) {
            collector.skip(index, "", noEqualsSign);
            continue;
        }
        auto name = join(trim(line.first(eq)));
        if (!NameRule::isValidVariableName(name)) {
            collector.skip(index, "", invalidName);
            continue;
        }
        Chars raw = trim(line.subspan(eq + 1));
        auto read = unquote(raw);
        if (read.kind == Unquoted::Kind::unterminated) {
            // The value goes on over the following lines, each joined with one line feed.
            std::vector<std::string_view> continued(raw.begin(), raw.end());
            // Only a raw value that opens with a quote can be unterminated, so front() exists
            // here.
            QuoteScanner scanner(raw.front());
            // Moves the scanner past the first line, which is known to hold no closing quote;
            // later calls look only at what was appended.
            scanner.closingIndex(continued);
            // The outcome is reported at the line where the quote opened.
            std::size_t start = index;
            while (read.kind == Unquoted::Kind::unterminated && index + 1 < lines.size()) {
                ++index;
                continued.push_back(lineFeed);
                // Following lines are taken untrimmed, since blanks inside quotes belong to the
                // value.
                continued.insert(continued.end(), lines[index].begin(), lines[index].end());
                // Decoding waits until a closing quote is found. It may still yield
                // textAfterQuote, which ends the loop as well. A="x followed by y" gives x, a line
                // feed and y.
                if (scanner.closingIndex(continued))
                    read = unquote(continued);
            }
            // If the quote never closes, the lines down to the end of the text have been used up
            // and no definition is read from them.
            if (read.kind == Unquoted::Kind::value)
                collector.define(start, name, std::move(read.value), continued);
            else
                collector.skip(start, name,
                               read.kind == Unquoted::Kind::unterminated ? unterminatedQuote
                                                                         : textAfterQuote);
            continue;
        }
        if (read.kind == Unquoted::Kind::textAfterQuote)
            collector.skip(index, name, textAfterQuote);
        else
            collector.define(index, name, std::move(read.value), raw);
    }
    return std::move(collector).finish();
}

} // namespace orrindel::EnvImporter
