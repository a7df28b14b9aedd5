#!/usr/bin/python3
"""shuhai-cli parse of an html page kind in Python: lxml parses the page, cssselect
turns each selector into XPath once, and lxml matches it per item.

    peer_css.py SITE_FILE PAGE
"""
import re
import sys
from urllib.parse import urljoin

import lxml.html
from cssselect import GenericTranslator

from document import entries, load, write

BLANKS = re.compile("[ \t\n\r\f\v\u00a0\u3000]+")


def field_rules(page):
    """Each field's compiled selector (None: the item itself) and attribute."""
    translate = GenericTranslator().css_to_xpath
    rules = {}
    for name, rule in page["fields"].items():
        selector, attribute = rule, None
        at = rule.rfind("@")
        if at >= 0 and not any(c in rule[at:] for c in "]\"'"):
            selector, attribute = rule[:at].rstrip(" "), rule[at + 1:].lower()
        xpath = lxml.etree.XPath(translate(selector, prefix="descendant::")) if selector else None
        rules[name] = (xpath, attribute)
    return rules


def items(page, address, text):
    tree = lxml.html.document_fromstring(text, parser=lxml.html.HTMLParser(huge_tree=True))
    rules = field_rules(page)
    for item in lxml.etree.XPath(GenericTranslator().css_to_xpath(page["items"], prefix="descendant::"))(tree):
        fields = {}
        for name, (xpath, attribute) in rules.items():
            found = xpath(item) if xpath is not None else [item]
            value = ""
            if found and attribute is None:
                value = BLANKS.sub(" ", found[0].text_content()).strip(" ")
            elif found:
                value = found[0].get(attribute, "")
                if attribute in ("href", "src") and value:
                    value = urljoin(address, value)
            fields[name] = value
        yield fields


def main():
    page, address = load(sys.argv[1])
    with open(sys.argv[2], "rb") as f:
        text = f.read().decode("utf-8", "replace")
    write(entries(page, items(page, address, text)))


main()
