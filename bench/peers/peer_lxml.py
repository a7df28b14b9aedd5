#!/usr/bin/python3
"""shuhai-cli parse in Python with lxml: the page as an HTML tree, rows by XPath; the
two script forms take the script's text from the tree and split its calls.

    peer_lxml.py SITE INDEX FILE
"""
import re

import lxml.html

from entries import run


def cells(row, tag="td"):
    return [c.text_content() for c in row.findall(tag)]


def script_rows(tree, call):
    values = re.compile(r"'((?:[^'])*)'|(\d+)(?=\);)")
    for script in tree.iterfind(".//script"):
        for line in "".join(script.itertext()).split("\n"):
            if line.startswith(call):
                yield [a or b for a, b in values.findall(line)]


def rows(form, page):
    # huge_tree: without it libxml2 stops at text nodes of 10 MB.
    tree = lxml.html.document_fromstring(page, parser=lxml.html.HTMLParser(huge_tree=True))
    if form == "qidian.0":
        for v in script_rows(tree, "list.push(new Book("):
            yield v[0], v[2], v[5], v[9], v[10]
    elif form == "BookSky.1":
        for v in script_rows(tree, "list("):
            yield tuple(v)
    elif form == "qidian.6":
        for span in tree.xpath("//span[@class='normalFont']"):
            c = cells(span.getparent().getparent())
            yield c[0].strip("[]"), c[1], c[2], c[3], c[4]
    elif form == "sjwx.0":
        for row in tree.xpath("//table[@class='grid']/tr[td]"):
            yield tuple(cells(row))
    elif form == "xsyd.0":
        for item in tree.xpath("//ul[@class='books']/li"):
            summary = lxml.html.tostring(item.find("p"), encoding="unicode", with_tail=False)
            yield item.findtext("h2/a/b"), item.findtext("h2/em"), summary
    elif form == "xsyd.10":
        for n, box in enumerate(tree.xpath("//div[@class='box']")):
            yield from (["周点击榜--------->"] if n == 0 else [" ", " ", " ", "总推荐榜--------->"])
            for item in box.iterfind(".//li"):
                yield tuple(cells(item, "div"))
    elif form == "xs8.0":
        for row in tree.xpath("//table[@class='top']/tr[td]"):
            c = cells(row)
            yield c[0].strip("·《》"), c[2], c[3], c[4], c[5], c[6]
    elif form in ("xstx.0", "xs520.0", "cwj.0", "xxzw.0", "xhxs.0"):
        for row in tree.xpath("//table/tr[td/a]"):
            c = [t.replace("\xa0", " ") for t in cells(row)]
            if form == "xs520.0":
                c[4] = c[4].split(" ")[0]
            yield tuple(c[:5] if form == "xhxs.0" else c)
    elif form == "dwwx.0":
        for row in tree.xpath("//table[@class='rank']//tr[td]"):
            c = cells(row)
            yield c[1].strip("[]"), row.findall("td")[2].findall("a")[1].text, c[3], c[4]
    elif form == "79wx.0":
        for row in tree.xpath("//div[@id='CrListText']/ul"):
            yield tuple(t.replace("\xa0", "&nbsp;") for t in cells(row, "li"))


run(rows)
