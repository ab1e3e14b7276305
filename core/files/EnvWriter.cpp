/*
 * Renders a project's variables as .env or .env.example text, together with a plan of the names
 * written and left out. For an export of values, render asks quote for a written form, and quote
 * checks a quoted form by reading it back through EnvImporter, so a change to that parser also
 * changes what can be exported. A variable without a usable form becomes a comment line and an
 * omission, and neither contains its value.
 */
#include "core/files/EnvWriter.h"

#include "core/files/EnvImporter.h"
#include "core/files/Utf8Text.h"
#include "core/store/Unicode.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace orrindel::EnvWriter {
namespace {

// Ill-formed sequences become U+FFFD. U8_NEXT advances at least one byte each time, so the loop
// ends.
std::vector<char32_t> scalars(std::string_view text) {
    std::vector<char32_t> out;
    int32_t i = 0, n = static_cast<int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    while (i < n) {
        UChar32 c;
        U8_NEXT(bytes, i, n, c);
        out.push_back(c < 0 ? 0xFFFD : static_cast<char32_t>(c));
    }
    return out;
}

bool isNewlineControlOrFormat(char32_t c) {
    if (c == '\t')
        return false;
    // U+2028 and U+2029 are separators by category, not controls, so the test below would let them
    // through.
    if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029)
        return true;
    auto type = u_charType(static_cast<UChar32>(c));
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

// Marks that lean on the character before them and so do not end a value on their own.
bool isAttachedMark(char32_t c) {
    auto type = u_charType(static_cast<UChar32>(c));
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK ||
           type == U_ENCLOSING_MARK ||
           u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_VARIATION_SELECTOR) || c == 0x200D;
}

// Marks at the end are passed over, so a backslash followed by U+0301 still counts. Empty text
// gives false.
bool endsInBackslash(const std::vector<char32_t>& value) {
    auto last =
        std::find_if(value.rbegin(), value.rend(), [](char32_t c) { return !isAttachedMark(c); });
    return last != value.rend() && *last == '\\';
}

// Compares whole clusters, as the parser does: an apostrophe carrying a combining mark is not a
// quote.
bool hasCharacter(const std::vector<std::string_view>& characters, std::string_view c) {
    return std::find(characters.begin(), characters.end(), c) != characters.end();
}

// The zone decides the day: second 0 is 1970-01-01 in UTC but 1969-12-31 in New York.
std::string formatDay(Date date, std::string_view timeZone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString("yyyy-MM-dd", -1, US_INV),
                                 icu::Locale("en_US_POSIX"), status);
    auto id = icu::UnicodeString::fromUTF8(
        icu::StringPiece(timeZone.data(), static_cast<int32_t>(timeZone.size())));
    // The formatter takes ownership of the zone. ICU gives a zone that behaves as GMT for an
    // unknown identifier.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(id));
    icu::UnicodeString text;
    // ICU counts in milliseconds.
    format.format(date.unixSeconds() * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

std::string currentTimeZone() {
    // The caller owns the returned zone, hence the unique_ptr.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    zone->getID(id);
    std::string out;
    id.toUTF8String(out);
    return out;
}

std::string keyCountText(long long count) {
    return count == 1 ? "1 key" : std::to_string(count) + " keys";
}

std::optional<std::string> quote(std::string_view value) {
    // These characters include no blank, quote, #, backslash or $, so a value such as a/b:1 is
    // written bare, without the read-back.
    if (value.find_first_not_of(safeCharacters) == std::string_view::npos)
        return std::string(value);
    if (value.find('$') != std::string_view::npos)
        return std::nullopt;
    auto units = scalars(value);
    // The parser would accept a quoted value over several lines, but an exported one has to stay
    // on one line.
    if (std::any_of(units.begin(), units.end(), isNewlineControlOrFormat))
        return std::nullopt;
    // Refused under either quote, although the parser would read 'a\' unchanged.
    if (endsInBackslash(units))
        return std::nullopt;
    auto characters = unicode::graphemes(value);
    std::string quoted;
    // Single quotes come first because nothing is special inside them. An apostrophe forces double
    // quotes, and as no escapes are written, the value may not hold a character that is special
    // there: it's becomes "it's", but it's "x" gives nothing.
    if (hasCharacter(characters, "'")) {
        for (std::string_view c : {"\"", "$", "`", "\\"})
            if (hasCharacter(characters, c))
                return std::nullopt;
        quoted = "\"" + std::string(value) + "\"";
    } else {
        quoted = "'" + std::string(value) + "'";
    }
    // Catches what the tests above don't, such as a value starting with a combining mark, which
    // would merge with the opening quote into one cluster.
    if (!roundTrips(value, quoted))
        return std::nullopt;
    return quoted;
}

// The second line is a sentinel: a quote left open would swallow it, and the entry count would no
// longer be 2. A form that needs review fails as well.
bool roundTrips(std::string_view value, std::string_view quoted) {
    auto result = EnvImporter::parse("NAME=" + std::string(quoted) + "\nNEXT_CHECK=ok\n");
    return result.skipped.empty() && result.needsReview.empty() && result.entries.size() == 2 &&
           result.entries[0].name == "NAME" && result.entries[0].value == value &&
           result.entries[1].name == "NEXT_CHECK" && result.entries[1].value == "ok";
}

Rendered render(const std::vector<ResolvedVariable>& variables, std::string_view project,
                EnvExportKind kind, Date date, std::string_view timeZone) {
    std::string p(project);
    Rendered out{.plan = {.project = p, .kind = kind}};
    std::vector<std::string> lines;
    if (kind == EnvExportKind::example)
        lines.push_back("# Keys for project " + p + ", from Orrindel. Values are not included.");
    else
        lines.push_back("# Written by Orrindel from project " + p + " on " +
                        formatDay(date, timeZone) +
                        ". Plain text: delete it when you no longer need it.");

    for (const auto& variable : variables) {
        const auto& name = variable.name;
        if (variable.metadata.kind == SecretKind::file) {
            lines.push_back("# " + name +
                            " is a file secret: run your command with kelto to get its path.");
            if (kind == EnvExportKind::example) {
                lines.push_back(name + "=");
                out.plan.keys.push_back({name, SecretKind::file});
            } else {
                out.plan.omissions.push_back({name, ExportOmission::Reason::fileSecret});
            }
            continue;
        }
        // Examples leave the loop body here, before the value is read.
        if (kind == EnvExportKind::example) {
            lines.push_back(name + "=");
            out.plan.keys.push_back({name, SecretKind::text});
            continue;
        }
        auto bytes = toString(variable.value);
        auto text = decodeUtf8Replacing(bytes);
        if (text.find('$') != std::string::npos) {
            lines.push_back("# " + name +
                            " contains $, which Next.js and Vite would change. Use kelto to run "
                            "with it.");
            out.plan.omissions.push_back({name, ExportOmission::Reason::dollarSign});
            continue;
        }
        std::optional<std::string> written;
        // Decoding replaces invalid bytes, so a difference means the value isn't UTF-8; it then
        // stays unwritten.
        if (text == bytes)
            written = quote(text);
        if (written) {
            lines.push_back(name + "=" + *written);
            out.plan.keys.push_back({name, SecretKind::text});
        } else {
            lines.push_back("# " + name +
                            " can't be written safely to a .env. Use kelto to run "
                            "with it.");
            out.plan.omissions.push_back({name, ExportOmission::Reason::unsafeValue});
        }
    }

    // The last line gets its line feed too.
    for (const auto& line : lines)
        out.text += line + "\n";
    return out;
}

} // namespace orrindel::EnvWriter
