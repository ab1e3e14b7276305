#pragma once

#include <gio/gio.h>

#include <memory>

namespace orrindel {

struct VariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};
template <typename T> using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct CharFree {
    void operator()(gchar* s) const { g_free(s); }
};
using GCharPtr = std::unique_ptr<gchar, CharFree>;

// Owns a value, whether it came as a floating or as a full reference.
inline VariantPtr ownVariant(GVariant* v) {
    return VariantPtr(v ? g_variant_take_ref(v) : nullptr);
}

} // namespace orrindel
