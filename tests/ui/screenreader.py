#!/usr/bin/python3
"""Reads the calendar's accessibility tree as a screen reader does, over AT-SPI.

tree: prints the main window's tree down to the day list's shown rows and their entries.
keys KEY...: focuses the calendar window with xdotool, presses the keys and prints every
focus event until one whose name begins with the text after --until (or with one of its
parts between "|") arrived.
focus: focuses the calendar window with xdotool and prints the object that then has the
keyboard focus (the innermost one), as soon as there is one.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def tirsanel():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name.lower() == "tirsanel":
            return app
    return None


def zeile(obj, tiefe):
    states = obj.getState()
    merk = [n for n, s in (("focused", pyatspi.STATE_FOCUSED), ("selected", pyatspi.STATE_SELECTED),
                           ("checked", pyatspi.STATE_CHECKED)) if states.contains(s)]
    return "%s[%s] %r%s" % ("  " * tiefe, obj.getRoleName(), obj.name, (" " + ",".join(merk)) if merk else "")


def baum(obj, tiefe, aus):
    showing = obj.getState().contains(pyatspi.STATE_SHOWING)
    if tiefe > 0 and not showing:
        return
    aus.append(zeile(obj, tiefe))
    if tiefe >= 12:
        return
    for kind in obj:
        if kind is not None:
            baum(kind, tiefe + 1, aus)


def fokussiert(obj, tiefe=0):
    """The innermost shown object with the focused state below obj, or None."""
    if tiefe > 12 or not obj.getState().contains(pyatspi.STATE_SHOWING):
        return None
    for kind in obj:
        if kind is not None:
            innen = fokussiert(kind, tiefe + 1)
            if innen is not None:
                return innen
    return obj if obj.getState().contains(pyatspi.STATE_FOCUSED) else None


def fenster_fokussieren():
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tirsanel"],
                         capture_output=True, text=True).stdout.split()
    if ids:
        subprocess.run(["xdotool", "windowfocus", "--sync", ids[0]])


def main():
    app = tirsanel()
    if app is None:
        print("keine Anwendung tirsanel am Barrierefreiheitsbus", file=sys.stderr)
        return 2
    if sys.argv[1] == "tree":
        aus = []
        for fenster in app:
            baum(fenster, 0, aus)
        print("\n".join(aus))
        return 0
    if sys.argv[1] == "focus":
        fenster_fokussieren()
        # A bound for a machine under load; the loop ends as soon as the focus is there.
        ende = time.monotonic() + 60
        while time.monotonic() < ende:
            for fenster in app:
                gefunden = fokussiert(fenster) if fenster is not None else None
                if gefunden is not None:
                    print(zeile(gefunden, 0))
                    return 0
            time.sleep(0.2)
        return 1

    until = sys.argv[sys.argv.index("--until") + 1]
    keys = sys.argv[2:sys.argv.index("--until")]
    gesehen = []
    ergebnis = [1]

    def fokus(event):
        if event.detail1 != 1:
            return
        gesehen.append("[%s] %r" % (event.source.getRoleName(), event.source.name))
        if any(event.source.name.startswith(u) for u in until.split("|")):
            ergebnis[0] = 0
            pyatspi.Registry.stop()

    def druecken():
        fenster_fokussieren()
        subprocess.run(["xdotool", "key", "--delay", "50"] + keys)
        return False

    def aufgeben():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(fokus, "object:state-changed:focused")
    GLib.idle_add(druecken)
    # The bound for a machine under load, not a wait for the program: the loop ends with
    # the awaited event.
    GLib.timeout_add_seconds(60, aufgeben)
    pyatspi.Registry.start()
    print("\n".join(gesehen))
    return ergebnis[0]


if __name__ == "__main__":
    sys.exit(main())
