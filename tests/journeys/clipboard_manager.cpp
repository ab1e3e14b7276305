// A clipboard manager as a desktop runs one: it owns CLIPBOARD_MANAGER, and when a program that
// owns the clipboard ends, the program hands its text over (SAVE_TARGETS) and this keeps serving
// it. So a text a program leaves on the clipboard stays readable after the program has gone, and
// only one that the program cleared before it ended is gone. Prints "ready" once it is the
// manager; runs until it is ended.

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// XCB allocates replies and events with malloc, so their owner has to release them with free; the
// default delete of unique_ptr would not match that allocation.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, Free>;

// Waits for the server's answer, one round trip for each name. The 0 makes the server create an
// atom that does not exist yet, so XCB_ATOM_NONE comes back only when no reply arrives.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

struct Atoms {
    xcb_atom_t clipboard, manager, saveTargets, targets, utf8, text, kept;
};

// Ends one selection request. The time, selection and target are echoed so that the requestor can
// match the answer; `property` says where the data lies, and XCB_ATOM_NONE refuses. Data has to be
// written to the property before this call, because the requestor may read it as soon as the event
// arrives.
void notify(xcb_connection_t* c, const xcb_selection_request_event_t& request,
            xcb_atom_t property) {
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = request.time;
    event.requestor = request.requestor;
    event.selection = request.selection;
    event.target = request.target;
    event.property = property;
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// Asks the clipboard's owner for its text and waits for the answer.
std::optional<std::string> fetchText(xcb_connection_t* c, xcb_window_t window, const Atoms& a,
                                     xcb_timestamp_t time) {
    // A reply too long to be read whole leaves the property in place, so it is cleared here before
    // the next hand-over.
    xcb_delete_property(c, window, a.kept);
    xcb_convert_selection(c, window, a.clipboard, a.utf8, a.kept, time);
    xcb_flush(c);
    // A null event means that the connection has broken, which ends the wait without a text.
    while (Reply<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        // The top bit marks events that another client sent. An owner's answer comes that way: 31
        // | 0x80 is 159, and 159 & 0x7f is 31 again, XCB_SELECTION_NOTIFY.
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            continue;
        const auto* answer = reinterpret_cast<xcb_selection_notify_event_t*>(event.get());
        if (answer->selection != a.clipboard)
            continue;
        if (answer->property == XCB_ATOM_NONE)
            return std::nullopt;
        // The 1 deletes the property once it is read to its end. The length counts 32-bit units,
        // so 1 << 20 asks for up to 4 MiB.
        Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, a.kept, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
            nullptr));
        if (!value)
            return std::nullopt;
        const char* bytes = static_cast<const char*>(xcb_get_property_value(value.get()));
        // Property data has no terminating zero, so the length is passed. An empty text gives an
        // empty string, which still counts as a kept text, unlike nullopt.
        return std::string(bytes,
                           static_cast<std::size_t>(xcb_get_property_value_length(value.get())));
    }
    return std::nullopt;
}

} // namespace

int main() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "clipboard_manager: can't open the display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The window is never mapped. It serves as the selection owner's identity and holds the
    // property that fetchText reads.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    const Atoms a{atom(c, "CLIPBOARD"),      atom(c, "CLIPBOARD_MANAGER"), atom(c, "SAVE_TARGETS"),
                  atom(c, "TARGETS"),        atom(c, "UTF8_STRING"),       atom(c, "TEXT"),
                  atom(c, "_KEPT_CLIPBOARD")};
    xcb_set_selection_owner(c, window, a.manager, XCB_CURRENT_TIME);
    // Setting an owner has no reply of its own, so asking for the owner afterwards is what
    // confirms it.
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a.manager), nullptr));
    if (!owner || owner->owner != window) {
        std::fprintf(stderr, "clipboard_manager: another manager runs\n");
        return 1;
    }
    // Output to a pipe is buffered, so without the flush a waiting reader would not see the line
    // while the loop runs.
    std::printf("ready\n");
    std::fflush(stdout);

    std::optional<std::string> kept;
    while (Reply<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        const uint8_t type = event->response_type & 0x7f;
        // Another client now owns the clipboard, so the kept text is out of date and must not be
        // served again.
        if (type == XCB_SELECTION_CLEAR) {
            const auto* cleared = reinterpret_cast<xcb_selection_clear_event_t*>(event.get());
            if (cleared->selection == a.clipboard)
                kept.reset();
            continue;
        }
        if (type != XCB_SELECTION_REQUEST)
            continue;
        const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(event.get());
        // Older clients may leave the property empty; by X convention the target's name then
        // serves as the property.
        const xcb_atom_t property =
            request.property == XCB_ATOM_NONE ? request.target : request.property;
        if (request.selection == a.manager && request.target == a.saveTargets) {
            // A program that ends hands over what it has on the clipboard; this serves it from
            // now on.
            kept = fetchText(c, window, a, request.time);
            // Ownership is requested before the notify, and the server handles requests in order,
            // so the program hears back only after the clipboard has been taken over.
            if (kept)
                xcb_set_selection_owner(c, window, a.clipboard, XCB_CURRENT_TIME);
            notify(c, request, property);
            continue;
        }
        if (request.selection == a.clipboard && kept) {
            if (request.target == a.targets) {
                const xcb_atom_t offered[] = {a.targets, a.utf8, XCB_ATOM_STRING, a.text};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                    XCB_ATOM_ATOM, 32, 4, offered);
                notify(c, request, property);
                continue;
            }
            if (request.target == a.utf8 || request.target == XCB_ATOM_STRING ||
                request.target == a.text) {
                // TEXT lets the owner choose the encoding, so its answer is typed UTF8_STRING; the
                // other two targets are answered under their own type.
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                    request.target == a.text ? a.utf8 : request.target, 8,
                                    static_cast<uint32_t>(kept->size()), kept->data());
                notify(c, request, property);
                continue;
            }
        }
        // Whatever was not served above is refused, including each clipboard request while nothing
        // is kept, so that the requestor need not wait for a timeout.
        notify(c, request, XCB_ATOM_NONE);
    }
    xcb_disconnect(c);
    return 0;
}
