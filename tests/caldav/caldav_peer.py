#!/usr/bin/python3
"""The other client of the CalDAV suites: python3-caldav changes the server's side and
reads back what the calendar wrote.

caldav_peer.py URL USER PASSWORD COMMAND [ARGS]
  mkcal ID NAME          make a calendar below the principal, print its URL
  put CAL                store the object read from stdin (event or task)
  summary CAL UID TEXT   change an object's SUMMARY
  delete CAL UID         delete an object
  dump CAL               print {uid: object} of all objects as JSON
"""
import json
import re
import sys

import caldav


def objects(cal):
    found = {}
    for o in cal.objects_by_sync_token(load_objects=True) if False else cal.events() + cal.todos(include_completed=True):
        o.load()
        m = re.search(r"^UID:(.*?)\r?$", o.data, re.M)
        if m:
            found[m.group(1).strip()] = o
    return found


def main():
    url, user, password, command, *args = sys.argv[1:]
    client = caldav.DAVClient(url=url, username=user, password=password)
    if command == "mkcal":
        cal = client.principal().make_calendar(name=args[1], cal_id=args[0])
        print(str(cal.url))
        return
    cal = client.calendar(url=args[0])
    if command == "put":
        data = sys.stdin.read()
        if "BEGIN:VTODO" in data:
            cal.save_todo(data)
        else:
            cal.save_event(data)
    elif command == "summary":
        o = objects(cal)[args[1]]
        o.data = re.sub(r"^SUMMARY:.*?(\r?)$", "SUMMARY:" + args[2] + r"\1", o.data, count=1, flags=re.M)
        o.save()
    elif command == "delete":
        objects(cal)[args[1]].delete()
    elif command == "dump":
        print(json.dumps({uid: o.data for uid, o in objects(cal).items()}))
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
