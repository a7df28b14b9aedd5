#!/usr/bin/python3
"""The pages of bench/compare-kinds: a ranking page of today with ITEMS books, and a
ranking API's answer of about MEGABYTES.

    write_pages.py FOLDER ITEMS MEGABYTES
"""
import json
import sys

WORDS = "诡秘之主 大奉打更人 夜的命名术 深海余烬 赤心巡天 道诡异仙 宿命之环 灵境行者 我的治愈系游戏".split()
KINDS = ["玄幻", "都市", "仙侠", "科幻", "悬疑"]


def title(n):
    return f"{WORDS[n % len(WORDS)]}{n}"


def html_page(items):
    head = ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>排行榜</title>'
            '<script>var cfg = {"a": "<li class=\\"book\\">"};</script></head><body>'
            '<div class="nav"><ul><li><a href="/">首页</a></li><li><a href="/rank/">排行</a></li></ul></div>'
            '<ul class="rank-list">\n')
    rows = []
    for n in range(1, items + 1):
        author = "" if n % 17 == 0 else f'<a href="/author/{n}">作者{n % 997}</a>'
        rows.append(
            f'<li class="book{" top" if n <= 3 else ""}" data-id="{n}"><span class="num">{n}</span>'
            f'<div class="info"><h4><a href="/book/{n}.html" target="_blank">{title(n)} &amp; 续</a></h4>'
            f'<p class="author">{author}<span>·</span><span>{KINDS[n % 5]}</span></p>'
            f'<p class="intro">\n   第{n}章&nbsp;开篇　他睁开眼，\t世界已经不同了……\n</p>'
            f'<span class="tag">连载</span><span>{n * 37 % 500}万字</span></div></li>\n')
    return head + "".join(rows) + "</ul><div class='foot'>书城</div></body></html>\n"


def json_page(megabytes):
    items = []
    size = 0
    n = 0
    while size < megabytes * 1024 * 1024:
        n += 1
        item = {"rank": n, "bookId": 100000 + n, "bookName": title(n), "author": {"name": f"作者{n % 997}", "id": n},
                "category": KINDS[n % 5], "stats": {"words": n * 37 % 5000000, "clicks": n * 7919},
                "finished": n % 3 == 0, "intro": f"第{n}章 他睁开眼，\"世界\"已经不同了……",
                "cover": f"https://img.example/{n}.jpg", "tags": ["热门", "新书"]}
        text = json.dumps(item, ensure_ascii=n % 2 == 0)
        size += len(text.encode()) + 1
        items.append(text)
    return '{"code":0,"msg":"ok","data":{"total":%d,"list":[\n%s\n]}}\n' % (n, ",\n".join(items))


def main():
    folder, count, megabytes = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    with open(f"{folder}/benchhtml.html", "w", encoding="utf-8") as f:
        f.write(html_page(count))
    with open(f"{folder}/benchjson.json", "w", encoding="utf-8") as f:
        f.write(json_page(megabytes))


main()
