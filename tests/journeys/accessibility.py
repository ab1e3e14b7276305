"""What the accessible-tree journeys share: the walk that finds what a screen reader would miss
in a window, and ways of choosing rows as assistive software does."""

import journey as j

# Twelve bullets stand for a hidden value; their name says so instead.
MASK = "\u2022" * 12


def choose(app, item):
    """Selects a list row through its own action (a click's selection), waiting for it."""
    if not j.has_state(item, j.Atspi.StateType.SELECTED):
        app.act(item)
    j.wait_for(
        lambda: j.has_state(item, j.Atspi.StateType.SELECTED), f"{j.name_of(item)!r} selected"
    )


def gaps(window):
    """What a screen reader would miss in the window as it shows now."""
    found = []
    for node in j.walk(window):
        if not j.is_showing(node):
            continue
        role = j.role_of(node)
        name = j.name_of(node).strip()
        where = f"[{role}] {name!r}"
        if (
            j.has_state(node, j.Atspi.StateType.FOCUSABLE)
            and j.is_enabled(node)
            and not name
            and role not in ("application", "frame", "window", "dialog")
        ):
            found.append(f"focusable without a name: {where} in {j.name_of(node.get_parent())!r}")
        if role in ("image", "icon") and not name:
            found.append(f"image without a name in {j.name_of(node.get_parent())!r}")
        if (name or j.has_state(node, j.Atspi.StateType.FOCUSABLE)) and role not in (
            "application",
            "menu item",
            "menu bar",
        ):
            try:
                size = node.get_size()
            except j.gi.repository.GLib.Error:
                size = None
            if size is not None and (size.x <= 0 or size.y <= 0):
                found.append(f"offered as showing with no room on screen: {where}")
        if role in ("list item", "table cell", "tree item") and not name:
            found.append(f"a row without its text in {j.name_of(node.get_parent())!r}")
        if role == "label" and node.get_text_iface() is not None:
            shown = j.text_of(node)
            if shown and shown != name and not (shown == MASK and name):
                found.append(f"label named {name!r} shows {shown!r}")
    return found


def expect_no_gaps(app, state, window=None):
    windows = [window] if window is not None else app.windows()
    found = [gap for w in windows for gap in gaps(w)]
    j.expect(not found, f"{state}: " + "; ".join(found))


def window_of(app, node):
    """The top-level window that holds `node`."""
    while node is not None:
        parent = node.get_parent()
        if parent is not None and j.role_of(parent) == "application":
            return node
        node = parent
    raise j.JourneyFailure("a control outside every window")


def selected_rows(listed):
    return [c for c in j.children(listed) if j.has_state(c, j.Atspi.StateType.SELECTED)]


def select_through_list(app, listed, item):
    """Selects one row through the list's own selection (what assistive software offers as the
    list's selection), without the keyboard or the row's action."""
    for other in selected_rows(listed):
        if other != item:
            j.Atspi.Table.remove_row_selection(listed, other.get_index_in_parent())
    if not j.has_state(item, j.Atspi.StateType.SELECTED):
        j.Atspi.Table.add_row_selection(listed, item.get_index_in_parent())
    j.wait_for(
        lambda: selected_rows(listed) == [item], f"{j.name_of(item)!r} alone selected"
    )
