// The history's messages and SQLite's own as patterns beside their Chinese texts.
#include "history/history_chinese.h"

#include "scan/text_patterns.h"

namespace shuhai {
namespace {

// Longer, more particular patterns first: the first that matches is taken.
constexpr TextPattern kPatterns[] = {
    { "history file {} is damaged ({}); set aside as {}, a new history is started",
        "历史记录文件 {0} 已损坏（{1}），已改名为 {2}，并新建了历史记录" },
    { "history file {} is damaged ({}); it is not set aside: {}", "历史记录文件 {0} 已损坏（{1}），无法移开：{2}" },
    { "history is busy (another program is writing it); this snapshot is not recorded",
        "历史记录正被另一个程序写入，这次的榜单没有记入历史记录" },
    { "this snapshot is not recorded in the history: {}", "这次的榜单没有记入历史记录：{0}" },
    { "another program held the list past the time-out; this snapshot is not recorded",
        "另一个程序占用这个榜单超时，这次的榜单没有记入历史记录" },
    { "the stored list was replaced before its snapshot was recorded; this snapshot is not recorded",
        "保存的榜单在记入历史记录之前已被另一次更新替换，这次的榜单没有记入历史记录" },
    { "the history is not checked: {}", "历史记录没有检查：{0}" },
    { "cannot read {}: its log {} holds snapshots not yet in the file, and its folder cannot be written",
        "无法读取 {0}：日志 {1} 中有还没写入文件的记录，而所在的文件夹不能写入" },
    { "its folder cannot be written", "所在的文件夹不能写入" },
    { "history.sqlite is not a regular file", "history.sqlite 不是普通文件" },
    { "history.sqlite has schema version {}, newer than this program's {}",
        "history.sqlite 的格式版本是 {0}，比本程序的 {1} 新" },
    { "integrity check: {}", "完整性检查：{0}" },
    // SQLite's own words.
    { "database disk image is malformed", "数据库文件已损坏" },
    { "file is not a database", "不是数据库文件" },
    { "database is locked", "数据库被另一个程序锁住" },
    { "unable to open database file", "无法打开数据库文件" },
    { "disk I/O error", "磁盘读写出错" },
    { "database or disk is full", "数据库或磁盘已满" },
    { "attempt to write a readonly database", "数据库是只读的，无法写入" },
    { "out of memory", "内存不足" },
};

} // namespace

// The whole text is tried first because some single messages contain "; " themselves, such as the
// one for a list held past the time-out; splitting those first would lose their match. Only then
// is the text cut at a "; ", the head looked up and the rest passed through this function again,
// so a chain of messages is translated from left to right.
std::string HistoryTextInChinese(std::string_view text)
{
    // Built on the first call and shared by later ones; the language makes this initialisation
    // happen once even when threads arrive together.
    static const TextPatterns patterns(kPatterns);
    if (auto chinese = patterns.Translate(text))
        return *chinese;
    // Several messages of one recording, joined by "; ".
    for (size_t at = text.find("; "); at != std::string_view::npos; at = text.find("; ", at + 1)) {
        // A head that matches nothing moves the cut to the next "; ". With "history file X is
        // damaged (Y); set aside as Z, a new history is started; ..." the first cut falls inside
        // the message, and the second one finds it whole.
        const auto first = patterns.Translate(text.substr(0, at));
        if (first)
            return *first + "；" + HistoryTextInChinese(text.substr(at + 2));
    }
    // Reached when no head is known. The text then stays whole, even if a part after an unknown
    // first message has a pattern.
    return std::string(text);
}

} // namespace shuhai
