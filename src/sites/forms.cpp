// The built-in page forms and their table.
#include "sites/forms.h"

#include "sites/form_parsers.h"

namespace shuhai {

const std::vector<NamedForm>& BuiltInForms()
{
    static const std::vector<NamedForm> forms = {
        { "qidian-script", ParseQidianScript },
        { "booksky-values", ParseBookSkyValues },
        { "xsyd-two-sections", ParseXsydTwoSections },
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

} // namespace shuhai
