// The selector translation: a small recursive descent over the selector's bytes.
#include "sites/css_selector.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <vector>

namespace shuhai {
namespace {

// Translates a CSS selector into an XPath 1.0 expression, or into a fault with the byte position
// and the reason. CssToXPath runs a Translator, whose methods follow the grammar: Group splits at
// commas, Complex at combinators, Compound reads a type and its conditions, and Condition hands
// attributes and pseudo-classes on. They share one cursor, which each leaves just after what it
// read. Any of them may give up by throwing a Fault, which CssToXPath catches, so faults reach the
// caller as a value.
struct Fault {
    SelectorFault fault;
};

// Bytes from 0x80 up count as name bytes, so a class name in Chinese is read whole. The cast
// matters because std::isalnum is undefined for negative values other than EOF.
bool IsNameByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || c == '-' || c == '_' || byte >= 0x80;
}

// The start of a type or attribute name, and what may follow it: ASCII, as HTML's
// names are, and as an XPath name must start.
bool IsNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsAsciiNameByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// The first byte of `text` that is no character XPath text may hold (malformed UTF-8, a
// control character other than a blank, U+FFFE, U+FFFF); npos when there is none.
size_t FirstNonCharacter(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r')
                return i;
            ++i;
            continue;
        }
        // Continuation bytes, 0xC0, 0xC1 and leads from 0xF5 up get length 0: none of them can
        // start a well-formed character.
        const size_t n = lead >= 0xC2 && lead < 0xE0 ? 2
            : lead >= 0xE0 && lead < 0xF0            ? 3
            : lead >= 0xF0 && lead < 0xF5            ? 4
                                                     : 0;
        if (n == 0 || i + n > text.size())
            return i;
        // The mask keeps the payload bits of the lead byte. For E4 B8 AD, n is 3 and the mask
        // 0x0F, so code goes from 4 to 0x138 to 0x4E2D.
        uint32_t code = lead & (0xFF >> (n + 1));
        for (size_t k = 1; k < n; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (next & 0x3F);
        }
        // The least code that needs n bytes; anything below it is an overlong form, such as E0 80
        // 80, which decodes to 0 where three bytes start at 0x800.
        const uint32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
            return i;
        i += n;
    }
    return std::string_view::npos;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// An XPath 1.0 string literal: it has no escapes, so a value with both quotes is a concat().
std::string Literal(std::string_view value)
{
    if (value.find('\'') == std::string_view::npos)
        return "'" + std::string(value) + "'";
    if (value.find('"') == std::string_view::npos)
        return "\"" + std::string(value) + "\"";
    // The value is cut at its single quotes, and each of these becomes an argument in double
    // quotes: a'b"c gives concat('a',"'",'b"c').
    std::string out = "concat(";
    size_t at = 0;
    while (at < value.size()) {
        const size_t quote = value.find('\'', at);
        const std::string_view piece = value.substr(at, quote == std::string_view::npos ? quote : quote - at);
        if (!piece.empty())
            out += "'" + std::string(piece) + "',";
        if (quote == std::string_view::npos)
            break;
        out += "\"'\",";
        at = quote + 1;
    }
    // Each argument was written with a comma after it, so the last comma turns into the closing
    // parenthesis. With both kinds of quote in the value there are at least the two arguments that
    // concat() requires.
    out.back() = ')';
    return out;
}

