// Every reason of the site-file loader and the site table, and every warning of a refresh,
// as a pattern, each {} a name or value it quotes, beside its Chinese text.
#include "sites/reasons_chinese.h"

#include <regex>

#include "scan/text_patterns.h"

namespace shuhai {
namespace {

// Longer, more particular patterns first: the first that matches is taken.
constexpr TextPattern kPatterns[] = {
    // Keys and values of any table.
    { "unknown key \"{}\" in {}", "{1}中没有“{0}”这个键" },
    { "\"{}\" must be a table", "“{0}”必须是表" },
    { "missing \"{}\"", "缺少“{0}”" },
    { "\"{}\" must be a string", "“{0}”必须是字符串" },
    { "\"{}\" must be an integer", "“{0}”必须是整数" },
    { "\"{}\" must lie from {} to {}", "“{0}”必须在 {1} 到 {2} 之间" },
    { "\"{}\" must be true or false", "“{0}”必须是 true 或 false" },
    { "\"{}\" holds \"{}\", which has no GBK or GB18030 form", "“{0}”中的“{1}”没有 GBK 或 GB18030 编码" },
    { "a list name holds \"{}\", which has no GBK or GB18030 form", "榜单名中的“{0}”没有 GBK 或 GB18030 编码" },
    { "a replacement holds \"{}\", which has no GBK or GB18030 form", "替换文字中的“{0}”没有 GBK 或 GB18030 编码" },
    { "\"{}\" must not be empty", "“{0}”不能为空" },
    // Requests.
    { "\"{}\" is not a header name", "“{0}”不是请求头的名称" },
    { "no header {} in \"headers\": {}", "“headers”中不能有请求头 {0}：{1}" },
    { "the header {} must be a string without CR, LF or NUL", "请求头 {0} 必须是不含 CR、LF 和 NUL 的字符串" },
    { "the header {} is named twice", "请求头 {0} 出现了两次" },
    { "\"scheme\" must be \"http\" or \"https\"", "“scheme”必须是“http”或“https”" },
    { "\"method\" must be \"GET\" or \"POST\"", "“method”必须是“GET”或“POST”" },
    { "\"content_type\" must not hold CR, LF or NUL", "“content_type”不能含有 CR、LF 或 NUL" },
    { "\"{}\" needs method = \"POST\"", "“{0}”需要 method = \"POST\"" },
    // [site].
    { "the folder \"{}\" is not a safe single file name", "文件夹“{0}”不是安全的单个文件名" },
    { "the folder \"{}\" is a name the program keeps in the data folder", "文件夹“{0}”是程序在数据文件夹中自用的名字" },
    { "the folder name is {} bytes as UTF-8, more than {}", "文件夹名按 UTF-8 有 {0} 字节，超过 {1}" },
    { "\"{}\" is not a host setting name (Host and letters)", "“{0}”不是主机设置的名字（Host 加字母）" },
    { "\"{}\" is not a host or host:port", "“{0}”不是主机名或“主机:端口”" },
    { "\"encoding\" must be \"gbk\", \"gb18030\", \"big5\", \"utf8\", \"auto\" or \"page-file\"",
        "“encoding”必须是“gbk”“gb18030”“big5”“utf8”“auto”或“page-file”" },
    { "\"{}\" must be letters, digits and _", "“{0}”只能由字母、数字和 _ 组成" },
    { "the default of {} must be a host or host:port", "{0} 的默认值必须是主机名或“主机:端口”" },
    { "\"key\" must be 1 to 32 of A-Z a-z 0-9 _ - and not \"all\"",
        "“key”必须是 1 到 32 个 A-Z a-z 0-9 _ - 字符，且不能是“all”" },
    { "\"key\" must not be digits only: a number names a site by its page", "“key”不能全是数字：数字按页码指网站" },
    { "the host setting {} has no default (\"default_host\")", "主机设置 {0} 没有默认值（“default_host”）" },
    { "a list uses the host setting {}, which [hosts] does not declare",
        "有榜单用了主机设置 {0}，[hosts] 中却没有声明" },
    // Lists.
    { "\"max_pages\" needs {page} in the list's \"path\" or \"body\"",
        "“max_pages”需要榜单的“path”或“body”中有 {page}" },
    { "\"host_prefix\" must be labels ending with \".\"", "“host_prefix”必须是以“.”结尾的域名标签" },
    { "no built-in form \"{}\"", "没有内置的页面形式“{0}”" },
    { "no [pages.{}] in the file", "文件中没有 [pages.{0}]" },
    { "a list has a \"page\" or a \"form\", not both", "榜单只能有“page”或“form”之一，不能两者都有" },
    { "\"path\" must start with \"/\" and hold printable ASCII without blanks",
        "“path”必须以“/”开头，且只含不带空白的可打印 ASCII 字符" },
    { "\"path\" holds \"{}\", which is none of {}", "“path”中的“{0}”不是 {1} 之一" },
    { "a site has at most {} lists", "一个网站最多有 {0} 个榜单" },
    { "the list name \"{}\" is not a safe single file name", "榜单名“{0}”不是安全的单个文件名" },
    { "the list's file name is {} bytes as UTF-8, more than {}", "榜单的文件名按 UTF-8 有 {0} 字节，超过 {1}" },
    { "two lists are named \"{}\"", "有两个榜单都叫“{0}”" },
    { "\"list\" must be tables [[list]]", "“list”必须是 [[list]] 表" },
    { "\"names\" must be an array of strings", "“names”必须是字符串数组" },
    { "a file gives its lists as [[list]] or as [lists], not both", "文件只能用 [[list]] 或 [lists] 之一列出榜单" },
    { "a site needs at least one list", "网站至少要有一个榜单" },
    { "missing the lists ([[list]] or [lists])", "缺少榜单（[[list]] 或 [lists]）" },
    // Steps and entries.
    { "\"scope\" must be \"row\" or \"cursor\"", "“scope”必须是“row”或“cursor”" },
    { "\"decode\" must be \"entities\" or \"none\"", "“decode”必须是“entities”或“none”" },
    { "a step holds one of \"take\", \"skip\", \"advance\" or \"quoted\"",
        "每个步骤须有“take”“skip”“advance”“quoted”之一" },
    { "\"quoted\" must be an array of 1 to {} field names or \"\"",
        "“quoted”必须是 1 到 {0} 个字段名或“\"\"”组成的数组" },
    { "\"quoted\" must name at least one field", "“quoted”至少要有一个字段名" },
    { "\"from\" of a quoted step must end with the quote ' that opens the run",
        "quoted 步骤的“from”必须以开启参数串的单引号 ' 结尾" },
    { "a field name is lower-case letters, digits and _", "字段名只能由小写字母、数字和 _ 组成" },
    { "\"else_from\" and \"else_to\" need \"before\"", "“else_from”和“else_to”需要“before”" },
    { "\"replace\" must be an array of [\"old\", \"new\"] pairs", "“replace”必须是 [\"旧\", \"新\"] 对的数组" },
    { "a replacement must be shorter than the text it replaces", "替换后的文字必须比被替换的短" },
    { "\"entry\" must hold \xE3\x80\x8E{title}\xE3\x80\x8F (the book actions read the title there)",
        "“entry”必须含有\xE3\x80\x8E{title}\xE3\x80\x8F（书的操作从那里读书名）" },
    { "\"entry\" has a \"}\" without its \"{\" (write \"}}\" for the brace)",
        "“entry”中有“}”却没有对应的“{”（花括号本身请写“}}”）" },
    { "\"entry\" has a \"{\" without its \"}\" (write \"{{\" for the brace)",
        "“entry”中有“{”却没有对应的“}”（花括号本身请写“{{”）" },
    { "\"entry\" names the field \"{}\", which no step takes", "“entry”用了字段“{0}”，但没有步骤取出它" },
    { "\"{}\" must be \"\xE6\xB2\xA1\xE6\x9C\x89\", \"empty\" or \"go-on\"",
        "“{0}”必须是“\xE6\xB2\xA1\xE6\x9C\x89”“empty”或“go-on”" },
    // Pages of kind html and json.
    { "the selector of \"{}\" \"{}\" goes wrong at character {}: {}", "“{0}”的选择器“{1}”在第 {2} 个字符处出错：{3}" },
    { "the selector \"{}\" goes wrong at character {}: {}", "选择器“{0}”在第 {1} 个字符处出错：{2}" },
    { "the path of \"{}\" \"{}\" goes wrong at character {}: {}", "“{0}”的路径“{1}”在第 {2} 个字符处出错：{3}" },
    { "the path \"{}\" goes wrong at character {}: {}", "路径“{0}”在第 {1} 个字符处出错：{2}" },
    { "the rule of \"{}\" must be a string", "“{0}”的规则必须是字符串" },
    { "a page takes at most {} fields", "一个页面最多取 {0} 个字段" },
    { "\"required\" must be an array of field names", "“required”必须是字段名的数组" },
    { "\"required\" names the field \"{}\", which \"fields\" does not give", "“required”中的字段“{0}”不在“fields”中" },
    { "\"{}\": \"{}\" is no attribute name", "“{0}”：“{1}”不是属性名" },
    { "\"kind\" must be \"markers\", \"html\" or \"json\"", "“kind”必须是“markers”“html”或“json”" },
    { "a page with a \"form\" has no \"{}\"", "有“form”的页面不能有“{0}”" },
    { "\"steps\" must be an array of tables", "“steps”必须是表的数组" },
    { "\"sections\" must be an array of tables, one a section", "“sections”必须是表的数组，每个表一段" },
    { "a page with \"sections\" has no \"{}\"", "有“sections”的页面不能有“{0}”" },
    { "\"header\" must be an array of lines", "“header”必须是行的数组" },
    { "a header line is neither empty nor holds a line break", "标题行不能为空，也不能有换行" },
    { "a header line holds \"{}\", which has no GBK or GB18030 form", "标题行中的“{0}”没有 GBK 或 GB18030 编码" },
    { "[pages.{}] must be a table", "[pages.{0}] 必须是表" },
    // What a selector or a path does wrong.
    { "the selector does not compile", "选择器无法编译" },
    { "a selector holds characters, not control or malformed bytes", "选择器只能含字符，不能含控制字节或残缺字节" },
    { "a combinator, \",\" or the end was expected", "这里应是组合符、“,”或结尾" },
    { "a type or attribute name holds letters, digits, - and _ only", "类型名或属性名只能含字母、数字、- 和 _" },
    { "\"]\", \"=\", \"^=\", \"$=\" or \"*=\" was expected", "这里应是“]”“=”“^=”“$=”或“*=”" },
    { "the quoted value has no closing quote", "带引号的值缺少结尾的引号" },
    { ":not() cannot hold another :not()", ":not() 中不能再有 :not()" },
    { ":not() holds one simple selector", ":not() 中只能有一个简单选择器" },
    { "an+b, odd or even was expected", "这里应是 an+b、odd 或 even" },
    { "a path was expected", "这里应是路径" },
    { "a member name or \"*\" was expected", "这里应是成员名或“*”" },
    { "an index or \"*\" was expected inside \"[]\"", "“[]”中应是下标或“*”" },
    { "a member name was expected after \".\"", "“.”之后应是成员名" },
    { "\".\", \"[\" or the end was expected", "这里应是“.”“[”或结尾" },
    { "\"{}\" was expected", "这里应是“{0}”" },
    // Places named in the reasons above.
    { "{} of kind html", "{0}（kind 为 html）" },
    { "{} of kind json", "{0}（kind 为 json）" },
    { "a take step", "take 步骤" },
    { "a skip step", "skip 步骤" },
    { "a quoted step", "quoted 步骤" },
    { "an advance step", "advance 步骤" },
    { "a section", "sections 中的一段" },
    { "the file", "文件顶层" },
    // The file as a whole, and the sites it meets.
    { "missing [site]", "缺少 [site]" },
    { "missing [page]", "缺少 [page]" },
    { "the file is larger than 1 MB", "文件大于 1 MB" },
    { "a symbolic link that loops, not a site file", "循环的符号链接，不是网站文件" },
    { "a symbolic link to nothing, not a site file", "指向不存在之处的符号链接，不是网站文件" },
    { "a folder, not a site file", "文件夹，不是网站文件" },
    { "a FIFO, not a site file", "FIFO，不是网站文件" },
    { "not a regular file, not a site file", "不是普通文件，不是网站文件" },
    { "cannot be read: {}", "无法读取：{0}" },
    { "the site key {} is also the key of {}", "网站键 {0} 也是 {1} 的键" },
    { "the tab sheet name {} is the window's own", "页面名 {0} 是窗口自用的" },
    { "the host setting {} is the program's own", "主机设置 {0} 是程序自用的" },
    { "the folder is also the folder of site {}", "这个文件夹也是网站 {0} 的文件夹" },
    { "the window's object names are also those of site {}", "窗口中的对象名与网站 {0} 的相同" },
    { "the host setting {} is declared by site {}", "主机设置 {0} 已由网站 {1} 声明" },
};

// The warnings a refresh gives whatever came of the list.
constexpr TextPattern kWarnings[] = {
    { "{} holds a login and others may read it: chmod 600 it", "{0} 存有登录信息，别人也能读取：请执行 chmod 600" },
};

} // namespace

// Looks the English reason up in kPatterns and rebuilds it from the Chinese text beside the
// pattern that fits. The loader's own wording is the key: a reason reworded there, even by one
// word, fits its pattern no longer and comes back as nullopt until the table has the new wording
// too. The table also holds short phrases such as "a take step" and "the file", which name places
// inside other reasons and have Chinese texts of their own.
std::optional<std::string> ReasonInChinese(std::string_view reason)
{
    // Built from the table on the first call and kept for the rest of the run, so later calls only
    // search. The initialization of a local static is thread-safe, and kPatterns is itself static,
    // so the table is there as long as this object is.
    static const TextPatterns patterns(kPatterns);
    // The numbers in a Chinese text count the {} of its pattern from 0, so the two languages may
    // order their values differently. For unknown key "nme" in [site], {0} is nme and {1} is
    // [site], and the text {1}中没有“{0}”这个键 becomes [site]中没有“nme”这个键. With no fitting pattern the
    // nullopt goes on to the caller, which chooses its own fallback: SkippedLineInChinese marks
    // the reason as an error and keeps it in English.
    return patterns.Translate(reason);
}

// Splits the line into its place and its reason, has ReasonInChinese translate the reason alone,
// and joins the two again. The place has to come off first, because the patterns describe bare
// reasons and know nothing of a file name or numbers before them. The result is never empty for a
// line that has a place: whatever cannot be translated is still shown, so the user does not lose
// the message.
std::string SkippedLineInChinese(std::string_view line)
{
    // The first group is the place, the second the reason. The lazy .*? stops at the earliest
    // ":number:number: ", so a reason that itself quotes such a place stays whole in the second
    // group. A dot does not match a line break, but [\s\S] does: the place must stand on the first
    // line, while the reason may run over several, as a parser's message can.
    static const std::regex kPlaced(R"((.*?:\d+:\d+): ([\s\S]*))");
    // The match results hold iterators into the string they were made from, so the text needs a
    // named string that lives as long as parts does. A temporary would not do here: the standard
    // library deletes that overload of regex_match.
    const std::string text(line);
    std::smatch parts;
    // The whole line must fit, not just a piece of it. A line without both numbers, such as
    // "a.toml: missing [site]", has no place to split off and is given back unchanged, with its
    // reason still in English.
    if (!std::regex_match(text, parts, kPlaced))
        return text;
    // Copied out because it is used twice below: as the text to look up and, when the lookup finds
    // nothing, as the text to show.
    const std::string reason = parts[2].str();
    // A full-width colon takes the place of the ": " that the expression consumed. For
    // a.toml:12:5: missing "name" the result is a.toml:12:5：缺少“name”. A reason the table does not
    // know, as in a.toml:3:1: bad token, gives a.toml:3:1：有误：bad token. The fallback string is
    // built in either case, since value_or takes its argument ready made.
    return parts[1].str() + "：" + ReasonInChinese(reason).value_or("有误：" + reason);
}

// Works as ReasonInChinese does, but on kWarnings and with the fallback built in, so the caller
// gets a text to show and need not test for nullopt. The two tables are searched apart: a warning
// added to kPatterns would not be found here, nor a reason added to kWarnings.
std::string WarningInChinese(std::string_view warning)
{
    // Kept between calls like the patterns of ReasonInChinese, though as a separate object with
    // the one table of warnings.
    static const TextPatterns patterns(kWarnings);
    // The file name in front fills {0}: "x holds a login and others may read it: chmod 600 it"
    // begins with "x 存有登录信息" in Chinese. The string is made explicitly because a string_view does
    // not convert to one by itself.
    return patterns.Translate(warning).value_or(std::string(warning));
}

} // namespace shuhai
