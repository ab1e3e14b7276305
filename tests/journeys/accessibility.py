"""What the accessible-tree journeys share: the walk that finds what a screen reader would miss
in a window, and ways of choosing rows as assistive software does."""

import re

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


# Rows of a list, table or tree: each row is a scope of its own for the names of its controls.
ROWS = ("list item", "table cell", "tree item")
LISTS = ("list", "table", "tree", "tree table", "menu", "popup menu", "menu bar", "page tab list")
# A named group (Get Started, a settings section) is a place of its own too.
GROUPS = ("filler", "panel", "grouping", "section")
# What a screen reader offers to press, toggle or choose: two of them with one name in one place
# sound the same.
ACTIONABLE = (
    "push button",
    "toggle button",
    "radio button",
    "check box",
    "page tab",
    "menu item",
    "check menu item",
    "radio menu item",
    "link",
    "combo box",
) + ROWS


def extents(node):
    try:
        return node.get_extents(j.Atspi.CoordType.SCREEN)
    except j.gi.repository.GLib.Error:
        return None


def empty(box):
    return box is None or box.width <= 0 or box.height <= 0


def meets(box, other):
    return (
        box.x < other.x + other.width
        and other.x < box.x + box.width
        and box.y < other.y + other.height
        and other.y < box.y + box.height
    )


def description_of(node):
    try:
        return node.get_description() or ""
    except j.gi.repository.GLib.Error:
        return ""


def words(text):
    """The words of a text in one letter case, without articles."""
    return [w for w in re.split(r"\W+", text.casefold()) if w and w not in ("a", "an", "the")]


def repeats_name(node, name):
    said = words(description_of(node))
    return bool(said) and said == words(name)


def bare_line(node, role, name, box):
    """A line between parts of a window offered as an unnamed frame or panel that holds
    nothing, where a screen reader stops for nothing."""
    if role == "separator" or name or box is None or empty(box):
        return False
    if j.children(node):
        return False
    return box.height <= 3 or box.width <= 3


def read_after_lower(node):
    """In an alert, the parts read after one that shows below them."""
    found = []

    def said(part):
        # A group (the buttons) reads as its first part.
        inner = j.children(part)
        return j.name_of(part) or j.text_of(part) or (said(inner[0]) if inner else "")

    parts = [(extents(c), said(c)) for c in j.children(node)]
    parts = [(box, said) for box, said in parts if box is not None and not empty(box)]
    for i, (earlier, earlier_said) in enumerate(parts):
        for later, later_said in parts[i + 1:]:
            if later.y + later.height <= earlier.y:
                found.append(
                    f"in the alert, {later_said!r} is read after {earlier_said!r} below it"
                )
    return found


def unnamed_parts(alert):
    """The parts of an alert that show and say nothing: an empty label where an icon would be."""
    return [
        f"an empty, unnamed [{j.role_of(c)}] in the alert {j.name_of(alert)!r}"
        for c in j.children(alert)
        if j.is_showing(c)
        and j.role_of(c) in ("label", "image", "icon")
        and not j.text_of(c).strip()
    ]


