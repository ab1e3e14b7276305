#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The encodings in which a command may print a secret value. Each function returns the forms
// in the order the mask patterns list them; duplicates are left for the caller to merge.
namespace orrindel::maskforms {

enum class HexDigits { lower, upper };

std::string percentEncoded(std::string_view bytes, HexDigits digits, bool spaceAsPlus);
// Percent-encoding that also keeps the bytes of "!*'()", with upper-case digits.
std::string componentEncoded(std::string_view bytes);
std::string hex(std::string_view bytes, HexDigits digits);
std::string base64(std::string_view bytes);
std::string base64Url(std::string_view bytes);
std::string withoutPadding(std::string_view base64Text);

// Up to six JSON-escaped variants of valid UTF-8 text: slash kept then escaped, each with
// non-ASCII kept, as lower-case and as upper-case \u escapes. Equal variants appear once.
std::vector<std::string> jsonEscapedVariants(std::string_view text);

// The raw bytes, then the percent, component, JSON (only for valid UTF-8), hexadecimal and base64
// forms.
std::vector<std::string> encodedForms(std::string_view bytes);

// Each line of at least max(8, minimumLength) bytes, without one trailing carriage return,
// except PEM-style BEGIN and END marker lines.
std::vector<std::string> lineForms(std::string_view bytes, std::size_t minimumLength);

// The text as a child receives it in its environment: invalid UTF-8 replaced by U+FFFD,
// cut before the first NUL byte.
std::string environmentForm(std::string_view bytes);
// Trimmed of Unicode white space and line breaks when valid UTF-8; otherwise unchanged.
std::string trimmed(std::string_view bytes);

} // namespace orrindel::maskforms
