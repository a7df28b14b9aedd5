# The built-in site table: the site files of sites/, in the order of their window pages.
set(SHUHAI_BUILTIN_SITES qidian sjwx xsyd xs8 xstx xs520 cwj xxzw dwwx 79wx xhxs BookSky)
