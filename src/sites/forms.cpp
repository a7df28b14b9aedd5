// The built-in page forms and their table.
#include "sites/forms.h"

#include "sites/form_parsers.h"

namespace shuhai {

// Keeps one table of page forms, built on the first call and shared afterwards, which the lookups
// scan by name or by parse function. The function pointer is a form's identity, so two entries
// with the same one would both resolve to the first.
const std::vector<NamedForm>& BuiltInForms()
{
    const auto names = [](FieldNames fields) { return std::make_shared<const FieldNames>(std::move(fields)); };
    static const std::vector<NamedForm> forms = {
        { "booksky-values", ParseBookSkyValues, names({ "title", "author", "chapter", "lead", "popularity" }),
            ParseBookSkyValuesUtf8 },
    };
    return forms;
}

PageForm FindForm(std::string_view name)
{
    for (const NamedForm& form : BuiltInForms())
        if (form.name == name)
            return form.parse;
    return nullptr;
}

Utf8PageForm FormReadingUtf8(PageForm form)
{
    // A listed form whose parseUtf8 keeps its default gives null too, just like an unknown form.
    for (const NamedForm& named : BuiltInForms())
        if (named.parse == form)
            return named.parseUtf8;
    return nullptr;
}

std::shared_ptr<const FieldNames> FormFields(PageForm form)
{
    for (const NamedForm& named : BuiltInForms())
        if (named.parse == form)
            return named.fields;
    return nullptr;
}

} // namespace shuhai
