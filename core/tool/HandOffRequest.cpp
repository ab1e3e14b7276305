/*
 * Builds and reads the links that hand an import or export request over, with the project, path
 * and namespace as percent-encoded query values. handOffLink writes a link without checking the
 * values. Both fromUrl functions go through readRequest, which splits the link, decodes each value
 * and returns a request only when every check passes. A refused link gives nothing, without a
 * reason.
 */
#include "core/tool/HandOffRequest.h"

#include "core/files/EnvFile.h"
#include "core/store/NameRule.h"

#include <vector>

namespace orrindel {
namespace {

// "/" is kept as well, so paths stay readable in the link. "&", "=", "#", "%" and "?" are not, as
// they would change how splitLink and firstQueryValue cut the link up.
bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

std::string percentEncoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, as a negative char would index outside `hex`. Text beyond ASCII is encoded byte by
    // byte; "a b&c" becomes "a%20b%26c".
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One malformed escape, such as "%4" or "%zz", makes the whole text nothing. "%2F" gives 2 * 16 +
// 15 = 47, a "/". A "+" stays a plus and doesn't become a space.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = hexValue(text[i + 1]);
        int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

struct LinkParts {
    std::string scheme;
    std::string host;
    std::string query;
};

// scheme "://" host [path] ["?" query] ["#" fragment]; nothing when the shape is wrong.
std::optional<LinkParts> splitLink(std::string_view link) {
    auto colon = link.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    LinkParts parts{.scheme = std::string(link.substr(0, colon))};
    std::string_view rest = link.substr(colon + 3);
    // The fragment goes first, so a "?" inside it can't be taken for the start of the query.
    if (auto hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    auto question = rest.find('?');
    // The host ends at the first "?" or "/". npos is the largest value, so the minimum picks
    // whichever is there, and with neither the host is all of the rest. In "import?path=/a/.env"
    // the "?" comes first and gives "import".
    std::string_view authority = rest.substr(0, std::min(question, rest.find('/')));
    parts.host = std::string(authority);
    if (question != std::string_view::npos)
        parts.query = std::string(rest.substr(question + 1));
    return parts;
}

// Each value is checked after decoding, so an escape can't carry a character past a check. Import
// and export differ only in the host and in the rule the project name has to meet.
template <typename Request>
std::optional<Request> readRequest(std::string_view url, std::string_view host,
                                   std::string_view expectedNamespace, bool forImport) {
    auto parts = splitLink(url);
    if (!parts || parts->scheme != linkScheme || parts->host != host)
        return std::nullopt;
    auto project = firstQueryValue("project", url);
    if (!project || !(forImport ? NameRule::isValidNewProjectName(*project)
                                : NameRule::isValidProjectName(*project)))
        return std::nullopt;
    auto path = firstQueryValue("path", url);
    // A NUL would end the path early for the system, which would then open another file.
    if (!path || holdsControlCharacter(*path) || !isSafeAbsolutePath(*path))
        return std::nullopt;
    // Always found, since the path was just checked to start with "/". For "/home/u/.env" it is 7,
    // and ".env" is the name tested.
    auto slash = path->rfind('/');
    if (!EnvFile::isEnvName(std::string_view(*path).substr(slash + 1)))
        return std::nullopt;
    auto space = firstQueryValue("namespace", url);
    if (!space || *space != expectedNamespace)
        return std::nullopt;
    Request request;
    request.project = *project;
    request.path = *path;
    request.namespaceName = *space;
    return request;
}

} // namespace

// Only the exact value "test" selects the test namespace; any other value gives "default", as does
// an unset variable.
std::string handOffNamespace(const Environment& environment) {
    auto it = environment.find("ORRINDEL_NAMESPACE");
    return it != environment.end() && it->second == "test" ? "test" : "default";
}

std::string handOffLink(std::string_view host, const HandOffRequest& request) {
    return std::string(linkScheme) + "://" + std::string(host) +
           "?project=" + percentEncoded(request.project) + "&path=" + percentEncoded(request.path) +
           "&namespace=" + percentEncoded(request.namespaceName);
}

// Looks at the text alone, not the file system. Empty pieces pass, as in "/a//b", and so do names
// that merely contain dots, such as "..."; "/a/../b" is refused.
bool isSafeAbsolutePath(std::string_view path) {
    if (!path.starts_with('/'))
        return false;
    std::size_t start = 0;
    while (start < path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string_view::npos)
            slash = path.size();
        auto piece = path.substr(start, slash - start);
        if (piece == "." || piece == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

bool holdsControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
        // U+0080 to U+009F are 0xC2 followed by 0x80 to 0x9F.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // The second byte counts only after 0xC2, because elsewhere it is part of an ordinary
        // character: "É" is 0xC3 0x89 and passes.
        if (c == 0xC2 && next >= 0x80 && next <= 0x9F)
            return true;
    }
    return false;
}

// The first item with the name decides, even when its value is missing or malformed; later ones
// aren't looked at. An item whose own name can't be decoded is skipped.
std::optional<std::string> firstQueryValue(std::string_view name, std::string_view link) {
    auto parts = splitLink(link);
    if (!parts)
        return std::nullopt;
    std::string_view query = parts->query;
    std::size_t start = 0;
    while (start <= query.size() && !query.empty()) {
        auto amp = query.find('&', start);
        if (amp == std::string_view::npos)
            amp = query.size();
        auto item = query.substr(start, amp - start);
        auto equals = item.find('=');
        auto itemName = percentDecoded(item.substr(0, equals));
        if (itemName && *itemName == name) {
            // A bare "project" gives nothing, while "project=" gives an empty string.
            if (equals == std::string_view::npos)
                return std::nullopt;
            return percentDecoded(item.substr(equals + 1));
        }
        start = amp + 1;
    }
    return std::nullopt;
}

std::optional<ImportRequest> ImportRequest::fromUrl(std::string_view url,
                                                    std::string_view expectedNamespace) {
    return readRequest<ImportRequest>(url, "import", expectedNamespace, true);
}

std::optional<ExportRequest> ExportRequest::fromUrl(std::string_view url,
                                                    std::string_view expectedNamespace) {
    return readRequest<ExportRequest>(url, "export", expectedNamespace, false);
}

} // namespace orrindel
