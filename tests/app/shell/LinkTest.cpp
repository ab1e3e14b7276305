/*
 * Runs a table of links through linkSchemeOf and linkHostOf: letter case is kept, a link without
 * // after the colon has an empty host, and text with no colon, nothing before it or a slash
 * before it yields neither part.
 */
#include "app/shell/Link.h"

#include <gtest/gtest.h>

using namespace orrindel;

TEST(Link, SchemeAndHostAreTakenAsWritten) {
    struct Case {
        const char* link;
        const char* scheme;
        const char* host;
    } cases[] = {
        {"orrindel://import?project=a", "orrindel", "import"},
        {"orrindel://export", "orrindel", "export"},
        {"orrindel://Export/x", "orrindel", "Export"},
        {"ORRINDEL://import", "ORRINDEL", "import"},
        {"orrindel:import", "orrindel", ""},
        {"orrindel://", "orrindel", ""},
        {"orrindel://#export", "orrindel", ""},
        {"no scheme here", "", ""},
        {":import", "", ""},
        {"/tmp/file:x", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(linkSchemeOf(c.link), c.scheme) << c.link;
        EXPECT_EQ(linkHostOf(c.link), c.host) << c.link;
    }
}
