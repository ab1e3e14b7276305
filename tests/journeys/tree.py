"""The accessible tree as the journeys read it through AT-SPI: roles, names, states, text, and
searches over the tree."""

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402,F401  (sets up the registry and the Python spellings used below)


def role_of(node):
    try:
        return node.get_role_name()
    except gi.repository.GLib.Error:
        return "?"


def name_of(node):
    try:
        return node.get_name() or ""
    except gi.repository.GLib.Error:
        return ""


def children(node):
    try:
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return []
    found = []
    for index in range(count):
        try:
            child = node.get_child_at_index(index)
        except gi.repository.GLib.Error:
            continue
        if child is not None:
            found.append(child)
    return found


def states(node):
    try:
        return node.get_state_set()
    except gi.repository.GLib.Error:
        return None


def has_state(node, state):
    found = states(node)
    return bool(found) and found.contains(state)


def is_showing(node):
    return has_state(node, Atspi.StateType.SHOWING)


def is_enabled(node):
    return has_state(node, Atspi.StateType.ENABLED)


def is_focused(node):
    return has_state(node, Atspi.StateType.FOCUSED)


def text_of(node):
    """What the control shows: its text, else its value, else its name."""
    text = node.get_text_iface() if node is not None else None
    if text is not None:
        try:
            return Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text))
        except gi.repository.GLib.Error:
            pass
    return name_of(node)


def character_count(node):
    """How many characters a field holds (a password field tells no more than that)."""
    text = node.get_text_iface() if node is not None else None
    if text is None:
        return 0
    try:
        return Atspi.Text.get_character_count(text)
    except gi.repository.GLib.Error:
        return 0


def walk(node, depth=0, max_depth=60):
    """Every node below `node` (itself first), depth first."""
    yield node
    if depth >= max_depth:
        return
    for child in children(node):
        yield from walk(child, depth + 1, max_depth)


def matches(node, role=None, name=None, showing=True, contains=None):
    if role is not None and role_of(node) != role:
        return False
    if name is not None and name_of(node) != name:
        return False
    if contains is not None and contains not in name_of(node) and contains not in text_of(node):
        return False
    if showing and not is_showing(node):
        return False
    return True


def find_all(root, role=None, name=None, showing=True, contains=None):
    return [n for n in walk(root) if matches(n, role, name, showing, contains)]


def dump(node, depth=0, max_depth=40, out=None):
    """The subtree as indented lines of role, name, shown text and states (showing ones only)."""
    lines = [] if out is None else out
    if node is None:
        lines.append("(nothing)")
        return "\n".join(lines)
    role = role_of(node)
    name = name_of(node)
    shown = ""
    if node.get_text_iface() is not None:
        value = text_of(node)
        if value and value != name:
            shown = f" text={value!r}"
    marks = []
    for state, mark in (
        (Atspi.StateType.FOCUSED, "focused"),
        (Atspi.StateType.CHECKED, "checked"),
        (Atspi.StateType.SELECTED, "selected"),
        (Atspi.StateType.IS_DEFAULT, "default"),
    ):
        if has_state(node, state):
            marks.append(mark)
    if not has_state(node, Atspi.StateType.ENABLED) and role not in ("application", "filler"):
        marks.append("disabled")
    lines.append(
        "  " * depth + f"[{role}] {name!r}{shown}" + (f" ({', '.join(marks)})" if marks else "")
    )
    if depth < max_depth:
        for child in children(node):
            if depth == 0 or is_showing(child):
                dump(child, depth + 1, max_depth, lines)
    return "\n".join(lines) if out is None else None


def selected_children(node):
    """The children a node's Selection names; for a menu without one, its nodes marked selected."""
    selection = node.get_selection_iface() if node is not None else None
    found = []
    if selection is not None:
        try:
            count = Atspi.Selection.get_n_selected_children(selection)
            found = [Atspi.Selection.get_selected_child(selection, i) for i in range(count)]
        except gi.repository.GLib.Error:
            found = []
    if not found and role_of(node) == "menu":
        found = [n for n in walk(node) if n != node and has_state(n, Atspi.StateType.SELECTED)]
    return [n for n in found if n is not None]


def combo_box_value(node):
    """A combo box's value as Orca reads it (its getComboBoxValue): with no children, the box's
    text; else the text of an editable text child; else the one selected child of the box, or of
    the box's first child (a child menu's item marked selected), by its name; else the box's
    text. Empty when none of them says anything."""

    def own_text():
        text = node.get_text_iface()
        if text is None:
            return ""
        try:
            return Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text))
        except gi.repository.GLib.Error:
            return ""

    inner = children(node)
    if not inner:
        return own_text()
    editable = [c for c in inner if has_state(c, Atspi.StateType.EDITABLE) and c.get_text_iface()]
    if len(editable) == 1:
        return text_of(editable[0])
    selected = selected_children(node) or selected_children(inner[0])
    if len(selected) == 1:
        return name_of(selected[0]) or text_of(selected[0])
    return own_text()
