#!/usr/bin/python3
"""shuhai-cli parse in Python with the re module: one pattern a ranking form.

    peer_re.py SITE INDEX FILE
"""
import re

from entries import run

Q = r"'([^']*)'"
PATTERNS = {
    "qidian.0": r"new Book\(\d+," + Q + r",'[^']*'," + Q + r",'[^']*','[^']*'," + Q
                + r",'[^']*','[^']*','[^']*'," + Q + "," + Q,
    "qidian.6": r"<span class='normalFont'>\[([^\]]*)\]</span></td><td><a [^>]*>([^<]*)</a></td>"
                r"<td><a [^>]*>([^<]*)</a></td><td><a [^>]*>([^<]*)</a></td><td class='time'>([^<]*)</td>",
    "sjwx.0": r"<tr>\s*<td>([^<]*)</td>\s*<td><a [^>]*>([^<]*)</a></td>\s*<td><a [^>]*>([^<]*)</a></td>\s*"
              r"<td>([^<]*)</td>\s*<td>([^<]*)</td>\s*<td[^>]*>([^<]*)</td>\s*<td[^>]*>([^<]*)</td>",
    "xsyd.0": r"<li><h2><a [^>]*><b>([^<]*)</b></a> <em>([^<]*)</em></h2>(.*?)<div",
    "xsyd.10": r"<li class=\"r1\"><div class=\"t\"><a [^>]*>([^<]*)</a></div><div class=\"a\">([^<]*)</div>"
               r"<div class=\"c\">([^<]*)</div><div class=\"n\">([^<]*)</div>",
    "xs8.0": r"<td>·<a [^>]*>《([^<]*)》</a></td><td>[^<]*</td><td>([^<]*)</td><td><a [^>]*>([^<]*)</a></td>"
             r"<td>([^<]*)</td><td[^>]*>([^<]*)</td><td[^>]*>([^<]*)</td>",
    "xstx.0": r"<TR><TD><A [^>]*>([^<]*)</A></TD><TD><A [^>]*>([^<]*)</A></TD><TD[^>]*>([^<]*)</TD>"
              r"<TD><A [^>]*><FONT [^>]*>([^<]*)</FONT></A></TD><TD>([^<]*)</TD><TD>([^<]*)</TD>",
    "xs520.0": r"<tr><td><a [^>]*>([^<]*)</a></td><td><a [^>]*><font [^>]*>([^<]*)</font></a></td>"
               r"<td><a [^>]*>([^<]*)</a></td><td[^>]*>([^<]*)</td><td[^>]*>([^<&]*)[^<]*</td><td[^>]*>([^<]*)</td>",
    "cwj.0": r"<tr>\s*<td[^>]*><a [^>]*>([^<]*)</a></td>\s*<td[^>]*><a [^>]*>([^<]*)</a></td>\s*"
             r"<td[^>]*><a [^>]*>([^<]*)</a></td>\s*<td[^>]*>([^<]*)</td>\s*<td[^>]*>([^<]*)</td>\s*"
             r"<td[^>]*>([^<]*)</td>",
    "xxzw.0": r"<tr>\s*<td[^>]*><a [^>]*>([^<]*)</a></td>\s*<td[^>]*><a [^>]*>([^<]*)</a></td>\s*"
              r"<td[^>]*>([^<]*)</td>\s*<td[^>]*>([^<]*)</td>\s*<td[^>]*>([^<]*)</td>\s*<td[^>]*>([^<]*)</td>",
    "xhxs.0": r"<tr>\s*<td[^>]*><a [^>]*>([^<]*)</a></td>\s*<td[^>]*><a [^>]*>([^<]*)</a></td>\s*"
              r"<td[^>]*><a [^>]*>([^<]*)</a></td>\s*<td[^>]*>([^<]*)</td>\s*<td[^>]*>([^<]*)</td>",
    "dwwx.0": r"<tr>\s*<td>.*?</td>\s*<td>\[<a [^>]*>([^<]*)</a>\]</td>\s*<td><a [^>]*><img [^>]*></a> <a [^>]*>"
              r"([^<]*)</a></td>\s*<td><a [^>]*>([^<]*)</a></td>\s*<td class=\"time\">([^<]*)</td>",
    "79wx.0": r"<ul><li><a [^>]*>([^<]*)</a></li><li><a [^>]*><font [^>]*>([^<]*)</font></a></li>"
              r"<li><a [^>]*>([^<]*)</a></li><li class=\"d\">([^<]*)</li><li><a [^>]*>([^<]*)</a></li>"
              r"<li class=\"s\">([^<]*)</li>",
    "BookSky.1": r"list\(\d+," + Q + "," + Q + "," + Q + "," + Q + r",(\d+)\);",
}


def rows(form, page):
    pattern = re.compile(PATTERNS[form], re.S)
    if form == "xsyd.10":
        first, second = page.split("</ul></div>", 1)
        yield "周点击榜--------->"
        yield from (m.groups() for m in pattern.finditer(first))
        yield from (" ", " ", " ", "总推荐榜--------->")
        yield from (m.groups() for m in pattern.finditer(second))
        return
    for m in pattern.finditer(page):
        f = m.groups()
        if form in ("cwj.0", "xxzw.0", "xhxs.0"):
            f = (f[0], f[1].replace("&nbsp;", " ")) + f[2:]
        yield f


run(rows)
