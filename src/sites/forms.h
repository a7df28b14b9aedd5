// The page forms kept as code: rows that are not a fixed sequence of marker steps.
// A site file names one with `form = "NAME"`.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "scan/entry_fields.h"
#include "sites/site.h"

namespace shuhai {

struct NamedForm {
    std::string_view name;
    PageForm parse;
    std::shared_ptr<const FieldNames> fields; // the names of the fields its entries carry
    Utf8PageForm parseUtf8 = nullptr; // the form reading a UTF-8 page as it is, if it has one
};

// Every built-in form.
const std::vector<NamedForm>& BuiltInForms();

// The form with this name; nullptr if there is none.
PageForm FindForm(std::string_view name);

// The form reading a UTF-8 page as it is of `form`; nullptr where there is none.
Utf8PageForm FormReadingUtf8(PageForm form);

// The field names of the entries of `form`; none for a form that is not built in.
std::shared_ptr<const FieldNames> FormFields(PageForm form);

} // namespace shuhai
