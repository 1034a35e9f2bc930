#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the program's windows say to assistive tools, through AT-SPI: each node of the
application named Zelbrin as "role<TAB>name", a line break in a name written as \\n.
With "press NAME", runs the first action of the first menu item of that name instead
(what a screen reader's user does to choose it)."""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def nodes(node, depth=0):
    if node is None or depth > 16:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from nodes(node.get_child_at_index(i), depth + 1)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "Zelbrin":
            return app
    return None


def main():
    app = application()
    if app is None:
        print("no application named Zelbrin on the accessibility bus", file=sys.stderr)
        return 1
    if len(sys.argv) == 3 and sys.argv[1] == "press":
        for node in nodes(app):
            if node.get_role_name() == "menu item" and node.get_name() == sys.argv[2]:
                node.get_action_iface().do_action(0)
                return 0
        print(f"no menu item {sys.argv[2]!r}", file=sys.stderr)
        return 1
    for node in nodes(app):
        print(f"{node.get_role_name()}\t{node.get_name()}".replace("\n", "\\n"))
    return 0


sys.exit(main())
