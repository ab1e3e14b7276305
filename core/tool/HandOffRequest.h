#pragma once

#include "core/tool/Environment.h"

#include <optional>
#include <string>
#include <string_view>

namespace orrindel {

// What the tool hands to the application: which project, which .env file, and the namespace the
// tool runs in ("default" or "test"). The link is orrindel://<host>?project=…&path=…&namespace=…
struct HandOffRequest {
    std::string project;
    std::string path;
    std::string namespaceName;

    friend bool operator==(const HandOffRequest&, const HandOffRequest&) = default;
};

inline constexpr std::string_view linkScheme = "orrindel";

// "test" exactly when ORRINDEL_NAMESPACE is "test", else "default".
std::string handOffNamespace(const Environment& environment);

// The link with host `host`; values are percent-encoded so that the reader gets them back exactly.
std::string handOffLink(std::string_view host, const HandOffRequest& request);

// True when the path starts with "/" and none of its components is "." or "..".
bool isSafeAbsolutePath(std::string_view path);

// True when the text holds a control character: an ASCII one (NUL, line feed, escape, delete)
// or a C1 control in UTF-8.
bool holdsControlCharacter(std::string_view text);

// The value of the first query item named `name` of a link; an item without "=" counts as absent.
std::optional<std::string> firstQueryValue(std::string_view name, std::string_view link);

struct ImportRequest : HandOffRequest {
    std::string url() const { return handOffLink("import", *this); }
    // Nothing unless the link is an import link for a valid new project name, a safe absolute
    // .env path without control characters and exactly the expected namespace.
    static std::optional<ImportRequest> fromUrl(std::string_view url,
                                                std::string_view expectedNamespace);
};

struct ExportRequest : HandOffRequest {
    std::string url() const { return handOffLink("export", *this); }
    static std::optional<ExportRequest> fromUrl(std::string_view url,
                                                std::string_view expectedNamespace);
};

} // namespace orrindel