def gaps(window):
    """What a screen reader would miss in the window as it shows now, or would hear about
    although it is not on screen; and what it would hear for nothing: a description that
    repeats the name, a line offered as an unnamed frame, a node of no known role, an alert's part
    read before one that shows above it or that says nothing."""
    found = []
    frame = extents(window)
    # The names of the actionable nodes in each place: the window, each list and each row.
    scopes = {}

    def visit(node, scope, hidden_in=None):
        role = j.role_of(node)
        name = j.name_of(node).strip()
        where = f"[{role}] {name!r}"
        if not j.is_showing(node):
            # Nothing inside what does not show may be offered as showing.
            hidden_in = hidden_in or where
            for child in j.children(node):
                visit(child, scope, hidden_in)
            return
        if hidden_in is not None:
            found.append(f"offered as showing inside the hidden {hidden_in}: {where}")
            return
        focusable = j.has_state(node, j.Atspi.StateType.FOCUSABLE)
        if (
            focusable
            and j.is_enabled(node)
            and not name
            and role not in ("application", "frame", "window", "dialog")
        ):
            found.append(f"focusable without a name: {where} in {j.name_of(node.get_parent())!r}")
        if role in ("image", "icon") and not name:
            found.append(f"image without a name in {j.name_of(node.get_parent())!r}")
        # Qt offers a menu bar's closed menus and their items as showing without a place.
        if role not in ("application", "menu", "menu item", "menu bar"):
            box = extents(node)
            if box is not None and empty(box):
                what = "focusable" if focusable else "offered as showing"
                found.append(f"{what} with no room on screen: {where}")
            elif box is not None and not empty(frame) and not meets(box, frame):
                found.append(
                    f"offered as showing outside its window: {where} at "
                    f"({box.x}, {box.y}, {box.width}x{box.height})"
                )
        if role in ROWS and not name:
            found.append(f"a row without its text in {j.name_of(node.get_parent())!r}")
        if name and repeats_name(node, name):
            found.append(f"{where} repeats its name as its description")
        if node != window and bare_line(node, role, name, extents(node)):
            found.append(f"a line offered as an unnamed [{role}] in {j.name_of(node.get_parent())!r}")
        if role == "alert":
            found.extend(read_after_lower(node))
            found.extend(unnamed_parts(node))
        if role == "unknown":
            found.append(f"a node of no role a screen reader knows: {where}")
        if role == "label" and node.get_text_iface() is not None:
            shown = j.text_of(node)
            if shown and shown != name and not (shown == MASK and name):
                found.append(f"label named {name!r} shows {shown!r}")
        if role in ACTIONABLE and name:
            scopes.setdefault(scope, []).append((role, name))
        # Each list and each row is a place of its own: rows of different lists, and the buttons
        # of different rows, may share a name.
        inner = node if role in ROWS + LISTS or (role in GROUPS and name) else scope
        for child in j.children(node):
            visit(child, inner)

    visit(window, window)
    for named in scopes.values():
        for role, name in sorted(set(named)):
            if named.count((role, name)) > 1:
                found.append(f"{named.count((role, name))} [{role}] named {name!r} side by side")
    return found


def hidden_but_showing(app):
    """Nodes offered as showing inside a window that does not show."""
    found = []
    for window in j.children(app.root):
        if j.is_showing(window):
            continue
        for node in j.walk(window):
            if node != window and j.is_showing(node):
                found.append(
                    f"offered as showing in the hidden window {j.name_of(window)!r}: "
                    f"[{j.role_of(node)}] {j.name_of(node)!r}"
                )
    return found


def focused_nodes(app):
    """Every node that reports the keyboard focus, in every window."""
    return [node for node in j.walk(app.root) if j.is_focused(node)]


def several_focused(app):
    focused = focused_nodes(app)
    if len(focused) <= 1:
        return []
    said = ", ".join(f"[{j.role_of(n)}] {j.name_of(n)!r}" for n in focused)
    return [f"{len(focused)} nodes report the focus: {said}"]


def expect_no_gaps(app, state, window=None):
    windows = [window] if window is not None else app.windows()
    found = [gap for w in windows for gap in gaps(w)]
    found += hidden_but_showing(app) + several_focused(app)
    j.expect(not found, f"{state}: " + "; ".join(found))


def answers(app):
    """Whether the application still answers on the accessibility bus."""
    try:
        app.root.get_child_count()
        return True
    except j.gi.repository.GLib.Error:
        return False


def expect_no_child_past_the_end(app, window, state):
    """A screen reader counts a node's children in one request and asks for each in the next;
    by then the node may have fewer. Asked for a child past the end, every node in `window`
    answers that there is none, and the application goes on."""
    for node in j.walk(window):
        try:
            count = node.get_child_count()
        except j.gi.repository.GLib.Error:
            continue
        asked = f"[{j.role_of(node)}] {j.name_of(node)!r}"
        for index in (count, count + 1, count + 40):
            try:
                child = node.get_child_at_index(index)
            except j.gi.repository.GLib.Error as error:
                child = None
                # A node that went away answers with an error too; an application that went away
                # answers nothing at all.
                if not answers(app):
                    raise j.ApplicationEnded(
                        f"{state}: the application stopped answering ({app.ending()}) when asked "
                        f"for child {index} of {asked}, which has {count}: {error}"
                    )
            j.expect(
                child is None,
                f"{state}: {asked} has {count} children and yet a child at {index}",
            )
    if not answers(app):
        raise j.ApplicationEnded(f"{state}: the application stopped answering ({app.ending()})")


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
