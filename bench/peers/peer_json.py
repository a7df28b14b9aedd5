#!/usr/bin/python3
"""shuhai-cli parse of a json page kind in Python: the json module and the same paths.

    peer_json.py SITE_FILE PAGE
"""
import json
import re
import sys

from document import entries, load, write

STEP = re.compile(r"([^.\[\]]+)|\[(\d+|\*)\]")


def steps(path):
    return [name or index for name, index in STEP.findall(path)]


def walk(value, path):
    """Every value `path` reaches from `value`, in order."""
    if not path:
        yield value
        return
    step, rest = path[0], path[1:]
    if step == "*":
        members = value if isinstance(value, list) else value.values() if isinstance(value, dict) else []
        for member in members:
            yield from walk(member, rest)
    elif step.isdigit():
        if isinstance(value, list) and int(step) < len(value):
            yield from walk(value[int(step)], rest)
    elif isinstance(value, dict) and step in value:
        yield from walk(value[step], rest)


def text(value):
    if isinstance(value, str):
        return value
    if value is None:
        return ""
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def items(page, answer):
    for reached in walk(answer, steps(page["items"])):
        for item in reached if isinstance(reached, list) else [reached]:
            yield {name: next((text(v) for v in walk(item, steps(rule))), "") for name, rule in page["fields"].items()}


def main():
    page, _ = load(sys.argv[1])
    with open(sys.argv[2], "rb") as f:
        answer = json.loads(f.read().decode("utf-8", "replace"))
    write(entries(page, items(page, answer)))


main()
