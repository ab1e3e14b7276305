/*
 * Lets a unique_ptr own a GLib string and release it with g_free.
 */
#pragma once

#include <glib.h>

#include <memory>

namespace orrindel {

struct CharFree {
    void operator()(gchar* s) const { g_free(s); }
};
using GCharPtr = std::unique_ptr<gchar, CharFree>;

} // namespace orrindel
