// Telling the encoding of a page from its Content-Type, byte-order mark, <meta> or bytes,
// and the text each encoding gives.
#include <gtest/gtest.h>

#include "scan/encoding.h"
#include "scan/page_encoding.h"

namespace shuhai {
namespace {

TEST(PageEncoding, LabelsAndCharsetParameters)
{
    // Labels are compared without regard to case or surrounding blanks. GB2312 is read as GBK,
    // which contains it. An unknown or empty label gives nullopt, not a default, so that detection
    // can go on to its next step.
    EXPECT_EQ(EncodingOfLabel(" UTF-8 "), PageEncoding::Utf8);
    EXPECT_EQ(EncodingOfLabel("GB2312"), PageEncoding::Gbk);
    EXPECT_EQ(EncodingOfLabel("gb18030"), PageEncoding::Gb18030);
    EXPECT_EQ(EncodingOfLabel("Big5-HKSCS"), PageEncoding::Big5);
    EXPECT_EQ(EncodingOfLabel("iso-8859-1"), std::nullopt);
    EXPECT_EQ(EncodingOfLabel(""), std::nullopt);

    // The value comes back without its quotes and ends at the next ";". A parameter whose name
    // merely ends in "charset" is passed over, and a missing one gives an empty string.
    EXPECT_EQ(CharsetParameter("text/html; charset=gbk"), "gbk");
    EXPECT_EQ(CharsetParameter("text/html;CHARSET = \"Big5\"; q=1"), "Big5");
    EXPECT_EQ(CharsetParameter("text/html; charset='utf-8'"), "utf-8");
    EXPECT_EQ(CharsetParameter("text/html; charset=utf-8;x=1"), "utf-8");
    EXPECT_EQ(CharsetParameter("text/html; nocharset; charset=gb18030"), "gb18030");
    EXPECT_EQ(CharsetParameter("text/html"), "");
}

TEST(PageEncoding, EachStepDecidesWhenTheOnesBeforeItDoNot)
{
    const std::string utf8Body = "<p>\xE4\xB8\xAD</p>"; // 中 in UTF-8
    const std::string gbkBody = "<p>\xD6\xD0</p>"; // 中 in GBK, not UTF-8
    const std::string metaGbk = "<html><head><meta charset=\"gbk\"></head>";
    // The bodies are chosen to contradict the declaration wherever possible, so that the result
    // shows which step decided. utf8Body after a <meta> naming gbk gives Gbk if the tag counts and
    // Utf8 if it is passed over, as in a comment or after 4096 blanks. markSize is the length of
    // the mark belonging to the encoding chosen: under a Content-Type of big5 the UTF-8 mark is
    // not one, so it is 0, while under UTF-8 it is 3.
    const struct {
        const char* what;
        std::string page;
        std::string contentType;
        PageEncoding encoding;
        size_t markSize;
    } cases[] = {
        { "Content-Type over everything", "\xEF\xBB\xBF" + metaGbk + utf8Body, "text/html; charset=big5",
            PageEncoding::Big5, 0 },
        { "Content-Type with its own mark", "\xEF\xBB\xBF" + gbkBody, "text/html; charset=UTF-8", PageEncoding::Utf8,
            3 },
        { "unknown charset passes on", metaGbk + utf8Body, "text/html; charset=x-unknown", PageEncoding::Gbk, 0 },
        { "UTF-8 mark over <meta>", "\xEF\xBB\xBF" + metaGbk + gbkBody, "", PageEncoding::Utf8, 3 },
        { "GB18030 mark", "\x84\x31\x95\x33" + utf8Body, "text/html", PageEncoding::Gb18030, 4 },
        { "meta charset", metaGbk + utf8Body, "", PageEncoding::Gbk, 0 },
        { "meta charset unquoted and upper case", "<META CHARSET=BIG5>" + utf8Body, "", PageEncoding::Big5, 0 },
        { "meta http-equiv", "<meta http-equiv='Content-Type' content='text/html; charset=gb18030'/>" + utf8Body, "",
            PageEncoding::Gb18030, 0 },
        { "meta http-equiv after its content",
            "<meta content=\"text/html; charset=gb2312\" http-equiv=\"content-type\">" + utf8Body, "",
            PageEncoding::Gbk, 0 },
        { "meta with content but no http-equiv", "<meta content=\"charset=gbk\">" + utf8Body, "", PageEncoding::Utf8,
            0 },
        { "meta inside a comment", "<!-- <meta charset=gbk> -->" + utf8Body, "", PageEncoding::Utf8, 0 },
        { "meta beyond the first 4 KB", std::string(4096, ' ') + metaGbk + utf8Body, "", PageEncoding::Utf8, 0 },
        { "a <metadata> tag is no meta", "<metadata charset=gbk>" + utf8Body, "", PageEncoding::Utf8, 0 },
        { "valid UTF-8", utf8Body, "", PageEncoding::Utf8, 0 },
        { "ASCII only", "<p>abc</p>", "", PageEncoding::Utf8, 0 },
        { "else GBK", gbkBody, "text/html", PageEncoding::Gbk, 0 },
    };
    // The encoding and the mark size are checked apart, since a right encoding with a wrong size
    // would leave the mark in the text or cut into the page.
    for (const auto& c : cases) {
        const DetectedEncoding detected = DetectPageEncoding(c.page, c.contentType);
        EXPECT_EQ(detected.encoding, c.encoding) << c.what;
        EXPECT_EQ(detected.markSize, c.markSize) << c.what;
    }
}

TEST(PageEncoding, EveryEncodingGivesTheSameStoredText)
{
    // 書名 (title), 中, 한 and 🚀 in each encoding that has them.
    const std::string stored = Utf8ToGbk("<b>書名</b>");
    // The first page opens with a mark that the stored text lacks, so the mark is dropped before
    // the conversion. The second byte of 名 in Big5 is 0x57, an ASCII "W", so Big5 has to be read
    // in pairs of bytes. The last page has neither a Content-Type nor a mark and is known by its
    // bytes alone.
    const struct {
        const char* contentType;
        std::string page;
    } cases[] = {
        { "text/html; charset=utf-8", "\xEF\xBB\xBF<b>\xE6\x9B\xB8\xE5\x90\x8D</b>" },
        { "text/html; charset=gbk", "<b>\x95\xF8\xC3\xFB</b>" },
        { "text/html; charset=gb18030", "<b>\x95\xF8\xC3\xFB</b>" },
        { "text/html; charset=big5", "<b>\xAE\xD1\xA6\x57</b>" },
        { "", "<b>\xE6\x9B\xB8\xE5\x90\x8D</b>" },
    };
    for (const auto& c : cases) {
        std::string held;
        EXPECT_EQ(DetectedPageText(c.page, c.contentType, held), stored) << c.contentType;
    }
    std::string held;
    // The four-byte codes of 한 and 🚀 pass through unchanged. Only the euro sign differs: GB18030
    // writes it A2 E3, the stored text 80.
    EXPECT_EQ(PageTextIn(PageEncoding::Gb18030, "\x83\x36\x84\x33\x95\x30\x8B\x34\xA2\xE3", held), Utf8ToGbk("한🚀€"));
    EXPECT_EQ(held, "\x83\x36\x84\x33\x95\x30\x8B\x34\x80"); // the euro sign in its CP936 byte
    // GBK is the stored text already: the page itself, not a copy.
    const std::string gbk = "\xD6\xD0";
    // Comparing the addresses proves that nothing was copied. The result therefore points into the
    // page, which must outlive it.
    EXPECT_EQ(PageTextIn(PageEncoding::Gbk, gbk, held).data(), gbk.data());
}

} // namespace
} // namespace shuhai