// The characters of UTF-8 text, as XPath's string-length() counts them.
size_t Characters(std::string_view utf8)
{
    size_t n = 0;
    // Continuation bytes are left out, so a character of three bytes counts once, at its lead
    // byte.
    for (const char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The position of an element among its parent's elements.
constexpr std::string_view kPosition = "(count(preceding-sibling::*) + 1)";

// The cursor at_ doubles as the position of a fault, so code that finds a mistake further back
// moves it there before calling Fail. The text is held as a view and must outlive the translator.
class Translator {
public:
    explicit Translator(std::string_view text)
        : text_(text)
    {
    }

    std::string Group()
    {
        // The whole text is checked before any parsing, so the methods below can take high bytes
        // as parts of well-formed characters, and no NUL byte can pass for the '\0' that stands
        // for the end.
        if (const size_t bad = FirstNonCharacter(text_); bad != std::string_view::npos) {
            at_ = bad;
            Fail("a selector holds characters, not control or malformed bytes");
        }
        std::string xpath = Complex();
        while (Peek() == ',') {
            ++at_;
            xpath += " | " + Complex();
        }
        // Complex returns at the first byte it cannot use, so leftovers such as the parenthesis in
        // "a)" are caught here.
        if (at_ < text_.size())
            Fail("a combinator, \",\" or the end was expected");
        return xpath;
    }

private:
    [[noreturn]] void Fail(std::string reason) const { throw Fault { SelectorFault { at_, std::move(reason) } }; }

    char Peek()
    {
        SkipBlanks();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    // Tells whether there was a blank, because between two compounds a blank is itself the
    // descendant combinator.
    bool SkipBlanks()
    {
        const size_t from = at_;
        while (at_ < text_.size() && IsBlank(text_[at_]))
            ++at_;
        return at_ > from;
    }

    // A class, id or value: any name bytes, since these are matched as text.
    std::string Name(std::string_view what)
    {
        const size_t from = at_;
        while (at_ < text_.size() && IsNameByte(text_[at_]))
            ++at_;
        if (at_ == from)
            Fail(std::string(what) + " was expected");
        return std::string(text_.substr(from, at_ - from));
    }

    // A type or attribute name, in lower case.
    std::string HtmlName(std::string_view what)
    {
        const size_t from = at_;
        if (at_ < text_.size() && IsNameStart(text_[at_]))
            while (at_ < text_.size() && IsAsciiNameByte(text_[at_]))
                ++at_;
        if (at_ == from)
            Fail(std::string(what) + " (a letter, then letters, digits, - or _) was expected");
        // High bytes after an ASCII start, or a name cut short by them, get this message instead
        // of Group's general one.
        if (at_ < text_.size() && IsNameByte(text_[at_]))
            Fail("a type or attribute name holds letters, digits, - and _ only");
        // XPath compares names by case, so DIV and div must end up as the same test.
        return Lower(text_.substr(from, at_ - from));
    }

    // Compound selectors joined by combinators.
    std::string Complex()
    {
        // For example, "ul > li a" becomes descendant::ul/li/descendant::a; the first step is
        // relative to the node the expression is run on.
        SkipBlanks();
        std::string xpath = Compound("descendant::");
        for (;;) {
            // The blank is noted before looking at the next byte: in "a > b" the sign decides, and
            // a blank before a comma or the end means nothing.
            const bool blank = SkipBlanks();
            const char c = at_ < text_.size() ? text_[at_] : '\0';
            if (c == '>' || c == '+' || c == '~') {
                ++at_;
                SkipBlanks();
                if (at_ >= text_.size() || text_[at_] == ',')
                    Fail("a selector was expected after \"" + std::string(1, c) + "\"");
                // For "+", the next sibling of whatever type is picked first and then tested with
                // self::. Writing following-sibling::p[1] instead would skip over other elements
                // to the first p. For ">", no axis is written, since child is XPath's default.
                xpath += c == '>' ? "/" + Compound("")
                    : c == '+'    ? "/following-sibling::*[1]/" + Compound("self::")
                                  : "/" + Compound("following-sibling::");
            } else if (blank && c != '\0' && c != ',') {
                xpath += "/" + Compound("descendant::");
            } else {
                return xpath;
            }
        }
    }

    // A type (or *) and its conditions, on the given axis.
    std::string Compound(std::string_view axis)
    {
        std::string xpath(axis);
        const char c = at_ < text_.size() ? text_[at_] : '\0';
        if (c == '*') {
            ++at_;
            xpath += "*";
        } else if (IsNameByte(c)) {
            xpath += HtmlName("a type");
        } else {
            // A selector such as ".top" names no type, but an XPath step needs a node test.
            xpath += "*";
        }
        // Remembers whether anything was read, since the "*" filled in above would otherwise let
        // an empty compound pass as one that matches every element.
        bool any = c == '*' || IsNameByte(c);
        while (at_ < text_.size()) {
            // Each condition becomes a predicate of its own. They are all true-or-false tests that
            // count siblings rather than use position(), so an earlier predicate does not shift
            // what a later one means.
            std::optional<std::string> condition = Condition();
            if (!condition)
                break;
            xpath += "[" + *condition + "]";
            any = true;
        }
        if (!any)
            Fail(at_ < text_.size() ? "\"" + std::string(1, text_[at_]) + "\" cannot start a selector"
                                    : "a selector was expected");
        return xpath;
    }

    // One .class, #id, [attr...] or pseudo-class; nothing when none starts here.
    std::optional<std::string> Condition()
    {
        // Reads a byte without a check: callers make sure that at_ is inside the text.
        const char c = text_[at_];
        if (c == '.') {
            ++at_;
            const std::string name = Name("a class name");
            // Blanks around both sides make it a whole-word match: class="top new" is searched as
            // ' top new ', which holds ' new ' but not ' ne '. normalize-space() first turns tabs
            // and line breaks into single blanks.
            return "@class and contains(concat(' ', normalize-space(@class), ' '), " + Literal(" " + name + " ") + ")";
        }
        if (c == '#') {
            ++at_;
            return "@id = " + Literal(Name("an id"));
        }
        if (c == '[')
            return Attribute();
        if (c == ':')
            return Pseudo();
        return std::nullopt;
    }

    // Starts at the "[" and ends after the "]". A bare [href] becomes @href, which is true for an
    // element that has the attribute, even an empty one.
    std::string Attribute()
    {
        ++at_;
        SkipBlanks();
        const std::string name = "@" + HtmlName("an attribute name");
        SkipBlanks();
        std::string op;
        if (at_ < text_.size() && text_[at_] == '=') {
            // The substr calls below cope with the end of the text: at_ is at most the size, where
            // substr gives an empty view instead of throwing.
            op = "=";
        } else if (text_.substr(at_, 2) == "^=" || text_.substr(at_, 2) == "$=" || text_.substr(at_, 2) == "*=") {
            op = std::string(text_.substr(at_, 2));
        } else if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            return name;
        } else {
            Fail("\"]\", \"=\", \"^=\", \"$=\" or \"*=\" was expected");
        }
        at_ += op.size();
        SkipBlanks();
        const std::string value = Value();
        SkipBlanks();
        if (at_ >= text_.size() || text_[at_] != ']')
            Fail("\"]\" was expected");
        ++at_;
        if (op == "=")
            return name + " = " + Literal(value);
        // An empty value matches nothing for these three.
        if (value.empty())
            return "false()";
        if (op == "^=")
            return "starts-with(" + name + ", " + Literal(value) + ")";
        if (op == "*=")
            return "contains(" + name + ", " + Literal(value) + ")";
        // XPath 1.0 has no ends-with(), so the tail is cut out and compared. For $=".html" the
        // length is 5, and a value of 6 characters is cut from position 6 - 5 + 1 = 2. The length
        // must be in characters, as bytes would shift the cut for non-ASCII text.
        const std::string length = std::to_string(Characters(value));
        return "substring(" + name + ", string-length(" + name + ") - " + length + " + 1) = " + Literal(value);
    }

    // A quoted string or a name.
    std::string Value()
    {
        // A quoted value runs to the next quote of the same kind, with no escapes, so it may hold
        // "]", commas or blanks. It is also the only way to write an empty value, since Name needs
        // at least one byte.
        const char quote = at_ < text_.size() ? text_[at_] : '\0';
        if (quote != '"' && quote != '\'')
            return Name("a value");
        const size_t close = text_.find(quote, at_ + 1);
        if (close == std::string_view::npos)
            Fail("the quoted value has no closing quote");
        std::string value(text_.substr(at_ + 1, close - at_ - 1));
        at_ = close + 1;
        return value;
    }

    std::string Pseudo()
    {
        ++at_;
        const size_t nameAt = at_;
        const std::string name = Lower(Name("a pseudo-class"));
        if (name == "first-child")
            return "count(preceding-sibling::*) = 0";
        if (name == "last-child")
            return "count(following-sibling::*) = 0";
        if (name != "nth-child" && name != "not") {
            // Back to the colon, so that the fault points at the start of the pseudo-class and not
            // behind its name.
            at_ = nameAt - 1;
            Fail("\":" + name + "\" is not a pseudo-class this program knows");
        }
        if (at_ >= text_.size() || text_[at_] != '(')
            Fail("\"(\" was expected");
        ++at_;
        SkipBlanks();
        // Both leave the closing parenthesis to the check below. That check also refuses a second
        // condition, as in :not(.a.b).
        const std::string condition = name == "not" ? Negation() : NthChild();
        SkipBlanks();
        if (at_ >= text_.size() || text_[at_] != ')')
            Fail("\")\" was expected");
        ++at_;
        return condition;
    }

    // :not() holds one simple selector: a type, *, or one condition.
    std::string Negation()
    {
        const char c = at_ < text_.size() ? text_[at_] : '\0';
        if (c == '*') {
            ++at_;
            // No element fails to match *, so its negation matches nothing.
            return "false()";
        }
        if (IsNameByte(c))
            return "not(self::" + HtmlName("a type") + ")";
        if (c == ':' && text_.substr(at_, 5) == ":not(")
            Fail(":not() cannot hold another :not()");
        if (at_ < text_.size())
            if (std::optional<std::string> condition = Condition())
                return "not(" + *condition + ")";
        Fail(":not() holds one simple selector");
    }

    // an+b, odd or even: the positions a*k + b for k >= 0.
    std::string NthChild()
    {
        const size_t from = at_;
        while (at_ < text_.size() && text_[at_] != ')')
            ++at_;
        std::string formula;
        // Blanks go and letters become small, so "2N + 1" is read as "2n+1".
        for (const char c : text_.substr(from, at_ - from))
            if (!IsBlank(c))
                formula += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        long a = 0;
        long b = 0;
        if (formula == "odd") {
            a = 2;
            b = 1;
        } else if (formula == "even") {
            a = 2;
        } else if (!ReadFormula(formula, a, b)) {
            // Back to the start of the formula, since the scan has already moved to its end.
            at_ = from;
            Fail("an+b, odd or even was expected");
        }
        const std::string position(kPosition);
        // Without n there is one position, and the general form below would divide by zero in its
        // mod.
        if (a == 0)
            return position + " = " + std::to_string(b);
        // The bound keeps k from going below 0. 2n+1 asks for positions from 1 up with (position -
        // 1) mod 2 = 0: 1, 3, 5. -n+3 asks for positions up to 3, and mod -1 is 0 for each whole
        // number: 1, 2, 3.
        const std::string bound = a > 0 ? position + " >= " + std::to_string(b) : position + " <= " + std::to_string(b);
        return bound + " and (" + position + " - " + std::to_string(b) + ") mod " + std::to_string(a) + " = 0";
    }

    static bool ReadNumber(std::string_view text, long& value)
    {
        // from_chars reports an overflow as an error, and the test on end refuses a number with
        // something after it, such as "3x".
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size();
    }

    // "3", "2n", "-n+3", "+2n-1", "n".
    static bool ReadFormula(std::string_view formula, long& a, long& b)
    {
        // from_chars takes a minus sign but no plus, so a leading plus is removed first.
        if (!formula.empty() && formula[0] == '+')
            formula.remove_prefix(1);
        const size_t n = formula.find('n');
        if (n == std::string_view::npos)
            return !formula.empty() && ReadNumber(formula, b);
        // What stands before the n: "2n" gives 2, while "n" and "-n" have no digits and mean 1 and
        // -1.
        const std::string_view factor = formula.substr(0, n);
        if (factor.empty())
            a = 1;
        else if (factor == "-")
            a = -1;
        else if (!ReadNumber(factor, a))
            return false;
        std::string_view offset = formula.substr(n + 1);
        if (offset.empty())
            return true;
        if (offset[0] != '+' && offset[0] != '-')
            return false;
        const bool negative = offset[0] == '-';
        offset.remove_prefix(1);
        // The sign is already off, and a second one is refused here because from_chars would
        // accept the minus in "2n+-1". So b is read as zero or more, and negating it cannot
        // overflow.
        if (offset.empty() || offset[0] == '+' || offset[0] == '-' || !ReadNumber(offset, b))
            return false;
        b = negative ? -b : b;
        return true;
    }

    std::string_view text_;
    size_t at_ = 0;
};

} // namespace

XPathOrFault CssToXPath(std::string_view selector)
{
    try {
        Translator translator(selector);
        // Group has returned its finished string before the result is built, so a fault never
        // comes with half an expression.
        return XPathOrFault { translator.Group(), std::nullopt };
    } catch (const Fault& fault) {
        return XPathOrFault { {}, fault.fault };
    }
}

} // namespace shuhai
