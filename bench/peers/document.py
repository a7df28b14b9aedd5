"""What the two document peers share: the site file's page rules and the entry lines.

A field is UTF-8 text; an entry is the template with its fields, one line, a control
character a blank; an item without a required field gives none. The lines go to stdout
in UTF-8, one a line.
"""
import re
import sys
import tomllib

PLACE = re.compile(r"\{\{|\}\}|\{([a-z0-9_]+)\}")
CONTROLS = re.compile(r"[\x00-\x1f]")


def load(site_file):
    """The [page] table and the address of the first list of a site file."""
    with open(site_file, "rb") as f:
        site = tomllib.load(f)
    path = site["lists"]["path"].replace("{index}", "0").replace("{number}", "1")
    return site["page"], "http://" + site["site"]["default_host"] + path


def entries(page, items):
    """The entry lines of `items`, each a dict of field name to text."""
    template = page["entry"]
    required = page.get("required", [])

    def place(match):
        return "{" if match.group(0) == "{{" else "}" if match.group(0) == "}}" else "{" + match.group(1) + "}"

    for fields in items:
        if any(not fields[name] for name in required):
            continue
        line = PLACE.sub(lambda m: m.group(0)[0] if m.group(1) is None else fields[m.group(1)], template)
        yield CONTROLS.sub(" ", line)


def write(lines):
    out = sys.stdout.buffer
    out.write("".join(line + "\n" for line in lines).encode("utf-8"))
    out.flush()
