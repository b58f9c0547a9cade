#!/usr/bin/python3
"""The same work as bench_caldav, done by python3-caldav, for comparison.

bench_python_caldav.py CALENDAR_URL OBJECT_FOLDER
Prints three lines "name seconds": the upload of every object in the folder, a fresh
client taking all of them down, and ten changes sent plus the changes fetched since.
"""
import os
import re
import sys
import time

import caldav


def main():
    url, folder = sys.argv[1:3]
    client = caldav.DAVClient(url=url, username="bench", password="bench")
    cal = client.calendar(url=url)
    texts = [open(os.path.join(folder, n), encoding="utf-8").read() for n in sorted(os.listdir(folder))]

    t = time.monotonic()
    for text in texts:
        if "BEGIN:VTODO" in text:
            cal.save_todo(text)
        else:
            cal.save_event(text)
    print("erster-hoch", time.monotonic() - t, flush=True)

    t = time.monotonic()
    fresh = caldav.DAVClient(url=url, username="bench", password="bench").calendar(url=url)
    objects = fresh.objects_by_sync_token(load_objects=True)
    count = sum(1 for _ in objects)
    token = objects.sync_token
    print("erster-runter", time.monotonic() - t, count, flush=True)

    t = time.monotonic()
    changed = 0
    for o in fresh.objects_by_sync_token(load_objects=True):
        if changed == 10:
            break
        o.data = re.sub(r"^SUMMARY:(.*?)(\r?)$", r"SUMMARY:\1 (geändert)\2", o.data, count=1, flags=re.M)
        o.save()
        changed += 1
    news = fresh.objects_by_sync_token(sync_token=token, load_objects=True)
    print("zehn-aenderungen", time.monotonic() - t, sum(1 for _ in news), flush=True)


if __name__ == "__main__":
    main()
