"""The entry lines of the ranking forms, shared by the two Python peers of shuhai-cli parse.

Each form gives the fields of a row in its own order; compose() joins them with the
labels into the line shuhai-cli prints. Pages are read whole and decoded; the lines go
to stdout in UTF-8, one a line.
"""
import sys

UTF8_SITES = {"dwwx", "BookSky"}


def blanks_out(text):
    """Every space, tab and line break removed, as in a field that wraps over lines."""
    return "".join(c for c in text if c > " ")


def compose(form, f):
    """The entry line of one row of `form` ("site.index") from its fields `f`, in page order."""
    if form in ("qidian.0", "qidian.6"):
        if form == "qidian.0":
            title, author, chapter, category, time = f
        else:
            category, title, chapter, author, time = f
        return f"【{category}】 『{title}』   作者:【{author}】 最新章节：【{chapter}】 更新时间：【{time}】"
    if form == "sjwx.0":
        category, title, chapter, author, words, date, status = f
        return (f"【{category}】 『{title}』   作者:【{author}】 最新章节：【{chapter}】 更新时间：【{date}】"
                f" 字数：【{words}】 状态：【{status}】")
    if form == "xsyd.0":
        title, author, summary = f
        return f"『{title}』   作者:【{author}】 简介：【{blanks_out(summary)}】"
    if form == "xsyd.10":
        title, author, category, clicks = f
        return f"【{category}】  『{title}』   作者:【{author}】 点击数：【{clicks}】"
    if form == "xs8.0":
        title, series, author, roles, votes, clicks = f
        return (f"『{title}』   作者:【{author}】 系列：【{blanks_out(series)}】男女主角：【{roles}】"
                f"推荐数：【{votes}】点击数：【{clicks}】")
    if form == "xstx.0":
        title, author, clicks, chapter, date, status = f
        return f"『{title}』   作者:【{author}】 点击：【{clicks}】最新章节：【{chapter}】更新日期：【{date}】状态：【{status}】"
    if form in ("xs520.0", "79wx.0"):
        if form == "xs520.0":
            category, title, chapter, author, date, status = f
        else:
            category, title, chapter, date, author, status = f
        return f"【{category}】『{title}』   作者:【{author}】 最新章节：【{chapter}】更新日期：【{date}】状态：【{status}】"
    if form in ("cwj.0", "xxzw.0"):
        title, chapter, author, words, date, status = f
        return f"『{title}』   作者:【{author}】 最新章节：【{chapter}】字数：【{words}】更新日期：【{date}】状态：【{status}】"
    if form == "xhxs.0":
        title, chapter, author, words, date = f
        return f"『{title}』   作者:【{author}】 最新章节：【{chapter}】字数：【{words}】更新日期：【{date}】"
    if form == "dwwx.0":
        category, title, chapter, date = f
        return f"【{category}】『{title}』   最新章节：【{chapter}】更新日期：【{date}】"
    if form == "BookSky.1":
        title, author, chapter, category, popularity = f
        return f"【{category}】『{title}』 作者:【{author}】 人气：【{popularity}】最新章节：【{chapter}】"
    raise SystemExit(f"no peer for form {form}")


def run(rows):
    """Reads SITE INDEX FILE from the command line, prints the entries `rows` gives.

    rows(form, page) yields for each book either a tuple of fields or a whole line
    (a section header) as a str.
    """
    if len(sys.argv) != 4:
        raise SystemExit(f"usage: {sys.argv[0]} SITE INDEX FILE")
    site, index, path = sys.argv[1:]
    form = f"{site}.{index}"
    with open(path, "rb") as file:
        page = file.read().decode("utf-8" if site in UTF8_SITES else "gbk", errors="replace")
    lines = [r if isinstance(r, str) else compose(form, r) for r in rows(form, page)]
    sys.stdout.buffer.write("".join(line + "\n" for line in lines).encode("utf-8"))
